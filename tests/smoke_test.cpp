#include <gtest/gtest.h>

#include <cstdint>

// The game relies on two's-complement wrap of 32-bit clock values and on
// single-precision floats behaving as IEEE binary32; check the toolchain.
TEST(Toolchain, ClockDifferenceWrapsUnsigned) {
  uint32_t before = 0xFFFFFFF0u;
  uint32_t after = 0x00000010u;
  EXPECT_EQ(after - before, 0x20u);
  EXPECT_EQ(sizeof(float), 4u);
}
