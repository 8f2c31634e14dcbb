// The services start-up and shutdown bring up and take down, in one place.
#pragma once

#include <cstdint>

void ServiceSetArchiveBase(const char* base);
int32_t ServiceMusicMode();
void ServiceSetMusicMode(int32_t mode);
void ServiceInputInit();
void ServiceInputShutdown();
void ServiceMusicOpen(int32_t interval, int32_t module);
void ServiceMusicResume(int32_t interval);
void ServiceMusicStop();
void ServiceMusicClose();
void ServiceSoundInit();
void ServiceLoadEffect(const char* name, int32_t slot);
void ServiceSoundRelease();
void ServicePanelInit();
bool ServiceForcedExitStarted();
