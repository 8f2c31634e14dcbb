// The three packed encodings: worked examples, chunk and block boundaries,
// malformed ".af3" blocks, the code tree's tie-breaking, and round trips of
// the encoders.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "packed/packed_codec.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The bytes come back even when decoding fails, so a caller that leaves `ok` out notices a failure
// only through wrong or short output.
Bytes Decode(int32_t encoding, const Bytes& packed, int* ok = nullptr) {
  Bytes plain;
  int r = DecodePacked(packed, encoding, &plain);
  if (ok) *ok = r;
  return plain;
}

Bytes Repeat(uint8_t v, size_t n) { return Bytes(n, v); }
Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A ".af3" block record: length, weights, code bits.
Bytes Block(const std::vector<std::pair<int, int>>& weights, const Bytes& code) {
  // Two bytes per weight, high byte first, indexed by byte value: the weight of 0x41 sits at
  // offsets 130 and 131. The end symbol has no slot here, as its weight is fixed at 1.
  Bytes w(512, 0);
  for (auto [b, v] : weights) {
    w[2 * b] = static_cast<uint8_t>(v >> 8);
    w[2 * b + 1] = static_cast<uint8_t>(v);
  }
  // The stored length counts the weights and the code but not its own two bytes, so one code byte
  // gives 513, written 02 01.
  size_t length = 512 + code.size();
  Bytes out = {static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
  return Cat(Cat(out, w), code);
}

// Two equal bytes are followed by a count, and the run comes out as one byte plus that count: 41
// 41 03 is four bytes, and the largest count, 255, gives 256. If the input stops right after the
// count, the pending byte is written once more, so 41 41 00 gives two bytes at the end of a file
// but only one in the middle.
TEST(PackedRun, WorkedExamplesAndEdges) {
  struct Case {
    const char* what;
    Bytes packed;
    Bytes plain;
  } cases[] = {
      {"run of four", {0x41, 0x41, 0x03, 0x42, 0x43}, {0x41, 0x41, 0x41, 0x41, 0x42, 0x43}},
      {"ends after the count", {0x41, 0x41, 0x00}, {0x41, 0x41}},
      {"ends after a doubled byte", {0x41, 0x42, 0x42}, {0x41, 0x42}},
      {"count 255", {0x41, 0x41, 0xFF, 0x42}, Cat(Repeat(0x41, 256), {0x42})},
      {"byte after the count is not compared", {0x41, 0x41, 0x00, 0x41, 0x42}, {0x41, 0x41, 0x42}},
      {"one byte", {0x07}, {0x07}},
      {"empty file", {}, {}},
  };
  for (const Case& c : cases) {
    int ok = 0;
    EXPECT_EQ(Decode(kPackedRun, c.packed, &ok), c.plain) << c.what;
    EXPECT_EQ(ok, 1) << c.what;
  }
}

TEST(PackedRun, RunAcrossChunkBoundariesDecodesAsIfUnbroken) {
  // An alternating prefix has no runs; its last byte is then doubled at
  // `at`, so the doubled byte, its count and the byte after fall on either
  // side of the 10000-byte chunk boundaries.
  for (size_t at : {9997u, 9998u, 9999u, 10000u, 19999u, 20000u}) {
    // The doubled byte lies at offsets at - 1 and at, its count at at + 1. With 10000 the pair
    // itself is split between chunks, with 9999 the count opens the second chunk, and with 9998
    // the first byte after the count does.
    for (bool tail : {true, false}) {
      Bytes prefix;
      for (size_t i = 0; i < at; ++i) prefix.push_back(i % 2 ? 1 : 2);
      Bytes packed = Cat(prefix, {prefix.back(), 0x05});
      // The last prefix byte is left out because it belongs to the run: count 5 makes six copies
      // when more input follows, and seven when the input ends there.
      Bytes plain(prefix.begin(), prefix.end() - 1);
      if (tail) {
        packed = Cat(packed, {0x33, 0x34});
        plain = Cat(Cat(plain, Repeat(prefix.back(), 6)), {0x33, 0x34});
      } else {
        plain = Cat(plain, Repeat(prefix.back(), 7));  // the pending byte once more
      }
      EXPECT_EQ(Decode(kPackedRun, packed), plain) << "at " << at << " tail " << tail;
    }
  }
}

// Three 32-bit numbers, high byte first: the plain size, then the byte lengths of the flag and
// code streams. The literals come last and have no stored length, so (6, 1, 2) puts the literals
// at offset 12 + 1 + 2 = 15.
Bytes RepeatHeader(uint32_t n, uint32_t f, uint32_t c) {
  Bytes h;
  for (uint32_t v : {n, f, c})
    for (int i = 3; i >= 0; --i) h.push_back(static_cast<uint8_t>(v >> (8 * i)));
  return h;
}

TEST(PackedRepeat, WorkedExamplesAndEdges) {
  struct Case {
    const char* what;
    Bytes packed;
    int ok;
    Bytes plain;
  } cases[] = {
      {"worked example",
       Cat(RepeatHeader(6, 1, 2), {0x10, 0x04, 0xC0, 0x41, 0x42, 0x43}),
       1,
       {0x41, 0x42, 0x41, 0x41, 0x43, 0x42}},
      {"N = 0 ignores the streams", Cat(RepeatHeader(0, 3, 3), {0xFF, 0x12, 0x34}), 1, {}},
      {"history starts at 0", Cat(RepeatHeader(3, 1, 1), {0x20, 0xE0}), 1, {0x00, 0x00, 0x00}},
      {"stream bytes beyond use are ignored",
       Cat(RepeatHeader(1, 2, 2), {0x00, 0xFF, 0x00, 0xFF, 0x61, 0x62}),
       1,
       {0x61}},
      // A stream that reads on into the next one takes its bytes, as the
      // chunks do not stop at a stream's end.
      {"flag stream runs into the code stream", Cat(RepeatHeader(9, 1, 1), {0xFF, 0xFF}), 1, Bytes(9, 0)},
      {"truncated header", {0, 0, 0, 1, 0, 0}, 0, {}},
      {"literal stream ends early", Cat(RepeatHeader(3, 1, 1), {0x00, 0x00, 0x41}), 0, {}},
      {"flag stream ends early", Cat(RepeatHeader(20, 1, 0), {0xFF}), 0, {}},
  };
  for (const Case& c : cases) {
    // Starting at -1 keeps a result that was never set from passing for either 0 or 1.
    int ok = -1;
    Bytes plain = Decode(kPackedRepeat, c.packed, &ok);
    EXPECT_EQ(ok, c.ok) << c.what;
    // After a failure the output may hold whatever was decoded before the fault, so only the
    // result is compared.
    if (c.ok) {
      EXPECT_EQ(plain, c.plain) << c.what;
    }
  }
}

TEST(PackedRepeat, StreamsRefillIndependentlyAcrossChunks) {
  // Enough bytes that every stream needs several chunks of its own.
  Bytes plain;
  std::mt19937 rng(7);
  // One byte in six is drawn afresh and the others copy one of the last four, which feeds both
  // literals and repeats. The min() keeps the reach back within the bytes already made, and the
  // very first byte falls back to 0.
  for (int i = 0; i < 150000; ++i)
    plain.push_back(static_cast<uint8_t>(rng() % 6 == 0 ? rng()
                                         : plain.empty()
                                             ? 0
                                             : plain[plain.size() - 1 - rng() % std::min<size_t>(4, plain.size())]));
  Bytes packed;
  ASSERT_EQ(EncodeRepeat(plain.data(), plain.size(), &packed), 1);
  EXPECT_EQ(Decode(kPackedRepeat, packed), plain);
}

TEST(PackedHuffman, BlocksAndMalformedInput) {
  const Bytes endOnly = Block({{0x41, 1}}, {0x00});  // bit 0: the end symbol first
  // The limit on the weights includes the end symbol's own 1: 65534 + 1 = 65535 is accepted, while
  // 65535 + 1 and 40000 + 25535 + 1 both reach 65536 and fail. With all weights 0 the end symbol
  // is the only node, so the block ends without using a bit.
  struct Case {
    const char* what;
    Bytes packed;
    int ok;
    Bytes plain;
  } cases[] = {
      {"empty file", {}, 1, {}},
      // Node 256 (end) and node 0x41 tie at weight 1: the higher number,
      // the end symbol, becomes the 0-bit child, so 1 1 0 is "AA" then end.
      {"equal weights: higher node is the 0-bit child", Block({{0x41, 1}}, {0xC0}), 1, {0x41, 0x41}},
      {"block of the end symbol only, then another block", Cat(endOnly, Block({{0x42, 1}}, {0x80})), 1, {0x42}},
      {"all weights 0: an empty block", Block({}, {0xFF}), 1, {}},
      {"bits after the end symbol are ignored", Block({{0x41, 1}}, {0xDF, 0xFF, 0xFF}), 1, {0x41, 0x41}},
      {"weights add up to 65535", Block({{0x41, 65534}}, {0xC0}), 1, {0x41, 0x41}},
      {"block of exactly 512 bytes", Block({{0x41, 1}}, {}), 0, {}},
      {"weights add up to 65536", Block({{0x41, 65535}}, {0xC0}), 0, {}},
      {"weights over two bytes add up to 65536", Block({{0x41, 40000}, {0x42, 25535}}, {0x00}), 0, {}},
      {"bits run out before the end symbol", Block({{0x41, 1}}, {0xFF}), 0, {}},
      {"bits run out after many bytes", Block({{0x41, 1}}, Bytes(40, 0xFF)), 0, {}},
      {"length with no block data", {0x02, 0x01}, 0, {}},
      {"zero length", {0x00, 0x00}, 0, {}},
      {"one byte of length", Cat(endOnly, {0x02}), 0, {}},
      {"stored length above 60514", Cat({0xEC, 0x63}, Bytes(60515, 0)), 0, {}},
  };
  for (const Case& c : cases) {
    int ok = -1;
    Bytes plain = Decode(kPackedHuffman, c.packed, &ok);
    EXPECT_EQ(ok, c.ok) << c.what;
    if (c.ok) {
      EXPECT_EQ(plain, c.plain) << c.what;
    }
  }
}

TEST(PackedHuffman, TruncatedLastBlockDecodesWhatItHolds) {
  // The read gives fewer bytes than L; they are the block, and the end
  // symbol lies within them.
  Bytes packed = Block({{0x41, 1}}, {0xC0, 0xFF, 0xFF});
  // Each pop drops a code byte while the stored length stays at 515. The 513 bytes that remain
  // still hold C0, whose first bits 1 1 0 complete the block.
  packed.pop_back();
  packed.pop_back();
  EXPECT_EQ(Decode(kPackedHuffman, packed), (Bytes{0x41, 0x41}));
}

TEST(PackedHuffman, BlockOutputIsCappedAtCapacity) {
  // Weight 1 for 'A': each 1 bit is an 'A', a 0 bit ends the block.
  for (int32_t count : {59999, 60000, 60001}) {
    // `count` one bits and a closing zero bit, rounded up to whole bytes: 59999 needs exactly 7500
    // bytes, 60000 needs 7501.
    Bytes code((count + 1 + 7) / 8, 0xFF);
    // The byte with the end bit keeps count % 8 leading ones. 59999 leaves 7, giving FE; 60000
    // leaves none, giving 00, so the end symbol is that byte's first bit.
    code[count / 8] = static_cast<uint8_t>(0xFF << (8 - count % 8));
    for (size_t i = count / 8 + 1; i < code.size(); ++i) code[i] = 0;
    Bytes block = Block({{0x41, 1}}, code);
    Bytes out(60000);
    // The block decoder takes weights and code only, hence the step over the two length bytes. A
    // full buffer is no error as long as the end symbol comes next; one more byte makes the result
    // -1.
    int32_t n = DecodeHuffmanBlock(out.data(), 60000, block.data() + 2, static_cast<int32_t>(block.size() - 2));
    EXPECT_EQ(n, count <= 60000 ? count : -1) << count;
  }
}

// The tree as the format describes it, scan by scan, to hold the heap-built
// tree against.
void ReferenceTree(const uint8_t* weightBytes, HuffmanTree* tree) {
  int32_t w[514] = {};
  for (int b = 0; b < 256; ++b) w[b] = (weightBytes[2 * b] << 8) | weightBytes[2 * b + 1];
  w[256] = 1;
  // Node 513 is a sentinel heavier than any usable node, so both picks can start there and the
  // first real node found replaces it.
  w[513] = 65536;
  int32_t next = 257;
  for (;;) {
    int32_t s1 = 513, s2 = 513;
    // Scanning downwards with strict comparisons lets the higher number win a tie. With 0x41 and
    // the end symbol both at 1, node 256 is found first and stays s1, the 0-bit child, and 0x41
    // becomes s2. Scanning upwards would swap the two.
    for (int32_t n = 512; n >= 0; --n) {
      // Weight 0 marks a byte that does not occur or a node already joined to a parent.
      if (w[n] < 1 || w[n] >= 65536) continue;
      if (w[n] < w[s1]) {
        s2 = s1;
        s1 = n;
      } else if (w[n] < w[s2]) {
        s2 = n;
      }
    }
    // Only one node is left, so it is the root. The end symbol's weight of 1 guarantees there is
    // at least one.
    if (s2 == 513) {
      tree->root = s1;
      break;
    }
    tree->zero[next] = s1;
    tree->one[next] = s2;
    w[next] = w[s1] + w[s2];
    w[s1] = w[s2] = 0;
    ++next;
  }
  tree->innerCount = next - 257;
}

TEST(PackedHuffman, TreeMatchesTheScanWithTies) {
  std::mt19937 rng(3);
  for (int round = 0; round < 300; ++round) {
    uint8_t weights[512] = {};
    int used = 1 + static_cast<int>(rng() % 256);
    // Even 256 bytes of weight 249 plus the end symbol make 63745, below the 65536 at which a
    // block is refused, so every round must build a tree.
    int range = round % 3 == 0 ? 2 : round % 3 == 1 ? 8 : 250;  // small ranges give many ties
    for (int i = 0; i < used; ++i) {
      int b = static_cast<int>(rng() % 256), v = static_cast<int>(rng() % range);
      weights[2 * b] = static_cast<uint8_t>(v >> 8);
      weights[2 * b + 1] = static_cast<uint8_t>(v);
    }
    HuffmanTree built, reference;
    ASSERT_EQ(BuildHuffmanTree(weights, &built), 1);
    ReferenceTree(weights, &reference);
    ASSERT_EQ(built.root, reference.root) << round;
    ASSERT_EQ(built.innerCount, reference.innerCount) << round;
    // Children are compared only for the inner nodes in use, since the reference fills in no
    // others.
    for (int n = 257; n < 257 + built.innerCount; ++n) {
      ASSERT_EQ(built.zero[n], reference.zero[n]) << round << " node " << n;
      ASSERT_EQ(built.one[n], reference.one[n]) << round << " node " << n;
    }
  }
}

// ---- round trips ----------------------------------------------------------------

Bytes Sample(int kind, size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(size);
  switch (kind) {
    case 0:  // random
      for (auto& v : b) v = static_cast<uint8_t>(rng());
      break;
    case 1:  // runs of every length, up to past 256 and 257
      for (size_t i = 0; i < size;) {
        // About a quarter of the runs may reach 600 bytes, past what one count can hold; the rest
        // stay at five or fewer.
        size_t run = 1 + rng() % (rng() % 4 == 0 ? 600 : 5);
        uint8_t v = static_cast<uint8_t>(rng() % 3);
        for (size_t k = 0; k < run && i < size; ++k) b[i++] = v;
      }
      break;
    case 2:  // one byte value
      std::fill(b.begin(), b.end(), 0x41);
      break;
    case 3:  // pairs and repeats of the last four bytes
      // The first four bytes are drawn afresh, as there is not yet enough to copy from; after that
      // about two in three are copies.
      for (size_t i = 0; i < size; ++i)
        b[i] = i >= 4 && rng() % 3 ? b[i - 1 - rng() % 4] : static_cast<uint8_t>(rng() % 40);
      break;
    case 4:  // text-like: skewed letters
      // Multiplying two draws favours the low letters: the largest product, 25 * 25, divided by 26
      // is 24, so 'y' is the highest.
      for (auto& v : b) v = static_cast<uint8_t>('a' + (rng() % 26) * (rng() % 26) / 26);
      break;
    default:  // halving frequencies: ".af3" codes longer than one table look-up
      // Each value is about half as frequent as the one before. Setting the top bit keeps the
      // argument from being 0, for which the count is undefined, and caps the value at 31.
      for (auto& v : b) v = static_cast<uint8_t>(__builtin_ctz(rng() | 0x80000000u));
      break;
  }
  return b;
}

TEST(PackedCodec, RoundTripsOfManySizesAndKinds) {
  // The sizes lie around the limits of the formats: a run of 256, the 10000-byte input chunk and
  // the 60000 bytes one block may decode to.
  const size_t sizes[] = {0, 1, 2, 3, 256, 257, 258, 259, 9999, 10000, 10001, 59999, 60000, 60001, 120001, 150000};
  for (int32_t encoding : {kPackedRun, kPackedRepeat, kPackedHuffman}) {
    for (int kind = 0; kind < 6; ++kind) {
      for (size_t size : sizes) {
        Bytes plain = Sample(kind, size, static_cast<uint32_t>(size * 7 + kind));
        Bytes packed;
        ASSERT_EQ(EncodePacked(plain, encoding, &packed), 1);
        int ok = 0;
        Bytes back = Decode(encoding, packed, &ok);
        ASSERT_EQ(ok, 1) << "encoding " << encoding << " kind " << kind << " size " << size;
        ASSERT_EQ(back, plain) << "encoding " << encoding << " kind " << kind << " size " << size;
      }
    }
  }
}

TEST(PackedHuffman, EncoderKeepsBlocksWithinTheInputBuffer) {
  for (int kind : {0, 2, 4, 5}) {
    Bytes plain = Sample(kind, 250000, 11);
    Bytes packed;
    ASSERT_EQ(EncodeHuffman(plain.data(), plain.size(), &packed), 1);
    size_t decoded = 0;
    // Walks the records by their stored lengths. As no block decodes to more than 60000 bytes,
    // 250000 bytes need at least five, so the joins between blocks are covered too.
    for (size_t at = 0; at < packed.size();) {
      ASSERT_LE(at + 2, packed.size());
      size_t length = (size_t{packed[at]} << 8) | packed[at + 1];
      EXPECT_GT(length, 512u);
      EXPECT_LE(length, 60000u) << "kind " << kind;
      Bytes out(60000);
      int32_t n = DecodeHuffmanBlock(out.data(), 60000, packed.data() + at + 2, static_cast<int32_t>(length));
      ASSERT_GT(n, 0);
      decoded += static_cast<size_t>(n);
      at += 2 + length;
    }
    // The sizes of all blocks must add up to the input, which shows that no byte is lost or
    // doubled where one block ends and the next begins.
    EXPECT_EQ(decoded, plain.size());
  }
}

TEST(PackedCodec, EncodersCompressWhatRepeats) {
  // Long runs of just three byte values suit all three encodings: the weighted code gains from the
  // few values even though it does not look at runs.
  Bytes plain = Sample(1, 200000, 5);
  for (int32_t encoding : {kPackedRun, kPackedRepeat, kPackedHuffman}) {
    Bytes packed;
    ASSERT_EQ(EncodePacked(plain, encoding, &packed), 1);
    EXPECT_LT(packed.size(), plain.size() / 2) << encoding;
  }
}

// A decode stops where its limit is reached rather than filling the disk: the
// limit itself still decodes, one byte less fails with nothing past it
// written (".af2" says its size in its header and writes nothing at all).
TEST(PackedCodec, DecodeStopsAtItsSizeLimit) {
  const std::vector<uint8_t> plain(100000, 0x41);
  const std::string dir = std::filesystem::temp_directory_path().string();
  // The process id keeps test processes running at the same time from sharing these files.
  const std::string in = dir + "/vatt-limit-" + std::to_string(::getpid()) + ".in";
  const std::string out = dir + "/vatt-limit-" + std::to_string(::getpid()) + ".out";
  for (int32_t encoding : {kPackedRun, kPackedRepeat, kPackedHuffman}) {
    SCOPED_TRACE(encoding);
    std::vector<uint8_t> packed;
    ASSERT_EQ(EncodePacked(plain, encoding, &packed), 1);
    // The stream is a temporary, closed at the end of this statement, so the packed bytes are on
    // disk before the decoder opens the file.
    std::ofstream(in, std::ios::binary)
        .write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packed.size()));
    std::string error;
    EXPECT_EQ(DecodePackedFile(in, out, encoding, &error, plain.size()), 1) << error;
    EXPECT_EQ(std::filesystem::file_size(out), plain.size());
    EXPECT_EQ(DecodePackedFile(in, out, encoding, &error, plain.size() - 1), 0);
    EXPECT_NE(error.find("larger than its limit"), std::string::npos) << error;
    // The output path still held the full 100000 bytes from the successful decode, so a smaller
    // size also shows that the failed one started the file anew.
    EXPECT_LT(std::filesystem::file_size(out), plain.size());
    if (encoding == kPackedRepeat) {
      EXPECT_EQ(std::filesystem::file_size(out), 0u);
    }
  }
  std::filesystem::remove(in);
  std::filesystem::remove(out);
}

TEST(PackedCodec, NamesAndExtensions) {
  struct Case {
    const char* name;
    int32_t encoding;
    const char* plain;
  } cases[] = {
      {"title.bmp.af2", kPackedRepeat, "title.bmp"},
      {"logo.bmp.af", kPackedRun, "logo.bmp"},
      {"ok.wav.af3", kPackedHuffman, "ok.wav"},
      {"STAGE001.MAP.AF", kPackedRun, "STAGE001.MAP"},
      {"x.Af3", kPackedHuffman, "x"},
      {"readme.txt", kPackedNone, "readme.txt"},
      {"a.af4", kPackedNone, "a.af4"},
      {".af", kPackedRun, ""},
      {"af", kPackedNone, "af"},
  };
  // The ending is matched without regard to case and only that ending is cut off:
  // "STAGE001.MAP.AF" keeps ".MAP", and ".af" leaves an empty name.
  for (const Case& c : cases) {
    EXPECT_EQ(PackedEncodingOfName(c.name), c.encoding) << c.name;
    EXPECT_EQ(PlainNameOf(c.name), c.plain) << c.name;
  }
}

}  // namespace
