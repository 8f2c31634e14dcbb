// Writes 16-bit PCM WAVE files (the format the game's WAVE reader takes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

bool WriteWave(const std::string& path, const std::vector<int16_t>& interleaved, int channels, int sampleRate);
