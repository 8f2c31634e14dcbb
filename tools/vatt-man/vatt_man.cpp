// vatt-man: writes the manual page of the game or of one of its tools from
// the same table that the program's --help prints. The build runs it.
//
//   vatt-man PROGRAM DATE OUT      PROGRAM is vatterbine, vatt-stage or vatt-pack
#include <cstdio>
#include <string>

#include "app/game_help.h"
#include "help/command_help.h"
#include "vatt-pack/pack_help.h"
#include "vatt-stage/stage_help.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: vatt-man PROGRAM DATE OUT\n");
    return 1;
  }
  const std::string program = argv[1];
  const CommandHelp* help = program == "vatterbine"   ? &GameHelp()
                            : program == "vatt-stage" ? &StageToolHelp()
                            : program == "vatt-pack"  ? &PackToolHelp()
                                                      : nullptr;
  if (!help) {
    std::fprintf(stderr, "vatt-man: no table for %s\n", program.c_str());
    return 1;
  }
  const std::string page = FormatManPage(*help, argv[2]);
  FILE* f = std::fopen(argv[3], "wb");
  if (!f) {
    std::fprintf(stderr, "vatt-man: cannot write %s\n", argv[3]);
    return 1;
  }
  const bool ok = std::fwrite(page.data(), 1, page.size(), f) == page.size();
  if (std::fclose(f) != 0 || !ok) {
    std::fprintf(stderr, "vatt-man: cannot write %s\n", argv[3]);
    std::remove(argv[3]);
    return 1;
  }
  return 0;
}
