// ".af3": blocks of semi-static Huffman code. Each block carries the 256 byte
// weights it was coded with; the decoder rebuilds the same tree from them and
// reads codes until the end symbol.
#include <algorithm>
#include <cstring>

#include "packed/packed_codec.h"
#include "packed/packed_output.h"

namespace {

constexpr int32_t kEndSymbol = 256;
constexpr int32_t kFirstInner = 257;
// Codes of up to kTableBits bits are decoded by one look-up; longer ones go
// on bit by bit from the inner node the look-up reached.
constexpr int32_t kTableBits = 11;

// Heap keys: the least weight first, and among equal weights the higher node
// number first. Weights stay below 65536, node numbers below 1024.
inline uint32_t HeapKey(uint32_t weight, int32_t node) { return (weight << 10) | static_cast<uint32_t>(1023 - node); }
inline int32_t KeyNode(uint32_t key) { return 1023 - static_cast<int32_t>(key & 1023); }
inline uint32_t KeyWeight(uint32_t key) { return key >> 10; }
inline bool HeapAfter(uint32_t a, uint32_t b) { return a > b; }  // min-heap through std::*_heap

struct TableEntry {
  uint16_t node;  // a leaf (0-256), or the inner node reached after kTableBits bits
  uint16_t bits;  // bits the leaf's code takes; 0 for an inner node
};

// Fills the look-up table below `node`, reached by `code` of `depth` bits.
// Returns 0 when a child is not below its parent (a malformed tree).
int FillTable(const HuffmanTree& tree, int32_t node, uint32_t code, int32_t depth, TableEntry* table) {
  if (node <= kEndSymbol) {
    uint32_t first = code << (kTableBits - depth);
    uint32_t count = 1u << (kTableBits - depth);
    for (uint32_t i = 0; i < count; ++i) table[first + i] = {static_cast<uint16_t>(node), static_cast<uint16_t>(depth)};
    return 1;
  }
  if (depth == kTableBits) {
    table[code] = {static_cast<uint16_t>(node), 0};
    return 1;
  }
  int32_t zero = tree.zero[node], one = tree.one[node];
  if (zero >= node || one >= node) return 0;
  return FillTable(tree, zero, code << 1, depth + 1, table) && FillTable(tree, one, (code << 1) | 1, depth + 1, table);
}

}  // namespace

int BuildHuffmanTree(const uint8_t* weightBytes, HuffmanTree* tree) {
  uint32_t heap[kEndSymbol + 1];
  int32_t size = 0;
  uint32_t sum = 1;  // the end symbol
  for (int32_t b = 0; b < 256; ++b) {
    uint32_t w = (uint32_t{weightBytes[2 * b]} << 8) | weightBytes[2 * b + 1];
    sum += w;
    if (w > 0) heap[size++] = HeapKey(w, b);
  }
  // Weights that add up to 65536 or more would leave the tree incomplete.
  if (sum >= 65536) return 0;
  heap[size++] = HeapKey(1, kEndSymbol);
  std::make_heap(heap, heap + size, HeapAfter);
  int32_t next = kFirstInner;
  for (;;) {
    std::pop_heap(heap, heap + size, HeapAfter);
    uint32_t s1 = heap[--size];
    if (size == 0) {
      tree->root = KeyNode(s1);
      break;
    }
    std::pop_heap(heap, heap + size, HeapAfter);
    uint32_t s2 = heap[--size];
    tree->zero[next] = KeyNode(s1);
    tree->one[next] = KeyNode(s2);
    heap[size++] = HeapKey(KeyWeight(s1) + KeyWeight(s2), next);
    std::push_heap(heap, heap + size, HeapAfter);
    ++next;
  }
  tree->innerCount = next - kFirstInner;
  return 1;
}

