// Names of packed files, and the whole-file and in-memory forms of the
// decoders and encoders that the tools and tests use.
#include "packed/packed_codec.h"

#include <cctype>
#include <memory>

#include "system/file_read.h"

namespace {

// Maps file names to encodings and back, and runs the decoders and encoders on whole files or on
// byte vectors. Both decoding forms end in DecodeStream, which picks the decoder: files are passed
// to it as they are, vectors are wrapped in memory streams. Encoding works the other way round, as
// the file form loads its whole input and hands it to the vector form. Failures come back as 0,
// and the file forms add a reason if the caller gave an error string.
bool EndsWithNoCase(const std::string& s, const char* suffix) {
  size_t n = std::char_traits<char>::length(suffix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i]) return false;
  return true;
}

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

// The three suffixes exclude one another, since ".af3" does not end in ".af". Case is ignored only
// in the name; the suffix passed in has to be lower case.
int32_t PackedEncodingOfName(const std::string& name) {
  if (EndsWithNoCase(name, ".af3")) return kPackedHuffman;
  if (EndsWithNoCase(name, ".af2")) return kPackedRepeat;
  if (EndsWithNoCase(name, ".af")) return kPackedRun;
  return kPackedNone;
}

const char* PackedExtension(int32_t encoding) {
  switch (encoding) {
    case kPackedRun: return ".af";
    case kPackedRepeat: return ".af2";
    case kPackedHuffman: return ".af3";
    default: return "";
  }
}

// The cut is the length of the recognised extension: "a.txt.af3" loses 4 characters and becomes
// "a.txt". A name with no packed extension has a cut of 0 and comes back unchanged.
std::string PlainNameOf(const std::string& name) {
  size_t cut = std::char_traits<char>::length(PackedExtension(PackedEncodingOfName(name)));
  return name.substr(0, name.size() - cut);
}

int DecodeStream(int32_t encoding, std::FILE* in, std::FILE* out, DecoderBuffers* buffers) {
  int ok = 0;
  switch (encoding) {
    case kPackedRun: ok = DecodeRunStream(in, out, buffers); break;
    case kPackedRepeat: ok = DecodeRepeatStream(in, out, buffers); break;
    case kPackedHuffman: ok = DecodeHuffmanStream(in, out, buffers); break;
    default: buffers->error = "not a packed encoding"; return 0;
  }
  // A read that failed is not the end of the file.
  if (ok && std::ferror(in)) {
    buffers->error = "cannot read the packed file";
    ok = 0;
  }
  return ok;
}

int DecodePackedFile(const std::string& inPath, const std::string& outPath, int32_t encoding, std::string* error,
                     uint64_t maxSize) {
  FilePtr in(OpenRegularFileStream(inPath));
  if (!in) {
    if (error) *error = "cannot open " + inPath;
    return 0;
  }
  // The input is opened first, so a missing one does not create or empty the output file.
  FilePtr out(std::fopen(outPath.c_str(), "wb"));
  if (!out) {
    if (error) *error = "cannot create " + outPath;
    return 0;
  }
  auto buffers = std::make_unique<DecoderBuffers>();
  buffers->outputLimit = maxSize;
  int ok = DecodeStream(encoding, in.get(), out.get(), buffers.get());
  // fclose stands on the left of && so that it runs even when decoding failed. The second half
  // keeps a decoder's reason from being replaced by this one.
  if (std::fclose(out.release()) != 0 && ok) {
    ok = 0;
    buffers->error = "cannot write the plain file";
  }
  if (!ok && error) *error = inPath + ": " + (buffers->error ? buffers->error : "cannot decode");
  return ok;
}

int DecodePacked(const std::vector<uint8_t>& packed, int32_t encoding, std::vector<uint8_t>* plain) {
  plain->clear();
  // An empty buffer cannot back a memory stream; an empty file reads the same.
  FilePtr in(packed.empty() ? std::fopen("/dev/null", "rb")
                            : fmemopen(const_cast<uint8_t*>(packed.data()), packed.size(), "rb"));
  if (!in) return 0;
  char* data = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&data, &size);
  if (!out) return 0;
  auto buffers = std::make_unique<DecoderBuffers>();
  int ok = DecodeStream(encoding, in.get(), out, buffers.get());
  // The memory stream sets `data` and `size` reliably only once it is flushed or closed, so the
  // close must come before the copy. The buffer then belongs to this function and is freed whether
  // or not decoding worked.
  std::fclose(out);
  if (ok) plain->assign(reinterpret_cast<uint8_t*>(data), reinterpret_cast<uint8_t*>(data) + size);
  std::free(data);
  return ok;
}

int EncodePacked(const std::vector<uint8_t>& plain, int32_t encoding, std::vector<uint8_t>* packed) {
  switch (encoding) {
    case kPackedRun: return EncodeRun(plain.data(), plain.size(), packed);
    case kPackedRepeat: return EncodeRepeat(plain.data(), plain.size(), packed);
    case kPackedHuffman: return EncodeHuffman(plain.data(), plain.size(), packed);
    default: return 0;
  }
}

int EncodePackedFile(const std::string& inPath, const std::string& outPath, int32_t encoding, std::string* error) {
  // Unknown encodings are turned away before any file is touched. A later failure of EncodePacked
  // therefore comes from the encoder itself, which is what the message there assumes.
  if (encoding < kPackedRun || encoding > kPackedHuffman) {
    if (error) *error = "unknown encoding";
    return 0;
  }
  std::vector<uint8_t> plain;
  {
    FilePtr in(OpenRegularFileStream(inPath));
    if (!in) {
      if (error) *error = "cannot open " + inPath;
      return 0;
    }
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, in.get())) > 0) plain.insert(plain.end(), chunk, chunk + got);
    if (std::ferror(in.get())) {
      if (error) *error = "cannot read " + inPath;
      return 0;
    }
  }
  std::vector<uint8_t> packed;
  if (!EncodePacked(plain, encoding, &packed)) {
    if (error) *error = inPath + ": too large for " + PackedExtension(encoding);
    return 0;
  }
  // The output is created only after encoding has succeeded, so input that is refused leaves an
  // existing file at outPath as it was.
  FilePtr out(std::fopen(outPath.c_str(), "wb"));
  if (!out) {
    if (error) *error = "cannot create " + outPath;
    return 0;
  }
  // Empty input gives an empty result for Huffman, whose block loop then does not run. Nothing
  // needs writing in that case, and the empty output file counts as success.
  bool ok = packed.empty() || std::fwrite(packed.data(), 1, packed.size(), out.get()) == packed.size();
  if (std::fclose(out.release()) != 0) ok = false;
  if (!ok) {
    if (error) *error = "cannot write " + outPath;
    return 0;
  }
  return 1;
}
