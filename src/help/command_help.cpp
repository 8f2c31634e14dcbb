#include "help/command_help.h"

#include <cctype>
#include <cstddef>

#ifndef VATT_VERSION
#error "the build passes the project version as VATT_VERSION"
#endif

namespace {

constexpr size_t kHelpWidth = 79;   // columns of --help
constexpr size_t kTextColumn = 26;  // where an option's text starts in --help

// ---- reading the texts -----------------------------------------------------

enum class ParagraphKind { kText, kVerbatim, kTerms };

struct Paragraph {
  ParagraphKind kind = ParagraphKind::kText;
  std::vector<std::string> lines;
};

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

bool Blank(const std::string& line) {
  for (char c : line)
    if (c != ' ' && c != '\t') return false;
  return true;
}

std::vector<Paragraph> SplitParagraphs(const std::string& text) {
  std::vector<Paragraph> paragraphs;
  Paragraph current;
  auto flush = [&]() {
    if (current.lines.empty()) return;
    bool verbatim = true, terms = true;
    for (const std::string& l : current.lines) {
      verbatim = verbatim && l.rfind("  ", 0) == 0;
      terms = terms && l.find('\t') != std::string::npos;
    }
    current.kind = verbatim ? ParagraphKind::kVerbatim : terms ? ParagraphKind::kTerms : ParagraphKind::kText;
    paragraphs.push_back(current);
    current = Paragraph{};
  };
  for (const std::string& line : SplitLines(text)) {
    if (Blank(line))
      flush();
    else
      current.lines.push_back(line);
  }
  flush();
  return paragraphs;
}

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

std::string JoinText(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) {
    const std::string t = Trim(l);
    if (t.empty()) continue;
    if (!out.empty()) out += ' ';
    out += t;
  }
  return out;
}

// The spellings of a flag: "--help, -h" gives "--help" and "-h".
std::vector<std::string> Spellings(const std::string& flag) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < flag.size()) {
    size_t comma = flag.find(',', start);
    if (comma == std::string::npos) comma = flag.size();
    out.push_back(Trim(flag.substr(start, comma - start)));
    start = comma + 1;
  }
  return out;
}

std::string MainFlag(const std::string& flag) {
  const std::vector<std::string> all = Spellings(flag);
  return all.empty() ? std::string() : all[0];
}

std::string FlagWithArgument(const HelpOption& o) { return o.argument.empty() ? o.flag : o.flag + " " + o.argument; }

// An option as the synopsis shows it: its first spelling and its value.
std::string SynopsisOf(const HelpOption& o) {
  return o.argument.empty() ? MainFlag(o.flag) : MainFlag(o.flag) + " " + o.argument;
}

// A tool's own options as one choice ("--help | --version").
std::string Alternatives(const CommandHelp& help) {
  std::string out;
  for (const HelpOption& o : help.options) {
    if (!out.empty()) out += " | ";
    out += SynopsisOf(o);
  }
  return out;
}