int32_t DecodeHuffmanBlock(uint8_t* output, int32_t capacity, const uint8_t* block, int32_t length) {
  if (length <= kHuffmanWeightBytes || length > kHuffmanMaxBlockLength) return -1;
  HuffmanTree tree;
  if (!BuildHuffmanTree(block, &tree)) return -1;
  // All weights 0: the tree is the end symbol alone, the block is empty.
  if (tree.root == kEndSymbol) return 0;
  TableEntry table[1u << kTableBits];
  if (!FillTable(tree, tree.root, 0, 0, table)) return -1;

  // Bits are taken from the top of `bits`. Past the end of the block it is
  // filled with zero bytes, counted in `pad`: once a code has used any of
  // them (fewer bits held than were padded), the bits ran out before the end
  // symbol and the block is malformed.
  const uint8_t* p = block + kHuffmanWeightBytes;
  const uint8_t* const end = block + length;
  uint64_t bits = 0;
  int32_t held = 0;
  int32_t pad = 0;
  int32_t count = 0;
  auto nextByte = [&]() -> uint64_t {
    if (p < end) return *p++;
    pad += 8;
    return 0;
  };
  // A code longer than the table: bit by bit on from the inner node reached.
  auto walk = [&](int32_t node) {
    while (node > kEndSymbol) {
      if (held == 0) {
        bits = nextByte() << 56;
        held = 8;
      }
      int32_t child = (bits >> 63) ? tree.one[node] : tree.zero[node];
      bits <<= 1;
      --held;
      if (child >= node) return -1;
      node = child;
      if (held < pad) return -1;
    }
    return node;
  };

  // While eight real bytes remain: refill without checks, then up to four
  // table codes from the 56 bits or more now held.
  while (end - p >= 8) {
    uint64_t word = 0;
    for (int32_t i = 0; i < 8; ++i) word = (word << 8) | p[i];
    // The part of a byte that does not fit is or-ed in again, to the same
    // place, by the next refill.
    bits |= word >> held;
    p += (63 - held) >> 3;
    held |= 56;
    for (int32_t k = 0; k < 4; ++k) {
      TableEntry e = table[bits >> (64 - kTableBits)];
      int32_t node = e.node;
      if (e.bits == 0) {
        bits <<= kTableBits;
        held -= kTableBits;
        node = walk(node);
        if (node < 0 || held < pad) return -1;
        k = 4;  // refill before the next code
      } else {
        bits <<= e.bits;
        held -= e.bits;
      }
      if (node == kEndSymbol) return count;
      if (count >= capacity) return -1;
      output[count++] = static_cast<uint8_t>(node);
    }
  }
  // The last bytes, with the checks.
  for (;;) {
    while (held <= 56) {
      bits |= nextByte() << (56 - held);
      held += 8;
    }
    TableEntry e = table[bits >> (64 - kTableBits)];
    int32_t node = e.node;
    if (e.bits == 0) {
      bits <<= kTableBits;
      held -= kTableBits;
      node = walk(node);
      if (node < 0) return -1;
    } else {
      bits <<= e.bits;
      held -= e.bits;
    }
    if (held < pad) return -1;
    if (node == kEndSymbol) return count;
    if (count >= capacity) return -1;
    output[count++] = static_cast<uint8_t>(node);
  }
}

int DecodeHuffmanStream(std::FILE* in, std::FILE* out, DecoderBuffers* buffers) {
  buffers->error = nullptr;
  buffers->overLimit = false;
  uint64_t room = buffers->outputLimit;
  for (;;) {
    uint8_t head[2];
    size_t got = std::fread(head, 1, 2, in);
    if (got == 0) break;  // the end of the file ends the last block
    if (got == 1) {
      buffers->error = "truncated .af3 block length";
      return 0;
    }
    int32_t length = (int32_t{head[0]} << 8) | head[1];
    if (length > kHuffmanMaxBlockLength) {
      buffers->error = "malformed .af3 block (stored length too large)";
      return 0;
    }
    size_t have = length > 0 ? std::fread(buffers->input, 1, static_cast<size_t>(length), in) : 0;
    if (have == 0) {
      buffers->error = "truncated .af3 file (a block length with no block data)";
      return 0;
    }
    int32_t n = DecodeHuffmanBlock(buffers->output, kHuffmanBlockCapacity, buffers->input, static_cast<int32_t>(have));
    if (n < 0) {
      buffers->error = "malformed .af3 block";
      return 0;
    }
    if (static_cast<uint64_t>(n) > room) {
      buffers->overLimit = true;
      buffers->error = kOverLimitError;
      return 0;
    }
    room -= static_cast<uint64_t>(n);
    if (n > 0 && std::fwrite(buffers->output, 1, static_cast<size_t>(n), out) != static_cast<size_t>(n)) {
      buffers->error = "cannot write the plain file";
      return 0;
    }
  }
  if (std::fflush(out) != 0) {
    buffers->error = "cannot write the plain file";
    return 0;
  }
  return 1;
}

