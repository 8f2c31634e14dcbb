// Walking the chunks of a RIFF WAVE image in memory, each size clamped to the
// bytes present.
#pragma once

#include <cstddef>
#include <cstdint>

// Finds the subchunk `id` of the first top-level "RIFF" chunk whose form type
// is "WAVE". On success sets the offset of the subchunk's contents and their
// size clamped to the end of the RIFF chunk and of the bytes.
bool FindWaveChunk(const uint8_t* bytes, size_t size, const char* id, size_t* offset, uint32_t* length);
uint32_t ReadLe32(const uint8_t* p);
uint16_t ReadLe16(const uint8_t* p);
