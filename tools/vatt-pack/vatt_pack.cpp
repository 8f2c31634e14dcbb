// vatt-pack: decodes and encodes packed data files and makes, lists and
// unpacks archive pairs. The data build uses it, and so does a person who
// wants to look inside a data folder.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "help/printable_text.h"
#include "pack_help.h"
#include "packed/archive.h"
#include "packed/packed_codec.h"
#include "system/file_read.h"
#include "system/file_replace.h"

namespace {

constexpr uint64_t kDefaultMaxSize = 256u << 20;

int Fail(const std::string& why) {
  std::fprintf(stderr, "vatt-pack: %s\n", PrintableText(why).c_str());
  return 1;
}

// An input must be a file that opens, before any output is touched.
bool CheckInput(const std::string& path, std::string* why) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    *why = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    *why = path + " is a folder";
    return false;
  }
  std::FILE* f = OpenRegularFileStream(path);
  if (!f) {
    *why = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  std::fclose(f);
  return true;
}

// Writes `out` through a temporary file beside it: `write` fills the
// temporary file (named by its argument); it is renamed over `out` only when
// write succeeded, and removed otherwise. Returns 1, or 0 with *why set.
template <typename Write>
int WriteOutput(const std::string& out, std::string* why, Write write) {
  std::string temp, reason;
  const int fd = OpenReplaceTemporary(out, &temp, &reason);
  if (fd < 0) {
    *why = "cannot create " + out + ": " + reason;
    return 0;
  }
  ::close(fd);
  if (!write(temp)) {
    ::unlink(temp.c_str());
    return 0;
  }
  if (!CommitReplaceTemporary(temp, out, &reason)) {
    *why = "cannot write " + out + ": " + reason;
    return 0;
  }
  return 1;
}

// "--max-size N" with an optional K, M or G; returns 0 on a bad value.
int TakeMaxSize(std::vector<std::string>* args, uint64_t* maxSize) {
  for (size_t i = 0; i < args->size(); ++i) {
    if ((*args)[i] != "--max-size") continue;
    if (i + 1 >= args->size()) return 0;
    const std::string& v = (*args)[i + 1];
    char* end = nullptr;
    errno = 0;
    unsigned long long n = std::strtoull(v.c_str(), &end, 10);
    if (v.empty() || v[0] == '-' || end == v.c_str() || errno != 0) return 0;
    int shift = 0;
    if (*end == 'K' || *end == 'k')
      shift = 10, ++end;
    else if (*end == 'M' || *end == 'm')
      shift = 20, ++end;
    else if (*end == 'G' || *end == 'g')
      shift = 30, ++end;
    if (*end != '\0' || n > (UINT64_MAX >> shift)) return 0;
    *maxSize = static_cast<uint64_t>(n) << shift;
    args->erase(args->begin() + static_cast<long>(i), args->begin() + static_cast<long>(i) + 2);
    return 1;
  }
  return 1;
}

// Splits off "-o OUT"; the rest stays in order. Returns 0 on a dangling -o.
int TakeOutput(std::vector<std::string>* args, std::string* out) {
  for (size_t i = 0; i < args->size(); ++i) {
    if ((*args)[i] != "-o") continue;
    if (i + 1 >= args->size()) return 0;
    *out = (*args)[i + 1];
    args->erase(args->begin() + static_cast<long>(i), args->begin() + static_cast<long>(i) + 2);
    return 1;
  }
  return 1;
}

int Decode(std::vector<std::string> args) {
  std::string out;
  uint64_t maxSize = kDefaultMaxSize;
  if (!TakeOutput(&args, &out)) return Fail("-o needs a file name");
  if (!TakeMaxSize(&args, &maxSize)) return Fail("--max-size takes a number of bytes (K, M or G allowed)");
  if (args.size() != 1) return Fail("decode takes one FILE (see --help)");
  const std::string& in = args[0];
  int32_t encoding = PackedEncodingOfName(in);
  if (encoding == kPackedNone) return Fail(in + ": not a packed file name (.af, .af2 or .af3)");
  if (out.empty()) out = PlainNameOf(in);
  std::string error;
  if (!CheckInput(in, &error)) return Fail(error);
  if (SameFile(in, out)) return Fail(out + " is the input; give another -o");
  if (!WriteOutput(out, &error, [&](const std::string& temp) {
        if (DecodePackedFile(in, temp, encoding, &error, maxSize)) return true;
        if (error.find(kOverLimitError) != std::string::npos)
          error = in + ": unpacks to more than " + std::to_string(maxSize) + " bytes (see --max-size)";
        return false;
      }))
    return Fail(error);
  return 0;
}

