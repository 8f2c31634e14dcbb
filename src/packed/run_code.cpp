// ".af": a byte equal to the pending byte before it announces a run; the next
// byte is a count and the run is the pending byte written count + 1 times.
#include <cstring>

#include "packed/packed_codec.h"
#include "packed/packed_output.h"

namespace {

// The packed stream, read in chunks of 10000 bytes treated as one stream.
// More chunks are read only while the last read filled a whole chunk.
class ChunkReader {
 public:
  ChunkReader(std::FILE* in, uint8_t* chunk) : in_(in), chunk_(chunk) {}
  bool Next(uint8_t* value) {
    if (index_ == have_) {
      if (!lastFull_) return false;
      have_ = std::fread(chunk_, 1, kPackedChunkSize, in_);
      lastFull_ = have_ == static_cast<size_t>(kPackedChunkSize);
      index_ = 0;
      if (have_ == 0) return false;
    }
    *value = chunk_[index_++];
    return true;
  }

 private:
  std::FILE* in_;
  uint8_t* chunk_;
  size_t have_ = 0;
  size_t index_ = 0;
  bool lastFull_ = true;
};

}  // namespace

int DecodeRunStream(std::FILE* in, std::FILE* out, DecoderBuffers* buffers) {
  buffers->error = nullptr;
  buffers->overLimit = false;
  ChunkReader reader(in, buffers->chunk[0]);
  PackedOutput output(out, buffers->output, kPackedChunkSize, buffers->outputLimit);
  uint8_t pending = 0;
  // An empty file has no first byte and gives an empty plain file.
  if (reader.Next(&pending)) {
    while (!output.Over()) {
      uint8_t c = 0;
      if (!reader.Next(&c)) break;
      if (c != pending) {
        output.Put(pending);
        pending = c;
        continue;
      }
      uint8_t count = 0;
      if (!reader.Next(&count)) break;
      output.PutRun(pending, count + 1);
      // The byte after the count becomes the pending byte uncompared. When
      // the stream ends here the run's byte stays pending and is written once
      // more below.
      if (!reader.Next(&pending)) break;
    }
    output.Put(pending);
  }
  if (output.Over()) {
    output.Finish();
    buffers->overLimit = true;
    buffers->error = kOverLimitError;
    return 0;
  }
  if (!output.Finish()) {
    buffers->error = "cannot write the plain file";
    return 0;
  }
  return 1;
}

int EncodeRun(const uint8_t* plain, size_t size, std::vector<uint8_t>* packed) {
  packed->clear();
  if (size == 0) return 1;
  packed->reserve(size + size / 8 + 16);
  // `pending` is the position of the byte the decoder holds pending; it has
  // been emitted but not yet counted as written.
  size_t pending = 0;
  packed->push_back(plain[0]);
  while (true) {
    uint8_t p = plain[pending];
    size_t run = 1;
    while (pending + run < size && plain[pending + run] == p && run < 258) ++run;
    if (run == 1) {
      if (pending + 1 == size) return 1;  // written once at the end
      packed->push_back(plain[pending + 1]);
      ++pending;
      continue;
    }
    if (pending + run == size && run <= 257) {
      // The run reaches the end: the decoder writes the pending byte once
      // more after the count, so count one fewer.
      packed->push_back(p);
      packed->push_back(static_cast<uint8_t>(run - 2));
      return 1;
    }
    if (run > 256) run = 256;
    packed->push_back(p);
    packed->push_back(static_cast<uint8_t>(run - 1));
    // The byte after the run becomes the pending byte uncompared, whatever it
    // is (it may continue the same run).
    pending += run;
    packed->push_back(plain[pending]);
  }
}
