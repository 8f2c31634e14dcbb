#include "stage_tool_io.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "help/command_help.h"
#include "help/printable_text.h"
#include "stage/stage_file_format.h"
#include "stage_help.h"
#include "system/file_read.h"
#include "system/file_replace.h"

int Usage() {
  std::fputs(FormatUsage(StageToolHelp()).c_str(), stderr);
  return 1;
}

int Fail(const std::string& line) {
  std::fprintf(stderr, "vatt-stage: %s\n", PrintableText(line).c_str());
  return 1;
}

bool ReadAll(const std::string& path, std::string* data, std::string* why) {
  std::vector<uint8_t> bytes;
  std::string reason;
  if (ReadSmallFile(path, kMaxInputBytes, &bytes, &reason) != kReadOk) {
    if (why) *why = reason;
    return false;
  }
  data->assign(bytes.begin(), bytes.end());
  return true;
}

int WriteOutput(const std::string& path, const std::vector<uint8_t>& bytes, const std::vector<std::string>& inputs) {
  for (const std::string& input : inputs)
    if (SameFile(input, path)) return Fail(path + " is the input " + input + "; give another output");
  std::string why;
  if (!ReplaceFileContents(path, bytes.data(), bytes.size(), &why)) return Fail(path + ": cannot be written: " + why);
  return 0;
}

int LoadStageFile(const std::string& path, Stage& s, std::string* bytes) {
  std::string data, why;
  if (!ReadAll(path, &data, &why)) {
    Fail(path + ": cannot be read: " + why);
    return 0;
  }
  std::string reason;
  if (!ParseStageFile(reinterpret_cast<const uint8_t*>(data.data()), data.size(), s, &reason)) {
    Fail(path + ": damaged stage file: " + reason);
    return 0;
  }
  if (bytes) *bytes = std::move(data);
  return 1;
}

// A whole number in lo..hi from an option's value, or a message.
bool ParseCount(const std::string& option, const std::string& v, long long lo, long long hi, long long* out,
                std::string* error) {
  char* end = nullptr;
  errno = 0;
  const long long n = std::strtoll(v.c_str(), &end, 10);
  if (v.empty() || *end != '\0' || errno != 0 || n < lo || n > hi) {
    *error = option + " takes a number " + std::to_string(lo) + ".." + std::to_string(hi) + ", not '" + v + "'";
    return false;
  }
  *out = n;
  return true;
}
