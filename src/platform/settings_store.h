// The per-user settings store: an INI file whose section names compare without
// regard to case ("system" and "System" are one section). Keys compare without
// regard to case too. Saving writes a temporary file and renames it over the
// old one, so a crash never leaves half a file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class SettingsStore {
 public:
  // Reads the file. A missing file is an empty store (returns 1). A file that
  // cannot be read or is not INI gives an empty store, a one-line warning on
  // standard error, and returns 0.
  int Load(const std::string& path);
  int32_t GetInt(const std::string& section, const std::string& key, int32_t fallback) const;
  std::string GetString(const std::string& section, const std::string& key, const std::string& fallback) const;
  bool Has(const std::string& section, const std::string& key) const;
  void SetInt(const std::string& section, const std::string& key, int32_t value);
  // Writes the whole store to the path given to Load (folders made as needed).
  // Returns 1 on success, 0 with a line on standard error.
  int Save() const;
  const std::string& Path() const { return path_; }

 private:
  struct Entry {
    std::string section;
    std::string key;
    std::string value;
  };
  const Entry* Find(const std::string& section, const std::string& key) const;
  std::string path_;
  std::vector<Entry> entries_;
};
