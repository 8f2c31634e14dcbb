// A program's command line, described once: `--help` prints it and the build
// writes the program's manual page from it, so the two cannot drift apart.
//
// Texts are plain sentences. In the longer texts a blank line starts a new
// paragraph; a paragraph whose lines start with two spaces is shown as it
// stands (examples); a paragraph whose lines hold a tab is a list of terms,
// "TERM<tab>what it means", one a line.
#pragma once

#include <string>
#include <vector>

struct HelpOption {
  std::string flag;      // "--scale"; a second spelling after ", " ("--help, -h")
  std::string argument;  // "N"; empty for a switch
  std::string text;
};

// A subcommand of a tool ("vatt-stage play ...") with the options it alone takes.
struct HelpCommand {
  std::string name;       // "play"
  std::string arguments;  // "FILE.map --moves LETTERS [--speed N]"
  std::string text;
  std::vector<HelpOption> options;
};

// A section of the manual page only: FILES, ENVIRONMENT, EXIT STATUS, ...
struct HelpSection {
  std::string title;
  std::string text;
};

struct CommandHelp {
  std::string program;                // "vatt-stage"
  int manSection = 1;                 // 1 for tools, 6 for the game
  std::string summary;                // what it is, in a few words (the manual page's NAME line)
  std::string overview;               // the manual page's DESCRIPTION
  std::vector<HelpCommand> commands;  // a tool's subcommands, in the order shown
  std::vector<HelpOption> options;    // options of the program as a whole
  std::vector<HelpSection> sections;  // after the options, in the order given
  std::vector<std::string> seeAlso;   // "vatt-pack(1)"
};

// The version of the game and its tools (the build's project version).
const char* ProgramVersion();

// "usage: ..." lines: the options' synopsis, or one line per subcommand.
std::string FormatUsage(const CommandHelp& help);
// What `--help` prints: the usage, the summary, every command and option.
std::string FormatHelp(const CommandHelp& help);
// "vatt-stage 1.0.0".
std::string FormatVersion(const CommandHelp& help);
// The manual page in man(7) markup. `date` is the release date (YYYY-MM-DD).
std::string FormatManPage(const CommandHelp& help, const std::string& date);

// The program-wide option spelt `flag` (either spelling), or null.
const HelpOption* FindOption(const CommandHelp& help, const std::string& flag);
// The subcommand called `name`, or null.
const HelpCommand* FindCommand(const CommandHelp& help, const std::string& name);
