#include <gtest/gtest.h>

#include <string>

#include "loader/data_file_loader.h"
#include "platform/harness.h"
#include "platform/platform.h"

// The game runs on after a forced exit until it handles the close request; a
// second missing file in that time must not show a second message.
TEST(ForcedExitOnce, SecondExitBeforeTheCloseRequestIsSilent) {
  HarnessOptions options;
  options.trace = true;
  HarnessInit(options);
  ::testing::internal::CaptureStdout();
  ForcedExit("first.bmp.af");
  ForcedExit("second.bmp.af");
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("first.bmp.af"), std::string::npos);
  EXPECT_EQ(out.find("second.bmp.af"), std::string::npos);

  PlatformEvent e;
  int quits = 0;
  while (PlatformPollEvent(&e)) quits += e.type == kEventQuit ? 1 : 0;
  EXPECT_EQ(quits, 1);

  // Once the request is handled, a later run of the same code speaks again.
  ::testing::internal::CaptureStdout();
  ForcedExit("third.bmp.af");
  EXPECT_NE(::testing::internal::GetCapturedStdout().find("third.bmp.af"), std::string::npos);
  while (PlatformPollEvent(&e)) {}
  HarnessInit(HarnessOptions{});
}
