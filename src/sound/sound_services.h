// What the sound code needs from the rest of the game: the plain bytes of a
// data file, the audio output options and the trace.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/audio_output.h"

// Hands the path of a plain copy of a data file (packed or plain) to use; the
// working copy is deleted when it returns. 1, or 0 when there is none.
int UseSoundDataFile(const std::string& name, const std::function<void(const std::string&)>& use);
// Reads the whole plain copy of a data file (packed or plain) into bytes; the
// working copy is gone when it returns. 1, or 0 when it cannot be read.
int ReadSoundDataFile(const std::string& name, std::vector<uint8_t>* bytes);
// Data files read so far (a repeated effect load must read none).
extern std::atomic<uint32_t> gSoundDataFileReads;

// The audio output options the harness asks for.
AudioOutputOptions SoundOutputOptions();
// One trace line.
void SoundTrace(const char* what, const std::string& name);