// The pieces a synopsis may be broken between: a bracketed group whole, a
// flag together with the value that follows it, any other word.
std::vector<std::string> SynopsisUnits(const std::string& synopsis) {
  std::vector<std::string> words;
  std::string word;
  int depth = 0;
  for (char c : synopsis) {
    if (c == '[') ++depth;
    if (c == ']' && depth > 0) --depth;
    if (c == ' ' && depth == 0) {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  std::vector<std::string> units;
  for (const std::string& w : words) {
    if (!units.empty() && units.back()[0] == '-' && units.back().find(' ') == std::string::npos && w[0] != '-' &&
        w[0] != '[' && w[0] != '|')
      units.back() += " " + w;
    else
      units.push_back(w);
  }
  return units;
}

// Words of `text` filled into lines of at most `width` columns; every line
// starts with `indent` spaces, the first one after `first` columns already used.
std::string Fill(const std::string& text, size_t indent, size_t first, size_t width) {
  std::string out, line;
  size_t used = first;
  size_t start = 0;
  bool lineHasWord = false;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    start = end + 1;
    if (word.empty()) continue;
    if (lineHasWord && used + 1 + word.size() > width) {
      out += line + "\n";
      line = std::string(indent, ' ');
      used = indent;
      lineHasWord = false;
    }
    if (lineHasWord) {
      line += ' ';
      ++used;
    }
    line += word;
    used += word.size();
    lineHasWord = true;
  }
  out += line;
  return out;
}

// ---- --help -----------------------------------------------------------------

std::string Pad(size_t n) { return std::string(n, ' '); }

// `prefix` and then the synopsis, broken between its units into lines of at
// most the help's width, each new line starting under the synopsis.
std::string WrapSynopsis(const std::string& prefix, const std::string& synopsis) {
  const size_t indent = prefix.size();
  std::string text = prefix;
  size_t used = prefix.size();
  bool any = false;
  for (const std::string& unit : SynopsisUnits(synopsis)) {
    if (any && used + 1 + unit.size() > kHelpWidth) {
      text += "\n" + Pad(indent);
      used = indent;
      any = false;
    }
    if (any) {
      text += ' ';
      ++used;
    }
    text += unit;
    used += unit.size();
    any = true;
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text + "\n";
}

// A text of paragraphs under an entry, indented by `indent`.
std::string HelpBody(const std::string& text, size_t indent) {
  std::string out;
  for (const Paragraph& p : SplitParagraphs(text)) {
    if (p.kind == ParagraphKind::kVerbatim) {
      for (const std::string& l : p.lines) out += Pad(indent) + l.substr(2) + "\n";
    } else if (p.kind == ParagraphKind::kTerms) {
      for (const std::string& l : p.lines) {
        const size_t tab = l.find('\t');
        out += Pad(indent) + Trim(l.substr(0, tab)) + "  " + Trim(l.substr(tab + 1)) + "\n";
      }
    } else {
      out += Pad(indent) + Fill(JoinText(p.lines), indent, indent, kHelpWidth) + "\n";
    }
  }
  return out;
}

std::string HelpOptionLine(const HelpOption& o, size_t indent) {
  std::string head = Pad(indent) + FlagWithArgument(o);
  const std::string text = JoinText(SplitLines(o.text));
  if (head.size() + 2 <= kTextColumn) {
    head += Pad(kTextColumn - head.size());
    return head + Fill(text, kTextColumn, kTextColumn, kHelpWidth) + "\n";
  }
  return head + "\n" + Pad(kTextColumn) + Fill(text, kTextColumn, kTextColumn, kHelpWidth) + "\n";
}

std::string Sentence(const std::string& s) {
  if (s.empty()) return s;
  std::string out = s;
  out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
  const char last = out.back();
  if (last != '.' && last != '!' && last != '?') out += '.';
  return out;
}

// ---- man(7) -----------------------------------------------------------------

// Text for the page: backslashes kept; every dash of a word that starts with
// one (an option) made the minus sign, so that options copy and paste and are
// never broken at a dash; a line that would read as a request guarded.
std::string Roff(const std::string& text) {
  std::string out;
  bool inOption = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool wordStart = i == 0 || text[i - 1] == ' ' || text[i - 1] == '[' || text[i - 1] == '(' ||
                           text[i - 1] == '|' || text[i - 1] == '"' || text[i - 1] == '`';
    if (wordStart) inOption = c == '-';
    if (c == ' ') inOption = false;
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-' && inOption) {
      out += "\\-";
    } else {
      out += c;
    }
  }
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
  return out;
}

// A program's name, every dash the minus sign, as manual pages write names.
std::string RoffName(const std::string& name) {
  std::string out;
  for (char c : name) out += c == '-' ? std::string("\\-") : std::string(1, c);
  return out;
}

bool MetaChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == ':' || c == '_'; }

