// The MIDI playback library's nine operations, with the arguments the music
// player passes. Standard MIDI File data is played by our own sequencer into
// the synthesizer of the platform layer, which renders into the mixer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

void SASAMI_SET_MODELV(uint32_t model);
// Loads the sound font; the library is ready to play afterwards.
void SASAMI_OPEN(uint32_t device, uint32_t param);
// Timing granularity, in milliseconds, of the music started next.
void SASAMI_INTERVAL(uint32_t interval);
void SASAMI_SET_FREE(uint32_t a, uint32_t b);
// Bank-select convention: 0xFFFFFFFF GM, 1 and 0 the two GS-style modules, 2 XG.
void SASAMI_SET(uint32_t module);
// Reads the whole file before it returns; the music loops until stopped.
void SASAMI_PLAY(const char* path, uint32_t a, uint32_t b);
void SASAMI_STOP();
// Fades the music out over about two seconds.
void SASAMI_FADE(uint32_t on);
void SASAMI_CLOSE();

// When set, every operation appends a line ("PLAY path", "STOP", ...) here.
extern std::vector<std::string>* sasamiCallLog;
