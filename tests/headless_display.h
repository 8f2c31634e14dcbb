// The set-up of the tests that draw whole screens: the platform without a
// window on the virtual clock, the harness at rest, the display's surfaces
// and the game's font (fontOpen_ tells whether it is installed). A fixture
// derives from it and calls its SetUp and TearDown around its own.
#pragma once

#include <gtest/gtest.h>

#include "display/display_device.h"
#include "display/text_renderer.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"

class HeadlessDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    PlatformOptions options;
    options.headless = true;
    options.virtualClock = true;
    ASSERT_EQ(PlatformInit(options), 1);
    HarnessInit(HarnessOptions{});
    gDisplayDevice.Init();
    fontOpen_ = OpenGameFont() == 1;
  }
  void TearDown() override {
    if (fontOpen_) CloseGameFont();
    fontOpen_ = false;
    gDisplayDevice.Release();
    HarnessInit(HarnessOptions{});
    PlatformQuit();
    ClockSetVirtual(false);
  }

  bool fontOpen_ = false;
};