// A synopsis or an option's spelling: flags and command words bold, the
// values to fill in italic, brackets and bars plain. A bracketed group and a
// flag with its value are never broken between lines.
std::string RoffSynopsis(const std::string& s) {
  std::string out;
  size_t i = 0;
  int depth = 0;
  bool afterFlag = false;
  while (i < s.size()) {
    const char c = s[i];
    if (c == ' ') {
      const bool valueFollows = i + 1 < s.size() && std::isupper(static_cast<unsigned char>(s[i + 1]));
      out += depth > 0 || (afterFlag && valueFollows) ? "\\ " : " ";
      afterFlag = false;
      ++i;
      continue;
    }
    if (c == '[') ++depth;
    if (c == ']' && depth > 0) --depth;
    afterFlag = c == '-' && (i == 0 || !MetaChar(s[i - 1]));
    if (c == '-' && (i == 0 || !MetaChar(s[i - 1]))) {
      size_t j = i;
      while (j < s.size() && (MetaChar(s[j]) || s[j] == '-')) ++j;
      out += "\\fB" + Roff(s.substr(i, j - i)) + "\\fR";
      i = j;
    } else if (std::isupper(static_cast<unsigned char>(c)) && (i == 0 || !MetaChar(s[i - 1]))) {
      size_t j = i;
      while (j < s.size() && MetaChar(s[j])) ++j;
      out += "\\fI" + Roff(s.substr(i, j - i)) + "\\fR";
      i = j;
    } else if (std::islower(static_cast<unsigned char>(c)) && (i == 0 || !MetaChar(s[i - 1]))) {
      size_t j = i;
      while (j < s.size() && (MetaChar(s[j]) || s[j] == '-')) ++j;
      out += "\\fB" + Roff(s.substr(i, j - i)) + "\\fR";
      i = j;
    } else {
      out += c == '\\' ? std::string("\\e") : std::string(1, c);
      ++i;
    }
  }
  return out;
}

// Paragraphs of a text; `nested` inside an entry of a list, where a new
// paragraph keeps the entry's indent.
std::string RoffBody(const std::string& text, bool nested) {
  std::string out;
  bool first = true;
  for (const Paragraph& p : SplitParagraphs(text)) {
    const char* start = nested ? (first ? "" : ".IP\n") : ".PP\n";
    if (p.kind == ParagraphKind::kVerbatim) {
      out += nested ? ".IP\n" : ".PP\n";
      out += ".RS 4\n.nf\n";
      for (const std::string& l : p.lines) out += Roff(l.substr(2)) + "\n";
      out += ".fi\n.RE\n";
    } else if (p.kind == ParagraphKind::kTerms) {
      if (nested) out += ".RS\n";
      for (const std::string& l : p.lines) {
        const size_t tab = l.find('\t');
        out += ".TP\n\\fB" + Roff(Trim(l.substr(0, tab))) + "\\fR\n" + Roff(Trim(l.substr(tab + 1))) + "\n";
      }
      if (nested) out += ".RE\n";
    } else {
      out += start + Roff(JoinText(p.lines)) + "\n";
    }
    first = false;
  }
  return out;
}

std::string RoffOption(const HelpOption& o) {
  std::string head;
  for (const std::string& spelling : Spellings(o.flag)) head += (head.empty() ? "" : ", ") + RoffSynopsis(spelling);
  if (!o.argument.empty()) head += " " + RoffSynopsis(o.argument);
  return ".TP\n" + head + "\n" + RoffBody(o.text, true);
}

