// What the ground and object codes of a stage mean to the rules: small
// predicates shared by the rules, the play loop and the stage tools.
#pragma once

#include <cstdint>

// Ground codes.
constexpr uint8_t kGroundFloor = 0;
constexpr uint8_t kGroundWall = 1;
constexpr uint8_t kGroundOneWayUp = 3;     // 4 right, 5 down, 6 left
constexpr uint8_t kGroundIce = 7;          // 7..9 animate
constexpr uint8_t kGroundCrackedIce = 10;  // 10..12 animate
constexpr uint8_t kGroundHole = 21;
constexpr uint8_t kGroundPit = 22;            // 22..29 animate
constexpr uint8_t kGroundGoal = 30;           // 30..37 animate
constexpr uint8_t kGroundJumpPad = 39;        // 40..43 animate once and rest at 39
constexpr uint8_t kGroundConveyorUp = 44;     // 44..51
constexpr uint8_t kGroundConveyorRight = 52;  // 52..59
constexpr uint8_t kGroundConveyorDown = 60;   // 60..67
constexpr uint8_t kGroundConveyorLeft = 68;   // 68..75
constexpr uint8_t kGroundBridge = 77;         // and 80
constexpr uint8_t kGroundMagnetWall = 81;
constexpr uint8_t kGroundRubber = 82;
constexpr uint8_t kGroundBarrier = 83;
constexpr uint8_t kGroundFilledBase = 89;  // 89 + object code
constexpr uint8_t kGroundSunkMagnet = 97;
constexpr uint8_t kGroundSpoiledPit = 109;
constexpr int32_t kMaxGroundCode = 109;

// Object codes.
constexpr uint8_t kObjectNone = 0;
constexpr uint8_t kObjectBlock = 1;
constexpr uint8_t kObjectArrowUp = 3;  // 4 right, 5 down, 6 left
constexpr uint8_t kObjectBomb = 7;
constexpr uint8_t kObjectHeavy = 10;
constexpr uint8_t kObjectMagnet = 11;
constexpr int32_t kMaxObjectCode = 11;

inline bool IsIce(int32_t g) { return g >= 7 && g <= 9; }
inline bool IsCrackedIce(int32_t g) { return g >= 10 && g <= 12; }
inline bool IsHoleOrPit(int32_t g) { return g >= 21 && g <= 29; }
inline bool IsPit(int32_t g) { return g >= 22 && g <= 29; }
inline bool IsGoalOrPit(int32_t g) { return g >= 22 && g <= 37; }
inline bool IsJumpPad(int32_t g) { return g >= 39 && g <= 43; }
inline bool IsConveyor(int32_t g) { return g >= 44 && g <= 75; }
inline bool IsArrowBlock(int32_t o) { return o >= 3 && o <= 6; }
// The objects that count as covering a goal or pit for the clear test.
inline bool IsCovering(int32_t o) { return o == 1 || (o >= 3 && o <= 7) || o == 11; }

// Direction of a conveyor ground (44..75); (0, 0) for any other code.
inline void ConveyorDirection(int32_t g, int32_t* dx, int32_t* dy) {
  *dx = 0;
  *dy = 0;
  if (g >= 44 && g <= 51)
    *dy = -1;
  else if (g >= 52 && g <= 59)
    *dx = 1;
  else if (g >= 60 && g <= 67)
    *dy = 1;
  else if (g >= 68 && g <= 75)
    *dx = -1;
}

// Direction of an arrow block (3..6); (0, 0) for any other code.
inline void ArrowDirection(int32_t o, int32_t* dx, int32_t* dy) {
  *dx = 0;
  *dy = 0;
  if (o == 3)
    *dy = -1;
  else if (o == 4)
    *dx = 1;
  else if (o == 5)
    *dy = 1;
  else if (o == 6)
    *dx = -1;
}
