/*
 * Runs the help formatters and the option and command lookups over hand-made CommandHelp tables
 * and checks the strings and pointers they give. Awkward() describes one tool full of text that
 * roff or a line wrapper could mishandle, and each test builds its own copy, so none depends on
 * another. The manual page is checked for escaping, the usage and help texts for width, unbroken
 * brackets and completeness. The lookups are checked for exact matching, near misses included.
 */
#include "help/command_help.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Blank lines inside the text stay as empty strings, but a final newline adds none: "a\n\nb\n"
// gives "a", "", "b".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// A tool whose texts hold what trips a manual page up: a sentence that starts
// with a dot or a quote after a line break, backslashes, options inside words.
CommandHelp Awkward() {
  CommandHelp h;
  h.program = "vatt-test";
  h.manSection = 1;
  h.summary = "a tool for the tests";
  // The blank lines put .hidden and 'quoted at the start of a paragraph, where roff would take
  // them for requests. The doubled backslash is a single one in the text.
  h.overview = "First paragraph with a \\ backslash and a one-way road.\n\n.hidden would be a request\n\n'quoted too";
  // The first command's arguments alone take 93 characters, so its usage has to wrap, and one of
  // its options is too long for the help's left column.
  h.commands = {
      {"run",
       "FILE --moves LETTERS [--speed N] [--out FINAL.map] [--events] [--very-long-option-name VALUE]",
       "Runs it; see --audio-capture.",
       {{"--moves", "LETTERS", ".starts with a dot"}, {"--an-option-longer-than-the-column", "X", "Text."}}},
      {"archive list", "BASE", "Lists.", {}},
  };
  h.options = {{"--help, -h", "", "Prints the summary."}, {"--version", "", "Prints the version."}};
  h.sections = {{"Exit status", "0\tSuccess.\n1\t.Failure"},
                {"Examples", "  vatt-test run x --moves \"$(tr -d ' \\n')\"\n  .dot"}};
  h.seeAlso = {"vatterbine(6)"};
  return h;
}

}  // namespace

TEST(CommandHelp, ManPageNeverTurnsTextIntoRequests) {
  const std::string page = FormatManPage(Awkward(), "2026-01-02");
  // Every line that starts a request is one the generator means to write.
  const std::set<std::string> requests = {".TH", ".SH", ".PP", ".TP", ".IP", ".RS", ".RE",  ".nf",
                                          ".fi", ".B",  ".BR", ".br", ".nh", ".ad", ".\\\""};
  for (const std::string& line : Lines(page)) {
    // roff reads a line as a request when it begins with a dot or an apostrophe, so other lines
    // cannot go wrong in this way.
    if (line.empty() || (line[0] != '.' && line[0] != '\'')) continue;
    // A request without arguments, such as .nf, has no space; find then gives npos and substr
    // keeps the whole line.
    const std::string word = line.substr(0, line.find(' '));
    EXPECT_TRUE(requests.count(word)) << "text read as a request: " << line;
  }
  // \& prints nothing, but it takes the first place on the line, so the dot after it is plain
  // text.
  EXPECT_NE(page.find("\\&.hidden would be a request"), std::string::npos);
  EXPECT_NE(page.find("\\&'quoted too"), std::string::npos);
  EXPECT_NE(page.find("\\&.starts with a dot"), std::string::npos);
  EXPECT_NE(page.find("\\&.dot"), std::string::npos);
  EXPECT_NE(page.find("a \\e backslash"), std::string::npos);
  EXPECT_NE(page.find("tr \\-d ' \\en'"), std::string::npos);
}

TEST(CommandHelp, ManPageWritesOptionsAsMinusSignsAndWordsAsTheyAre) {
  const std::string page = FormatManPage(Awkward(), "2026-01-02");
  EXPECT_NE(page.find("see \\-\\-audio\\-capture."), std::string::npos);  // an option in running text
  EXPECT_NE(page.find("one-way road"), std::string::npos);                // a hyphenated word
  // Bold flag, italic argument, and between them an escaped space, at which roff may not break the
  // line.
  EXPECT_NE(page.find("\\fB\\-\\-moves\\fR\\ \\fILETTERS\\fR"), std::string::npos);
  EXPECT_NE(page.find(".TH VATT\\-TEST 1 2026-01-02"), std::string::npos);
  EXPECT_NE(page.find("vatt\\-test \\- a tool for the tests"), std::string::npos);  // the whatis line
  EXPECT_NE(page.find(".BR vatterbine (6)"), std::string::npos);
}

TEST(CommandHelp, UsageAndHelpKeepToEightyColumnsAndNeverSplitABracket) {
  CommandHelp game;
  game.program = "vatterbine";
  for (const char* flag : {"--window", "--headless", "--virtual-clock", "--trace", "--timedemo"})
    game.options.push_back({flag, "", "A switch."});
  for (const char* flag : {"--scale", "--data", "--config", "--script", "--frames", "--dump-frames"})
    game.options.push_back({flag, "VALUE", "An option with a value."});
  game.options.push_back({"--audio-capture", "FILE.wav", std::string(300, 'x') + " and more words to fill"});
  for (const CommandHelp& h : {Awkward(), game}) {
    for (const std::string& text : {FormatUsage(h), FormatHelp(h)}) {
      for (const std::string& line : Lines(text)) {
        // Only the lines with the 300-letter word are let off; the words after it must wrap as
        // usual.
        if (line.find("xxxxxxxx") != std::string::npos) continue;  // one word longer than a line
        EXPECT_LE(line.size(), 79u) << line;
      }
    }
    for (const std::string& line : Lines(FormatUsage(h))) {
      int depth = 0;
      // A break inside "[--speed N]" would leave one line at 1 and the next at -1, so both would
      // fail.
      for (char c : line) depth += c == '[' ? 1 : c == ']' ? -1 : 0;
      EXPECT_EQ(depth, 0) << "bracket split: " << line;
    }
  }
}

TEST(CommandHelp, HelpShowsEveryRowOfTheTable) {
  const CommandHelp h = Awkward();
  const std::string help = FormatHelp(h);
  for (const HelpCommand& c : h.commands) {
    EXPECT_NE(help.find("  " + c.name + " "), std::string::npos) << c.name;
    for (const HelpOption& o : c.options) EXPECT_NE(help.find(o.flag + " " + o.argument), std::string::npos);
  }
  for (const HelpOption& o : h.options) EXPECT_NE(help.find("  " + o.flag), std::string::npos) << o.flag;
  EXPECT_NE(FormatUsage(h).find("vatt-test --help | --version"), std::string::npos);
  EXPECT_EQ(FormatVersion(h), std::string("vatt-test ") + ProgramVersion());
}

TEST(CommandHelp, FindsOptionsByEitherSpellingAndCommandsByName) {
  const CommandHelp h = Awkward();
  // Checked first, because two null results would also pass the comparison below.
  ASSERT_NE(FindOption(h, "-h"), nullptr);
  EXPECT_EQ(FindOption(h, "-h"), FindOption(h, "--help"));
  EXPECT_EQ(FindOption(h, "--hel"), nullptr);
  EXPECT_EQ(FindOption(h, "--moves"), nullptr);  // a command's own option is not the program's
  // --version has no short spelling, and that gap must not match an empty name.
  EXPECT_EQ(FindOption(h, ""), nullptr);
  ASSERT_NE(FindCommand(h, "archive list"), nullptr);
  EXPECT_EQ(FindCommand(h, "archive"), nullptr);
}