std::string Upper(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

const char* ProgramVersion() { return VATT_VERSION; }

std::string FormatUsage(const CommandHelp& help) {
  const std::string lead = "usage: " + help.program + " ";
  std::string out;
  if (help.commands.empty()) {
    std::string synopsis;
    for (const HelpOption& o : help.options) synopsis += (synopsis.empty() ? "[" : " [") + SynopsisOf(o) + "]";
    return WrapSynopsis(lead, synopsis);
  }
  for (size_t i = 0; i < help.commands.size(); ++i) {
    const HelpCommand& c = help.commands[i];
    const std::string prefix = (i == 0 ? lead : Pad(7) + help.program + " ") + c.name + " ";
    out += WrapSynopsis(prefix, c.arguments);
  }
  if (!help.options.empty()) out += Pad(7) + help.program + " " + Alternatives(help) + "\n";
  return out;
}

std::string FormatHelp(const CommandHelp& help) {
  std::string out = FormatUsage(help);
  out += "\n" + Fill(Sentence(help.summary), 0, 0, kHelpWidth) + "\n";
  if (!help.commands.empty()) {
    out += "\ncommands:\n";
    for (const HelpCommand& c : help.commands) {
      out += WrapSynopsis("  " + c.name + " ", c.arguments);
      out += HelpBody(c.text, 6);
      for (const HelpOption& o : c.options) out += HelpOptionLine(o, 6);
    }
  }
  if (!help.options.empty()) {
    out += "\noptions:\n";
    for (const HelpOption& o : help.options) out += HelpOptionLine(o, 2);
  }
  out += "\nThe manual page tells more: man " + std::to_string(help.manSection) + " " + help.program + "\n";
  return out;
}

std::string FormatVersion(const CommandHelp& help) { return help.program + " " + ProgramVersion(); }

std::string FormatManPage(const CommandHelp& help, const std::string& date) {
  std::string out;
  out += ".\\\" Written by the build from the program's own option table; change that, not this.\n";
  out += ".TH " + RoffName(Upper(help.program)) + " " + std::to_string(help.manSection) + " " + date +
         " \"vatterbine " + ProgramVersion() + "\" \"Vatterbine Version 2\"\n";
  // Options and paths must not be broken at their hyphens, nor spread out.
  out += ".nh\n.ad l\n";
  out += ".SH NAME\n" + RoffName(help.program) + " \\- " + Roff(help.summary) + "\n";
  out += ".SH SYNOPSIS\n";
  if (help.commands.empty()) {
    out += ".B " + RoffName(help.program) + "\n";
    // Only the first spelling of each option, as in the usage line.
    for (const HelpOption& o : help.options) out += "[" + RoffSynopsis(SynopsisOf(o)) + "]\n";
  } else {
    bool first = true;
    for (const HelpCommand& c : help.commands) {
      if (!first) out += ".br\n";
      out += ".B " + RoffName(help.program) + " " + Roff(c.name) + "\n";
      if (!c.arguments.empty()) out += RoffSynopsis(c.arguments) + "\n";
      first = false;
    }
    if (!help.options.empty())
      out += ".br\n.B " + RoffName(help.program) + "\n" + RoffSynopsis(Alternatives(help)) + "\n";
  }
  if (!help.overview.empty()) out += ".SH DESCRIPTION\n" + RoffBody(help.overview, false);
  if (!help.commands.empty()) {
    out += ".SH COMMANDS\n";
    for (const HelpCommand& c : help.commands) {
      out += ".TP\n\\fB" + Roff(c.name) + "\\fR" + (c.arguments.empty() ? "" : " " + RoffSynopsis(c.arguments)) + "\n";
      out += RoffBody(c.text, true);
      if (!c.options.empty()) {
        out += ".RS\n";
        for (const HelpOption& o : c.options) out += RoffOption(o);
        out += ".RE\n";
      }
    }
  }
  if (!help.options.empty()) {
    out += ".SH OPTIONS\n";
    for (const HelpOption& o : help.options) out += RoffOption(o);
  }
  for (const HelpSection& s : help.sections) out += ".SH " + Roff(Upper(s.title)) + "\n" + RoffBody(s.text, false);
  if (!help.seeAlso.empty()) {
    out += ".SH SEE ALSO\n";
    for (size_t i = 0; i < help.seeAlso.size(); ++i) {
      const std::string& ref = help.seeAlso[i];
      const size_t paren = ref.find('(');
      const std::string sep = i + 1 < help.seeAlso.size() ? "," : "";
      if (paren == std::string::npos)
        out += ".B " + RoffName(ref) + sep + "\n";
      else
        out += ".BR " + RoffName(ref.substr(0, paren)) + " " + ref.substr(paren) + sep + "\n";
    }
  }
  return out;
}

const HelpOption* FindOption(const CommandHelp& help, const std::string& flag) {
  for (const HelpOption& o : help.options)
    for (const std::string& spelling : Spellings(o.flag))
      if (spelling == flag) return &o;
  return nullptr;
}

const HelpCommand* FindCommand(const CommandHelp& help, const std::string& name) {
  for (const HelpCommand& c : help.commands)
    if (c.name == name) return &c;
  return nullptr;
}
