// The MIDI playback library's nine operations, with the arguments the music
// player passes. Standard MIDI File data is played by our own sequencer into
// the synthesizer of the platform layer, which renders into the mixer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

void SASAMI_SET_MODELV(uint32_t model);
// Readies the library; the sound font is read once MIDI music is wanted (by
// SasamiLoadSoundFont, or at the first PLAY, which waits for it).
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

// Starts reading the sound font in the background, once (after OPEN): MIDI
// music has been chosen. Not one of the library's own operations.
void SasamiLoadSoundFont();
// Tests: whether the sound font has been asked for since OPEN.
bool SasamiSoundFontRequested();

// When set, every operation appends a line ("PLAY path", "STOP", ...) here.
extern std::vector<std::string>* gSasamiCallLog;
