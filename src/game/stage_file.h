// Loading a stage into the stage record with its tile set and music.
#pragma once

#include <cstdint>
#include <string>

#include "stage/sha256.h"

struct Stage;

// The data file names of a stage, its tile set picture and its music.
std::string StageFileName(int32_t stageNumber);
std::string TileSetFileName(int32_t tileSetNumber);
// The tile set's picture in a palette: 0 its own colours ("part%02d"), 1 the
// colours that every kind of colour vision tells apart ("part%02dp1").
std::string TileSetFileName(int32_t tileSetNumber, int32_t palette);
// The stage's tune: its own when musicNumber is set, else the tile set's.
std::string StageMusicName(int32_t tileSetNumber, int32_t musicNumber = 0);

// Reads stage file "stage%03d.map.af" into `stage`, then LoadStageAssets;
// returns the stage's tune for the caller to play ("" when there is none). A
// damaged file ends the game with a message that says so.
std::string LoadStage(Stage& stage, int32_t stageNumber);
// The stage's tile set picture into pictureSheet; returns the tune it plays
// (its own, or its tile set's when the data set lacks the one it names).
std::string LoadStageAssets(const Stage& stage);

// The palette tile set pictures are loaded in (0 or 1), and how many tile
// sets, from 0 on, the data set has a picture of in palette 1: a set without
// one is shown in its own colours.
void SetTileSetPalette(int32_t palette);
void SetPaletteTileSets(int32_t setsInPalette);
int32_t TileSetPalette();
// The tile set's picture in the palette in force into pictureSheet, its key
// colour into pictureSheet and viewSurface.
void LoadTileSetPicture(int32_t tileSetNumber);

// Reads the stage file at `plainPath` (already a plain file) into `stage`.
// Returns 1; 0 when it cannot be opened (record untouched); -1 when it is
// damaged (record untouched, *reason says why).
int ReadStageFile(const std::string& plainPath, Stage& stage, std::string* reason);
// The SHA-256 of the plain file of the stage read last (replays name their
// stage file by it).
const Sha256Digest& LoadedStageHash();
