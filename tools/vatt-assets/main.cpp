// vatt-assets: builds the game's data set from the sources in assets/.
//
//   vatt-assets pictures ASSETS OUTDIR          tile sets, character, menus, title, logo, ending
//   vatt-assets effects  ASSETS OUTDIR          the sound effects as PCM WAVE files
//   vatt-assets music    ASSETS OUTDIR WAVDIR SOUNDFONT
//                                               MIDI files (.mpw2) and their WAVE renderings
//   vatt-assets icons    OUTDIR APPID            the application icon at every size, as
//                                               OUTDIR/hicolor/<N>x<N>/apps/APPID.png
//   vatt-assets coverage FILE.map...            ground and object codes per stage; exit 1
//                                               unless every kind appears in two stages
//
// Exit 0 on success; exit 1 with one line on standard error otherwise.
#include <cstdio>
#include <cstring>
#include <string>

#include <vector>

#include "asset_build.h"
#include "icon_art.h"
#include "stage_coverage.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: vatt-assets pictures ASSETS OUTDIR\n"
               "       vatt-assets effects ASSETS OUTDIR\n"
               "       vatt-assets music ASSETS OUTDIR WAVDIR SOUNDFONT\n"
               "       vatt-assets icons OUTDIR APPID\n"
               "       vatt-assets coverage FILE.map...\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string cmd = argv[1];
  std::string error;
  int ok = 0;
  if (cmd == "pictures" && argc == 4) {
    ok = BuildPictures(argv[2], argv[3], error);
  } else if (cmd == "effects" && argc == 4) {
    ok = BuildEffects(argv[2], argv[3], error);
  } else if (cmd == "music" && argc == 6) {
    ok = BuildMusic(argv[2], argv[3], argv[4], argv[5], error);
  } else if (cmd == "icons" && argc == 4) {
    ok = BuildIcons(argv[2], argv[3], error);
  } else if (cmd == "coverage" && argc >= 3) {
    ok = CheckStageCoverage(std::vector<std::string>(argv + 2, argv + argc), error);
  } else {
    return Usage();
  }
  if (!ok) {
    std::fprintf(stderr, "vatt-assets: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