int Encode(std::vector<std::string> args) {
  std::string out;
  if (!TakeOutput(&args, &out)) return Fail("-o needs a file name");
  if (args.size() != 2) return Fail("encode takes --af, --af2 or --af3 and one FILE (see --help)");
  int32_t encoding = args[0] == "--af"    ? kPackedRun
                     : args[0] == "--af2" ? kPackedRepeat
                     : args[0] == "--af3" ? kPackedHuffman
                                          : 0;
  if (encoding == kPackedNone) return Fail("unknown encoding " + args[0] + " (use --af, --af2 or --af3)");
  const std::string& in = args[1];
  if (out.empty()) out = in + PackedExtension(encoding);
  std::string error;
  if (!CheckInput(in, &error)) return Fail(error);
  if (SameFile(in, out)) return Fail(out + " is the input; give another -o");
  if (!WriteOutput(out, &error,
                   [&](const std::string& temp) { return EncodePackedFile(in, temp, encoding, &error) == 1; }))
    return Fail(error);
  return 0;
}

int Archive(std::vector<std::string> args) {
  if (args.empty()) return Fail("archive needs create, list or extract (see --help)");
  std::string verb = args[0];
  args.erase(args.begin());
  std::string error;
  if (verb == "create") {
    if (args.size() < 1) return Fail("archive create takes BASE and FILE...");
    std::string base = args[0];
    std::vector<std::string> files(args.begin() + 1, args.end());
    if (!WriteArchive(base, files, &error)) return Fail(error);
    return 0;
  }
  if (verb == "list") {
    if (args.size() != 1) return Fail("archive list takes BASE");
    std::vector<ArchiveRecord> records;
    int ok = ReadArchiveList(args[0], &records, &error);
    for (const ArchiveRecord& r : records) std::printf("%s %u %u\n", PrintableText(r.name).c_str(), r.start, r.end);
    std::fflush(stdout);
    return ok ? 0 : Fail(error);
  }
  if (verb == "extract") {
    std::string out;
    if (!TakeOutput(&args, &out)) return Fail("-o needs a file name");
    if (args.size() != 2) return Fail("archive extract takes BASE and NAME");
    ArchiveRecord record;
    if (!FindArchiveEntry(args[0], args[1], &record, &error)) return Fail(error);
    if (out.empty()) {
      size_t slash = record.name.find_last_of('/');
      out = slash == std::string::npos ? record.name : record.name.substr(slash + 1);
    }
    for (const char* ext : {".afl", ".afd"})
      if (SameFile(args[0] + ext, out)) return Fail(out + " is the archive itself; give another -o");
    if (!WriteOutput(out, &error, [&](const std::string& temp) {
          return CopyArchiveEntry(args[0], record, temp, false, &error) == 1;
        }))
      return Fail(error);
    return 0;
  }
  return Fail("unknown archive command " + verb + " (use create, list or extract)");
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Fail("no command (see --help)");
  for (const std::string& a : args)
    if (a == "--help" || a == "-h") {
      std::fputs(FormatHelp(PackToolHelp()).c_str(), stdout);
      return 0;
    } else if (a == "--version") {
      std::printf("%s\n", FormatVersion(PackToolHelp()).c_str());
      return 0;
    }
  std::string command = args[0];
  args.erase(args.begin());
  if (command == "decode") return Decode(args);
  if (command == "encode") return Encode(args);
  if (command == "archive") return Archive(args);
  return Fail("unknown command " + command + " (see --help)");
}
