/*
 * Holds the constant table that describes vatt-pack's command line, and hands it out by reference.
 * The tool's main passes it to FormatHelp and FormatVersion, while vatt-man passes it to
 * FormatManPage. The table is text for people: argument handling in vatt_pack.cpp doesn't consult
 * it, so changing a row changes what is printed and not what is accepted. A command of two words,
 * such as "archive list", is matched there in two steps, the first word in main and the second in
 * Archive.
 */
#include "pack_help.h"

// To add a command: add its row below and its branch in vatt_pack.cpp; the
// usage, --help and the manual page all follow from the row.
const CommandHelp& PackToolHelp() {
  // Built on the first call and kept until the program ends, so callers may hold the reference or
  // its address. The named fields must stay in the order in which CommandHelp declares them, or
  // the initializer doesn't compile. Neighbouring string literals are joined with nothing between
  // them, so a sentence that runs on needs its space inside the quotes.
  static const CommandHelp help{
      .program = "vatt-pack",
      .manSection = 1,
      .summary = "decode, encode and archive the packed data files of Vatterbine Version 2",
      .overview =
          "The game reads most of its data files in one of three packed encodings, told by the extension: .af, "
          ".af2 and .af3. Files may also be gathered in an archive pair, BASE.afl (the list of names) and BASE.afd "
          "(the data); the game's data folder holds Vatt_dat.afl and Vatt_dat.afd. vatt-pack makes and opens both, "
          "to look inside a data folder or to rebuild one.\n"
          "\n"
          "Every output is written whole or not at all: it goes to a temporary file that takes the output's name "
          "only on success, so an existing file is replaced only then; an output that is one of the inputs is "
          "refused.",
      .commands =
          {
              {"decode",
               "FILE [-o OUT]",
               "Decode the packed file FILE, its encoding told by its extension (.af, .af2 or .af3, in any case).",
               {{"-o", "OUT", "Write OUT; without it FILE less its packed extension."}}},
              {"encode",
               "--af|--af2|--af3 FILE [-o OUT]",
               "Encode FILE in the encoding named.",
               {{"-o", "OUT", "Write OUT; without it FILE with the encoding's extension added."}}},
              {"archive create",
               "BASE FILE...",
               "Write the archive pair BASE.afl and BASE.afd holding the files, each under its bare name (no "
               "folder).",
               {}},
              {"archive list",
               "BASE",
               "Print one line per record of BASE.afl: the name, its start and its end in BASE.afd, in decimal.",
               {}},
              {"archive extract",
               "BASE NAME [-o OUT]",
               "Copy the file NAME out of the archive pair BASE.",
               {{"-o", "OUT", "Write OUT; without it NAME in the current folder."}}},
          },
      .options =
          {
              {"--help, -h", "", "Print a summary of the command line and exit."},
              {"--version", "", "Print the version and exit."},
          },
      .sections =
          {
              {"Exit status",
               "0\tSuccess.\n"
               "1\tBad input or a usage error, with one line on standard error that says what is wrong; nothing "
               "is written then."},
              {"Examples",
               "  vatt-pack archive list /usr/share/vatterbine/data/Vatt_dat\n"
               "  vatt-pack archive extract /usr/share/vatterbine/data/Vatt_dat title.bmp.af2\n"
               "  vatt-pack decode title.bmp.af2"},
          },
      .seeAlso = {"vatterbine(6)", "vatt-stage(1)"},
  };
  return help;
}
