#include "display/display_device.h"

#include <cstdlib>
#include <system_error>

#include "display/screen_effects.h"
#include "display/text_renderer.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "text/text_catalogue.h"

DisplayDevice gDisplayDevice;

DisplayDevice::~DisplayDevice() { StopFade(); }

Surface* DisplayDevice::BackedSurface(int32_t index) {
  switch (index) {
    case 0: return &backBuffer;
    case 1: return &viewSurface;
    case 2: return &overlaySurface;
    case 3: return &effectSurface;
    case 4: return &panelSurface;
    case 5: return &talkSheet;
    case 6: return &pictureSheet;
    case 7: return &charSheet;
    case 8: return &menuSurface;
    case 9: return &savedScreen;
    default: return nullptr;
  }
}

int32_t DisplayDevice::Init() {
  // The window and its display were opened at start-up (PlatformInit); here
  // the surfaces of the game are made, reading events around the steps so
  // that the window stays responsive. Under the virtual clock a read that
  // finds nothing moves time on, so the number of reads stays as it always
  // was.
  PlatformReadEvents();
  CreateSurfaces();
  for (int32_t i = 0; i < 4; ++i) PlatformReadEvents();
  // Confining the pointer to the screen is not done on this platform: the
  // pointer is hidden and the window does not grab it.
  PlatformReadEvents();
  PlatformReadEvents();
  InitRefreshTiming();
  PlatformReadEvents();
  initialised_ = true;
  if (!OpenGameFont()) {
    // Drawing no text at all would leave every menu blank: say why.
    PlatformMessageBox(Text("message.font_missing"), "Vatterbine Version 2");
    HarnessTrace("message font missing");
    StopFade();
    backBuffer.Fill(0);
    Flip();
    Release();
    return 0;
  }
  return 1;
}

void DisplayDevice::CreateSurfaces() {
  primarySurface.Create(640, 480);
  backBuffer.Create(640, 480);
  textSurface.Create(500, 32);
  for (int32_t i = 0; i < 10; ++i) backupSurfaces[i].Create(640, (i == 1 || i == 2) ? 544 : 480);
  pictureSheet.Create(640, 480);
  viewSurface.Create(640, 544);
  overlaySurface.Create(640, 544);
  savedScreen.Create(640, 480);
  effectSurface.Create(640, 480);
  charSheet.Create(640, 480);
  panelSurface.Create(640, 480);
  talkSheet.Create(640, 480);
  menuSurface.Create(640, 480);
  for (Surface* s : {&viewSurface, &overlaySurface, &effectSurface, &panelSurface, &talkSheet, &textSurface})
    s->SetColorKey(0);
  for (Surface* s : {&backBuffer, &primarySurface, &viewSurface, &overlaySurface, &effectSurface, &panelSurface,
                     &talkSheet, &pictureSheet, &charSheet, &menuSurface})
    s->Fill(0);
}

void DisplayDevice::InitRefreshTiming() {
  // Game time (pacing, fades, cursor flights, the logo and ending, the stage
  // time) counts refreshes of 1/60 s, as on every display the game was made
  // for: the rate this display reports is never used for timing.
  (void)PlatformRefreshRateCenti();
  refreshValue = 6000;
  const float r = static_cast<float>(refreshValue) / 100.0f;
  framePeriod = 1000.0f / r + 0.1f;
}

int32_t DisplayDevice::Flip() {
  if (PlatformPresent(backBuffer) == 0) return 0;
  std::swap(primarySurface, backBuffer);  // the flip chain: the old front is the new back
  return 1;
}

void DisplayDevice::RestoreSurfaces() {
  if (!initialised_) return;
  backBuffer.Fill(0);
  Flip();
  backBuffer.Fill(0);
  const Rect full{0, 0, 640, 480};
  for (int32_t i = 1; i <= 9; ++i) BackedSurface(i)->Copy(0, 0, backupSurfaces[i], full, false);
}

void DisplayDevice::SaveBackup(int32_t index) {
  Surface* s = BackedSurface(index);
  if (!s) return;
  backupSurfaces[index].Copy(0, 0, *s, Rect{0, 0, 640, 480}, false);
}

void DisplayDevice::Release() {
  StopFade();
  if (!initialised_) return;
  CloseGameFont();
  for (int32_t i = 9; i >= 0; --i) backupSurfaces[i].Destroy();
  for (Surface* s : {&savedScreen, &menuSurface, &textSurface, &charSheet, &pictureSheet, &talkSheet, &panelSurface,
                     &effectSurface, &overlaySurface, &viewSurface, &backBuffer, &primarySurface})
    s->Destroy();
  initialised_ = false;
}

float DisplayDevice::FramesToMs(float n) const {
  const float r = static_cast<float>(refreshValue) / 100.0f;
  return n * 1000.1f / r;
}
