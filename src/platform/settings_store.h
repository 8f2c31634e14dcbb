// The per-user settings store: an INI file whose section names compare without
// regard to case ("system" and "System" are one section). Keys compare without
// regard to case too.
//
// The file belongs to the player. It is read line by line: a byte-order mark,
// CRLF line ends, whole-line comments starting with ';' or '#', a comment after
// a section header and spaces around '=' are all understood; a line that is not
// understood is kept as it is and named once on standard error. Saving rewrites
// only the values that were set, each in its own line, and keeps every other
// line, comment and the order as they were; the file is read again at that
// moment, so that a change made by hand while the game ran is kept too. The new
// file goes through a temporary file renamed over the old one (a crash never
// leaves half a file), keeps the old file's mode, and is written through a
// symbolic link to its target.
//
// Adding a setting, also in a section of its own: read it with
//   store.GetInt("Play", "UndoDepth", 100)   or GetString(section, key, default)
// and write it back with SetInt / SetString. A key not yet in the file is added
// after the last line of its section; a section not yet in the file is added at
// the end. Nothing has to be declared anywhere else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class SettingsStore {
 public:
  // Reads the file. Returns 1 when it was read or does not exist (an empty
  // store); 0 when it exists but cannot be read (Error() says why), in which
  // case the store is empty and Save will not replace what it could not read.
  int Load(const std::string& path);
  // Reads settings from text in memory (tests, fuzzing). Path() becomes empty.
  void LoadText(const std::string& text);

  int32_t GetInt(const std::string& section, const std::string& key, int32_t fallback) const;
  std::string GetString(const std::string& section, const std::string& key, const std::string& fallback) const;
  bool Has(const std::string& section, const std::string& key) const;
  void SetInt(const std::string& section, const std::string& key, int32_t value);
  // The value is cut at a line break, if it holds one.
  void SetString(const std::string& section, const std::string& key, const std::string& value);

  // Writes the values set since Load into the file as it is now (folders made
  // as needed). Nothing is written when nothing would change. Returns 1 on
  // success; 0 with a line on standard error and the reason in Error() when the
  // file cannot be read (it is then left as it is) or written.
  int Save();

  // The whole file as Save would write it.
  std::string Text() const;
  const std::string& Path() const { return path_; }
  // The system's reason for the last failure of Load or Save.
  const std::string& Error() const { return error_; }
  // Line numbers (from 1) of the lines Load did not understand.
  const std::vector<int>& UnreadLines() const { return unread_; }

  // Files past this size are refused rather than read.
  static constexpr size_t kMaxFileSize = 16u << 20;

 private:
  enum LineKind : int32_t { kOther = 0, kSection = 1, kValue = 2, kUnread = 3 };
  // kEndNone and kEndCr (a CR alone) only for the last line of a file.
  enum LineEnd : int32_t { kEndNone = 0, kEndLf = 1, kEndCrLf = 2, kEndCr = 3 };
  struct Line {
    std::string text;        // without its line end
    int32_t end = kEndNone;  // the line end that follows it
    int32_t kind = kOther;
    size_t valueBegin = 0;  // where the value lies in text (kValue)
    size_t valueEnd = 0;
    size_t next = kNone;  // the line after this one in the file
  };
  struct Change {
    std::string section, key, value;
    bool number = false;
  };
  static constexpr size_t kNone = static_cast<size_t>(-1);

  void Parse(const std::string& text);
  void Apply(const Change& change);
  size_t InsertAfter(size_t at, Line line);
  const Line* Find(const std::string& section, const std::string& key) const;
  void Set(const std::string& section, const std::string& key, const std::string& value, bool number);
  // Reads path_ into *text: 1 read, -1 missing, 0 failed (error_ set).
  int ReadFile(std::string* text);

  std::string path_;
  std::string error_;
  std::vector<int> unread_;
  bool byteOrderMark_ = false;
  int32_t lineEnd_ = kEndLf;  // the line end that new lines get
  std::vector<Line> lines_;
  size_t head_ = kNone, tail_ = kNone;
  std::unordered_map<std::string, size_t> values_;    // lower section '\n' lower key -> its last line
  std::unordered_map<std::string, size_t> sections_;  // lower section -> the line new keys go after
  std::vector<Change> changes_;                       // in the order made; a later one wins
  std::unordered_map<std::string, size_t> changeOf_;  // lookup key -> index in changes_
};
