// vatt-pack: decodes and encodes packed data files and makes, lists and
// unpacks archive pairs. The data build uses it, and so does a person who
// wants to look inside a data folder.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "packed/archive.h"
#include "packed/packed_codec.h"

namespace {

const char kUsage[] =
    "usage:\n"
    "  vatt-pack decode FILE [-o OUT]            .af / .af2 / .af3 by extension\n"
    "  vatt-pack encode --af|--af2|--af3 FILE [-o OUT]\n"
    "  vatt-pack archive create BASE FILE...     writes BASE.afl and BASE.afd\n"
    "  vatt-pack archive list BASE\n"
    "  vatt-pack archive extract BASE NAME [-o OUT]\n"
    "decode writes FILE less its packed extension unless -o is given; encode\n"
    "writes FILE with the extension added; extract writes NAME in the current\n"
    "folder. Exit 0 on success, 1 with one line on standard error otherwise.\n";

int Fail(const std::string& why) {
  std::fprintf(stderr, "vatt-pack: %s\n", why.c_str());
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
  if (!TakeOutput(&args, &out)) return Fail("-o needs a file name");
  if (args.size() != 1) return Fail("decode takes one FILE (see --help)");
  const std::string& in = args[0];
  int32_t encoding = PackedEncodingOfName(in);
  if (encoding == kPackedNone) return Fail(in + ": not a packed file name (.af, .af2 or .af3)");
  if (out.empty()) out = PlainNameOf(in);
  std::string error;
  if (!DecodePackedFile(in, out, encoding, &error)) {
    std::remove(out.c_str());
    return Fail(error);
  }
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
  if (!EncodePackedFile(in, out, encoding, &error)) return Fail(error);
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
    for (const ArchiveRecord& r : records) std::printf("%s %u %u\n", r.name.c_str(), r.start, r.end);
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
    if (!CopyArchiveEntry(args[0], record, out, false, &error)) return Fail(error);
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
      std::fputs(kUsage, stdout);
      return 0;
    }
  std::string command = args[0];
  args.erase(args.begin());
  if (command == "decode") return Decode(args);
  if (command == "encode") return Encode(args);
  if (command == "archive") return Archive(args);
  return Fail("unknown command " + command + " (see --help)");
}
