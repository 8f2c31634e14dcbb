// The output side shared by the decoders: bytes are collected in a fixed
// buffer and written out each time it is full, the remainder at the end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>

class PackedOutput {
 public:
  // Past `limit` bytes in all nothing more is written and Over() turns true.
  PackedOutput(std::FILE* out, uint8_t* buffer, int32_t capacity, uint64_t limit = UINT64_MAX)
      : out_(out), buffer_(buffer), capacity_(capacity), room_(limit) {}

  void Put(uint8_t value) {
    if (room_ == 0) {
      over_ = true;
      return;
    }
    --room_;
    buffer_[count_++] = value;
    if (count_ == capacity_) Flush();
  }
  // `value` written `times` times.
  void PutRun(uint8_t value, int32_t times) {
    if (static_cast<uint64_t>(times) > room_) {
      over_ = true;
      times = static_cast<int32_t>(room_);
    }
    room_ -= static_cast<uint64_t>(times);
    while (times > 0) {
      int32_t room = capacity_ - count_;
      int32_t now = times < room ? times : room;
      std::memset(buffer_ + count_, value, static_cast<size_t>(now));
      count_ += now;
      times -= now;
      if (count_ == capacity_) Flush();
    }
  }
  void Flush() {
    if (count_ > 0 && std::fwrite(buffer_, 1, static_cast<size_t>(count_), out_) != static_cast<size_t>(count_))
      failed_ = true;
    count_ = 0;
  }
  bool Over() const { return over_; }
  // Flushes the rest and tells whether every write went through.
  bool Finish() {
    Flush();
    if (std::fflush(out_) != 0) failed_ = true;
    return !failed_;
  }

 private:
  std::FILE* out_;
  uint8_t* buffer_;
  int32_t capacity_;
  int32_t count_ = 0;
  uint64_t room_;
  bool failed_ = false;
  bool over_ = false;
};
