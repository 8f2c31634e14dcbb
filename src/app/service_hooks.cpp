#include "app/service_hooks.h"

namespace {
int32_t musicMode = 2;
}

void ServiceSetArchiveBase(const char*) {}
int32_t ServiceMusicMode() { return musicMode; }
void ServiceSetMusicMode(int32_t mode) { musicMode = mode; }
void ServiceInputInit() {}
void ServiceInputShutdown() {}
void ServiceMusicOpen(int32_t, int32_t) {}
void ServiceMusicResume(int32_t) {}
void ServiceMusicStop() {}
void ServiceMusicClose() {}
void ServiceSoundInit() {}
void ServiceLoadEffect(const char*, int32_t) {}
void ServiceSoundRelease() {}
void ServicePanelInit() {}
