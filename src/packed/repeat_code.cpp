// ".af2": each plain byte is a repeat of one of the four bytes before it or a
// literal; the choices travel in a flag stream and a code stream apart from
// the literals.
#include "packed/packed_codec.h"
#include "packed/packed_output.h"

namespace {

uint32_t ReadBe32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

void PutBe32(std::vector<uint8_t>* out, uint32_t v) {
  out->push_back(static_cast<uint8_t>(v >> 24));
  out->push_back(static_cast<uint8_t>(v >> 16));
  out->push_back(static_cast<uint8_t>(v >> 8));
  out->push_back(static_cast<uint8_t>(v));
}

// One of the three streams: read on its own in chunks from its own file
// position. A chunk may run on into the next stream; only consumed bytes count.
struct RepeatStream {
  uint64_t position = 0;
  uint8_t* chunk = nullptr;
  size_t left = 0;
  size_t index = 0;
  uint8_t current = 0;  // the byte whose bits or codes are being taken
  int32_t unitsLeft = 0;

  bool NextByte(std::FILE* in, uint8_t* value) {
    if (left == 0) {
      if (fseeko(in, static_cast<off_t>(position), SEEK_SET) != 0) return false;
      size_t got = std::fread(chunk, 1, kPackedChunkSize, in);
      position += got;
      left = got;
      index = 0;
      if (got == 0) return false;
    }
    *value = chunk[index++];
    --left;
    return true;
  }
};

}  // namespace

int DecodeRepeatStream(std::FILE* in, std::FILE* out, DecoderBuffers* buffers) {
  buffers->error = nullptr;
  buffers->overLimit = false;
  uint8_t header[12];
  if (std::fread(header, 1, sizeof header, in) != sizeof header) {
    buffers->error = "truncated .af2 header";
    return 0;
  }
  uint32_t total = ReadBe32(header);
  buffers->overLimit = total > buffers->outputLimit;
  if (buffers->overLimit) {
    // The header says how much it will write: refused before any of it.
    buffers->error = kOverLimitError;
    return 0;
  }
  uint64_t flagLength = ReadBe32(header + 4);
  uint64_t codeLength = ReadBe32(header + 8);
  RepeatStream flags, codes, literals;
  flags.position = 12;
  codes.position = 12 + flagLength;
  literals.position = 12 + flagLength + codeLength;
  flags.chunk = buffers->chunk[0];
  codes.chunk = buffers->chunk[1];
  literals.chunk = buffers->chunk[2];

  PackedOutput output(out, buffers->output, kPackedChunkSize);
  uint8_t h1 = 0, h2 = 0, h3 = 0, h4 = 0;
  for (uint32_t i = 0; i < total; ++i) {
    if (flags.unitsLeft == 0) {
      if (!flags.NextByte(in, &flags.current)) goto truncated;
      flags.unitsLeft = 8;
    }
    uint8_t value;
    bool repeat = (flags.current & 0x80) != 0;
    flags.current = static_cast<uint8_t>(flags.current << 1);
    --flags.unitsLeft;
    if (repeat) {
      value = h1;
    } else {
      if (codes.unitsLeft == 0) {
        if (!codes.NextByte(in, &codes.current)) goto truncated;
        codes.unitsLeft = 4;
      }
      int32_t code = codes.current >> 6;
      codes.current = static_cast<uint8_t>(codes.current << 2);
      --codes.unitsLeft;
      switch (code) {
        case 0:
          if (!literals.NextByte(in, &value)) goto truncated;
          break;
        case 1: value = h2; break;
        case 2: value = h3; break;
        default: value = h4; break;
      }
    }
    output.Put(value);
    h4 = h3;
    h3 = h2;
    h2 = h1;
    h1 = value;
  }
  if (!output.Finish()) {
    buffers->error = "cannot write the plain file";
    return 0;
  }
  return 1;

truncated:
  // The format leaves the bytes after a stream's end undefined; a file that
  // cannot supply its N bytes is broken and is refused rather than padded.
  output.Finish();
  buffers->error = "truncated .af2 file (a stream ends before all bytes are decoded)";
  return 0;
}

int EncodeRepeat(const uint8_t* plain, size_t size, std::vector<uint8_t>* packed) {
  packed->clear();
  if (size > 0xFFFFFFFFu) return 0;
  std::vector<uint8_t> flags, codes, literals;
  flags.reserve(size / 8 + 1);
  uint8_t flagByte = 0, codeByte = 0;
  int32_t flagBits = 0, codeCount = 0;
  uint8_t h1 = 0, h2 = 0, h3 = 0, h4 = 0;
  for (size_t i = 0; i < size; ++i) {
    uint8_t v = plain[i];
    int32_t flag = v == h1 ? 1 : 0;
    flagByte = static_cast<uint8_t>(flagByte | (flag << (7 - flagBits)));
    if (++flagBits == 8) {
      flags.push_back(flagByte);
      flagByte = 0;
      flagBits = 0;
    }
    if (!flag) {
      int32_t code = v == h2 ? 1 : v == h3 ? 2 : v == h4 ? 3 : 0;
      if (code == 0) literals.push_back(v);
      codeByte = static_cast<uint8_t>(codeByte | (code << (6 - 2 * codeCount)));
      if (++codeCount == 4) {
        codes.push_back(codeByte);
        codeByte = 0;
        codeCount = 0;
      }
    }
    h4 = h3;
    h3 = h2;
    h2 = h1;
    h1 = v;
  }
  if (flagBits) flags.push_back(flagByte);
  if (codeCount) codes.push_back(codeByte);
  packed->reserve(12 + flags.size() + codes.size() + literals.size());
  PutBe32(packed, static_cast<uint32_t>(size));
  PutBe32(packed, static_cast<uint32_t>(flags.size()));
  PutBe32(packed, static_cast<uint32_t>(codes.size()));
  packed->insert(packed->end(), flags.begin(), flags.end());
  packed->insert(packed->end(), codes.begin(), codes.end());
  packed->insert(packed->end(), literals.begin(), literals.end());
  return 1;
}
