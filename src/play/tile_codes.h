// What the ground and object codes of a stage mean to the rules: small
// predicates shared by the rules, the play loop and the stage tools.
#pragma once

#include <cstdint>

// Ground codes. A range is named by its first and its last code.
constexpr uint8_t kGroundFloor = 0;
constexpr uint8_t kGroundWall = 1;
constexpr uint8_t kGroundOneWayUp = 3;
constexpr uint8_t kGroundOneWayRight = 4;
constexpr uint8_t kGroundOneWayDown = 5;
constexpr uint8_t kGroundOneWayLeft = 6;
constexpr uint8_t kGroundIce = 7;  // 7..9 animate
constexpr uint8_t kGroundIceLast = 9;
constexpr uint8_t kGroundCrackedIce = 10;  // 10..12 animate
constexpr uint8_t kGroundCrackedIceLast = 12;
constexpr uint8_t kGroundHole = 21;
constexpr uint8_t kGroundPit = 22;  // 22..29 animate
constexpr uint8_t kGroundPitLast = 29;
constexpr uint8_t kGroundGoal = 30;  // 30..37 animate
constexpr uint8_t kGroundGoalLast = 37;
constexpr uint8_t kGroundJumpPad = 39;  // 40..43 animate once and rest at 39
constexpr uint8_t kGroundJumpPadLast = 43;
constexpr uint8_t kGroundConveyorUp = 44;     // 44..51
constexpr uint8_t kGroundConveyorRight = 52;  // 52..59
constexpr uint8_t kGroundConveyorDown = 60;   // 60..67
constexpr uint8_t kGroundConveyorLeft = 68;   // 68..75
constexpr uint8_t kConveyorFrames = 8;        // codes of one conveyor direction
constexpr uint8_t kGroundConveyorLast = 75;
constexpr uint8_t kGroundBridge = 77;
constexpr uint8_t kGroundBridgeOther = 80;  // the same crumbling bridge
constexpr uint8_t kGroundMagnetWall = 81;
constexpr uint8_t kGroundRubber = 82;
constexpr uint8_t kGroundBarrier = 83;
constexpr uint8_t kGroundFilledBase = 89;  // 89 + object code: a filled hole
constexpr uint8_t kGroundFilledHole = 90;
constexpr uint8_t kGroundFilledHoleLast = 99;
constexpr uint8_t kGroundSunkMagnet = 97;
constexpr uint8_t kGroundPitFillOffset = 10;  // a filled pit is 10 above a filled hole
constexpr uint8_t kGroundFilledPit = 100;
constexpr uint8_t kGroundFilledPitLast = 109;
constexpr uint8_t kGroundSpoiledPit = 109;
constexpr int32_t kMaxGroundCode = 109;

// Object codes.
constexpr uint8_t kObjectNone = 0;
constexpr uint8_t kObjectBlock = 1;
constexpr uint8_t kObjectBlockOnGoal = 2;  // picture of a covering block on a goal or pit
constexpr uint8_t kObjectArrowUp = 3;
constexpr uint8_t kObjectArrowRight = 4;
constexpr uint8_t kObjectArrowDown = 5;
constexpr uint8_t kObjectArrowLeft = 6;
constexpr uint8_t kObjectBomb = 7;
constexpr uint8_t kObjectBombOnGoal = 8;  // picture of a bomb block on a goal or pit
constexpr uint8_t kObjectHeavy = 10;
constexpr uint8_t kObjectMagnet = 11;
constexpr int32_t kMaxObjectCode = 11;

inline bool IsIce(int32_t g) { return g >= kGroundIce && g <= kGroundIceLast; }
inline bool IsCrackedIce(int32_t g) { return g >= kGroundCrackedIce && g <= kGroundCrackedIceLast; }
inline bool IsAnyIce(int32_t g) { return g >= kGroundIce && g <= kGroundCrackedIceLast; }
inline bool IsHoleOrPit(int32_t g) { return g >= kGroundHole && g <= kGroundPitLast; }
inline bool IsPit(int32_t g) { return g >= kGroundPit && g <= kGroundPitLast; }
inline bool IsGoalOrPit(int32_t g) { return g >= kGroundPit && g <= kGroundGoalLast; }
inline bool IsJumpPad(int32_t g) { return g >= kGroundJumpPad && g <= kGroundJumpPadLast; }
inline bool IsConveyor(int32_t g) { return g >= kGroundConveyorUp && g <= kGroundConveyorLast; }
inline bool IsBridge(int32_t g) { return g == kGroundBridge || g == kGroundBridgeOther; }
inline bool IsFilledHole(int32_t g) { return g >= kGroundFilledHole && g <= kGroundFilledHoleLast; }
inline bool IsFilledPit(int32_t g) { return g >= kGroundFilledPit && g <= kGroundFilledPitLast; }
// Walls of every kind stop pushed and sliding blocks; the barrier stops only
// blocks.
inline bool StopsBlocks(int32_t g) {
  return g == kGroundWall || g == kGroundMagnetWall || g == kGroundRubber || g == kGroundBarrier;
}
inline bool IsArrowBlock(int32_t o) { return o >= kObjectArrowUp && o <= kObjectArrowLeft; }
// The objects that count as covering a goal or pit for the clear test.
inline bool IsCovering(int32_t o) {
  return o == kObjectBlock || (o >= kObjectArrowUp && o <= kObjectBomb) || o == kObjectMagnet;
}

// Direction of a conveyor ground (44..75); (0, 0) for any other code.
inline void ConveyorDirection(int32_t g, int32_t* dx, int32_t* dy) {
  *dx = 0;
  *dy = 0;
  if (g >= kGroundConveyorUp && g < kGroundConveyorUp + kConveyorFrames)
    *dy = -1;
  else if (g >= kGroundConveyorRight && g < kGroundConveyorRight + kConveyorFrames)
    *dx = 1;
  else if (g >= kGroundConveyorDown && g < kGroundConveyorDown + kConveyorFrames)
    *dy = 1;
  else if (g >= kGroundConveyorLeft && g < kGroundConveyorLeft + kConveyorFrames)
    *dx = -1;
}

// Direction of an arrow block (3..6); (0, 0) for any other code.
inline void ArrowDirection(int32_t o, int32_t* dx, int32_t* dy) {
  *dx = 0;
  *dy = 0;
  if (o == kObjectArrowUp)
    *dy = -1;
  else if (o == kObjectArrowRight)
    *dx = 1;
  else if (o == kObjectArrowDown)
    *dy = 1;
  else if (o == kObjectArrowLeft)
    *dx = -1;
}