namespace {

struct BlockCode {
  uint32_t code[257];
  int32_t length[257];
};

void AssignCodes(const HuffmanTree& tree, int32_t node, uint32_t code, int32_t depth, BlockCode* out) {
  if (node <= kEndSymbol) {
    out->code[node] = code;
    out->length[node] = depth;
    return;
  }
  AssignCodes(tree, tree.zero[node], code << 1, depth + 1, out);
  AssignCodes(tree, tree.one[node], (code << 1) | 1, depth + 1, out);
}

// The weights and code of `size` bytes at `plain`; returns the stored block
// length L (512 weight bytes and the code bits with the end symbol).
uint64_t PlanBlock(const uint8_t* plain, size_t size, uint8_t* weights, BlockCode* code) {
  uint32_t counts[256] = {};
  for (size_t i = 0; i < size; ++i) ++counts[plain[i]];
  for (int32_t b = 0; b < 256; ++b) {
    weights[2 * b] = static_cast<uint8_t>(counts[b] >> 8);
    weights[2 * b + 1] = static_cast<uint8_t>(counts[b]);
  }
  HuffmanTree tree;
  BuildHuffmanTree(weights, &tree);  // counts of at most 60000 bytes always fit
  std::memset(code->length, 0, sizeof code->length);
  AssignCodes(tree, tree.root, 0, 0, code);
  uint64_t totalBits = static_cast<uint64_t>(code->length[kEndSymbol]);
  for (int32_t b = 0; b < 256; ++b)
    totalBits += static_cast<uint64_t>(counts[b]) * static_cast<uint64_t>(code->length[b]);
  return kHuffmanWeightBytes + (totalBits + 7) / 8;
}

}  // namespace

int EncodeHuffman(const uint8_t* plain, size_t size, std::vector<uint8_t>* packed) {
  packed->clear();
  packed->reserve(size + size / 64 + 1024);
  uint8_t weights[kHuffmanWeightBytes];
  BlockCode code;
  size_t at = 0;
  while (at < size) {
    size_t take = std::min(size - at, static_cast<size_t>(kHuffmanBlockCapacity));
    uint64_t length = PlanBlock(plain + at, take, weights, &code);
    // Keep the stored length within the block input buffer: shrink a block
    // of poorly compressible bytes until it fits.
    while (length > static_cast<uint64_t>(kHuffmanEncodeMaxLength)) {
      uint64_t over = length - kHuffmanEncodeMaxLength;
      size_t cut = static_cast<size_t>(over + over / 16 + 8);
      take = take > cut ? take - cut : 1;
      length = PlanBlock(plain + at, take, weights, &code);
    }
    packed->push_back(static_cast<uint8_t>(length >> 8));
    packed->push_back(static_cast<uint8_t>(length));
    packed->insert(packed->end(), weights, weights + kHuffmanWeightBytes);
    uint64_t acc = 0;
    int32_t accBits = 0;
    auto emit = [&](int32_t symbol) {
      acc = (acc << code.length[symbol]) | code.code[symbol];
      accBits += code.length[symbol];
      while (accBits >= 8) {
        accBits -= 8;
        packed->push_back(static_cast<uint8_t>(acc >> accBits));
      }
    };
    for (size_t i = 0; i < take; ++i) emit(plain[at + i]);
    emit(kEndSymbol);
    if (accBits > 0) packed->push_back(static_cast<uint8_t>(acc << (8 - accBits)));
    at += take;
  }
  return 1;
}
