#include "display/picture_sheets.h"

#include "display/display_device.h"
#include "display/surface_loader.h"

namespace {

void LoadKeyedPicture(Surface& surface, Surface* alsoKeyed, const std::string& name, int32_t backup) {
  SurfaceLoader loader;
  loader.LoadBitmap(surface, name, 0, 0, 0, 0);
  surface.SetColorKey(static_cast<uint16_t>(loader.cornerColour));
  if (alsoKeyed) alsoKeyed->SetColorKey(static_cast<uint16_t>(loader.cornerColour));
  gDisplayDevice.SaveBackup(backup);
}

}  // namespace

void LoadTalkPicture(const std::string& name) {
  LoadKeyedPicture(gDisplayDevice.talkSheet, &gDisplayDevice.menuSurface, name, 5);
}

void LoadPicture(const std::string& name) { LoadKeyedPicture(gDisplayDevice.pictureSheet, nullptr, name, 6); }

void LoadCharacterPicture(const std::string& name) { LoadKeyedPicture(gDisplayDevice.charSheet, nullptr, name, 7); }
