// The three packed encodings of the data files: ".af" (run-length code),
// ".af2" (repeat codes in three streams) and ".af3" (blocks of semi-static
// Huffman code). The decoders stream through fixed buffers; the encoders are
// what the data build uses to make the packed files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

enum PackedEncoding : int32_t {
  kPackedNone = 0,     // a plain file
  kPackedRun = 1,      // ".af"
  kPackedRepeat = 2,   // ".af2"
  kPackedHuffman = 3,  // ".af3"
};

constexpr int32_t kPackedChunkSize = 10000;       // ".af" / ".af2" input chunks and output pieces
constexpr int32_t kHuffmanBlockCapacity = 60000;  // bytes one ".af3" block decodes to, at most
constexpr int32_t kHuffmanWeightBytes = 512;      // 256 big-endian 16-bit weights at a block's head
// The largest stored block length the decoder accepts (a full block input
// buffer behind its weights). The encoder keeps every block at 60000 or less.
constexpr int32_t kHuffmanMaxBlockLength = kHuffmanBlockCapacity + 514;
constexpr int32_t kHuffmanEncodeMaxLength = kHuffmanBlockCapacity;

// The encoding a data file name announces by its last extension, letters
// compared without regard to case.
int32_t PackedEncodingOfName(const std::string& name);
// The extension of an encoding (".af", ".af2", ".af3"; "" for kPackedNone).
const char* PackedExtension(int32_t encoding);
// The plain file's name: the packed name less its packed extension (the name
// itself when it has none).
std::string PlainNameOf(const std::string& name);

// ---- decoding ---------------------------------------------------------------
// The fixed buffers of one decoder: a block input and output area for ".af3",
// and the chunk buffers of the ".af2" streams (".af" uses the first chunk and
// the output area). Big enough that they belong on the heap.
constexpr uint64_t kNoOutputLimit = UINT64_MAX;
inline constexpr char kOverLimitError[] = "the plain file would be larger than its limit";
struct DecoderBuffers {
  uint8_t input[kHuffmanMaxBlockLength];
  uint8_t output[kHuffmanBlockCapacity];
  uint8_t chunk[3][kPackedChunkSize];
  const char* error = nullptr;  // why the last decode failed (a fixed text)
  // The most the plain file may hold: a decode that would go past it stops
  // there and fails with overLimit set, so a tiny packed file cannot fill the
  // disk.
  uint64_t outputLimit = kNoOutputLimit;
  bool overLimit = false;
};

// Decode the whole of `in` (read from its current position) into `out`.
// Return 1 on success; 0 when the packed data is malformed or truncated, or a
// write fails. Nothing grows with the size of the input.
int DecodeRunStream(std::FILE* in, std::FILE* out, DecoderBuffers* buffers);
int DecodeRepeatStream(std::FILE* in, std::FILE* out, DecoderBuffers* buffers);
int DecodeHuffmanStream(std::FILE* in, std::FILE* out, DecoderBuffers* buffers);
int DecodeStream(int32_t encoding, std::FILE* in, std::FILE* out, DecoderBuffers* buffers);

// One ".af3" block: `block` holds the 512 weight bytes and the code bits
// (`length` bytes in all). Returns the number of bytes written to `output`
// (at most `capacity`), or -1 when the block is malformed.
int32_t DecodeHuffmanBlock(uint8_t* output, int32_t capacity, const uint8_t* block, int32_t length);

// The code tree of one ".af3" block, built from its weights: nodes 0-255 are
// the byte values, 256 the end of the block, 257 up the inner nodes in the
// order of their making. Equal weights go to the higher node number first, so
// the higher number becomes the 0-bit child.
struct HuffmanTree {
  int32_t root = -1;
  int32_t innerCount = 0;  // inner nodes 257 .. 257 + innerCount - 1
  int32_t zero[513] = {};  // the 0-bit child of an inner node
  int32_t one[513] = {};   // the 1-bit child of an inner node
};
// Builds the tree from the 512 big-endian weight bytes of a block. Returns 1,
// or 0 when the weights add up, with the end symbol's 1, to 65536 or more.
int BuildHuffmanTree(const uint8_t* weightBytes, HuffmanTree* tree);

// Whole-file and in-memory forms (tools and tests). Return 1 or 0 as above;
// `error`, when given, receives a one-line reason on failure.
// `maxSize` caps the plain file's size as DecoderBuffers::outputLimit does.
int DecodePackedFile(const std::string& inPath, const std::string& outPath, int32_t encoding,
                     std::string* error = nullptr, uint64_t maxSize = kNoOutputLimit);
int DecodePacked(const std::vector<uint8_t>& packed, int32_t encoding, std::vector<uint8_t>* plain);

// ---- encoding ---------------------------------------------------------------
// Encode `plain` so that the decoder above gives back exactly `plain`. Return 1
// on success, 0 when the input cannot be encoded (".af2" holds at most
// 2^32 - 1 bytes).
int EncodeRun(const uint8_t* plain, size_t size, std::vector<uint8_t>* packed);
int EncodeRepeat(const uint8_t* plain, size_t size, std::vector<uint8_t>* packed);
int EncodeHuffman(const uint8_t* plain, size_t size, std::vector<uint8_t>* packed);
int EncodePacked(const std::vector<uint8_t>& plain, int32_t encoding, std::vector<uint8_t>* packed);
// Reads the file `inPath`, writes its packed form to `outPath`. Returns 1 on
// success, 0 on failure with a one-line reason in `error` when given.
int EncodePackedFile(const std::string& inPath, const std::string& outPath, int32_t encoding,
                     std::string* error = nullptr);
