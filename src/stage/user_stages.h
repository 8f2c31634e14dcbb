// The player's own stages: a folder of stage texts, name.txt, each with the
// stage file compiled from it beside it (name.map) and, once a test play has
// cleared it, its solution (name.sol). The text is what counts: it is what
// the editor saves and what a player shares, and a text dropped into the
// folder by hand is compiled when the folder is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kMaxStageTextBytes = 1 << 20;
constexpr size_t kMaxStageNameLength = 32;

struct UserStage {
  std::string name;           // the file name without ".txt"
  std::string error;          // why it cannot be played (its text's first error); empty when it can
  std::vector<uint8_t> file;  // the stage file compiled from the text
  bool hasSolution = false;   // name.sol exists
};

// A name the editor gives a stage: 1 to 32 letters, digits, '-' and '_', not
// beginning with '-'.
bool ValidStageName(const std::string& name);
// Names are the same without regard to case: the folder may live on a file
// system that ignores it, and "Tower" and "tower" side by side would only
// confuse.
bool SameStageName(const std::string& a, const std::string& b);

class UserStageFolder {
 public:
  void SetFolder(const std::string& folder) { folder_ = folder; }
  const std::string& Folder() const { return folder_; }
  std::string TextPath(const std::string& name) const { return folder_ + "/" + name + ".txt"; }
  std::string MapPath(const std::string& name) const { return folder_ + "/" + name + ".map"; }
  std::string SolutionPath(const std::string& name) const { return folder_ + "/" + name + ".sol"; }

  // Makes the folder when it is missing and reads it: every name.txt is
  // compiled, and a stage file beside it that is missing or differs from the
  // text is written anew. The list is in order of name; a text with errors,
  // one too large, a name that is no stage name, or a second name that is
  // the same as an earlier one is listed with its error. Returns 1; 0 when
  // the folder cannot be made or read (the list is then empty). *failure
  // names the first thing that could not be made or written.
  int Scan(std::string* failure);
  const std::vector<UserStage>& Stages() const { return stages_; }
  // The index of a stage of the same name (without regard to case), or -1.
  int32_t Find(const std::string& name) const;

  // The text of a stage (at most kMaxStageTextBytes). Returns 1, or 0 with
  // the reason.
  int ReadText(const std::string& name, std::string* text, std::string* failure) const;
  // Saves a stage under its name: the text and the stage file compiled from
  // it, all or nothing (both written complete, then renamed over the old
  // pair, the text last); the list takes it in. The text must compile, and
  // a name that differs only in case from another stage's is refused.
  // Returns 1, or 0 with the reason (the old files and the list are as they
  // were).
  int Save(const std::string& name, const std::string& text, std::string* failure);
  // The moves that cleared the stage, as name.sol (a comment line with the
  // steps, then the letters).
  int SaveSolution(const std::string& name, const std::string& moves, int32_t steps, std::string* failure);

 private:
  // After a save whose stage file was replaced but whose text was not: the
  // stage file of the text that stays (none when no text that plays stays).
  void RestoreStageFile(const std::string& name) const;

  std::string folder_;
  std::vector<UserStage> stages_;
};
