// Where the picture of each ground and object code lies in the tile set sheet
// (pictureSheet), and each character frame in the character sheet: the stage
// view and the mini-map draw from the same squares.
#pragma once

#include <cstdint>

constexpr int32_t kCellPixels = 32;

// Picture positions in pictureSheet (top-left corner of a 32 x 32 square).
// Codes without a picture of their own get the floor (ground) or object 9's.
void GroundPicture(int32_t code, int32_t* x, int32_t* y);
void ObjectPicture(int32_t code, int32_t* x, int32_t* y);
// The character frame's square in charSheet.
void CharacterPicture(int32_t frame, int32_t* x, int32_t* y);
