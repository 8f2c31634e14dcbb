#include <gtest/gtest.h>

#include "../headless_display.h"
#include "../test_game.h"
#include "display/display_device.h"
#include "game/event_loop.h"
#include "game/game.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "play/stage.h"

namespace {
Game& game = TestGame();
}  // namespace

// A loss of the display while a loop presents frames: the next Present waits,
// restores, refills every backed-up surface and asks for a full redraw.
using DisplayLoss = HeadlessDisplay;

TEST_F(DisplayLoss, PresentRecoversAndRefillsFromBackups) {
  gDisplayDevice.talkSheet.Fill(0x1234);
  gDisplayDevice.SaveBackup(5);
  gDisplayDevice.viewSurface.Fill(0x0F0F);
  gDisplayDevice.SaveBackup(1);
  gDisplayDevice.talkSheet.Fill(0);  // what a lost surface might hold
  gDisplayDevice.viewSurface.Fill(0);
  game.stage.drawnGround[100] = 3;
  game.redrawPending = 0;
  game.playState = 0;

  const int64_t before = HarnessFrameCount();
  PlatformForceDisplayLoss();
  game.events.Present();

  EXPECT_FALSE(PlatformDisplayLost());
  EXPECT_EQ(gDisplayDevice.talkSheet.PixelAt(10, 10), 0x1234);
  EXPECT_EQ(gDisplayDevice.viewSurface.PixelAt(639, 479), 0x0F0F);
  EXPECT_EQ(gDisplayDevice.backBuffer.PixelAt(5, 5), 0);  // backup 0 is never copied back
  EXPECT_EQ(game.stage.drawnGround[100], 255);
  EXPECT_EQ(game.stage.drawnObjects[4095], 255);
  EXPECT_EQ(game.redrawPending, 1);
  EXPECT_GE(HarnessFrameCount() - before, 3);  // two black flips and the frame itself
}
