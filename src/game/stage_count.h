// How many stages a data folder holds, so that the last stage of the game
// follows the data set instead of a fixed number.
#pragma once

#include <cstdint>
#include <string>

// The number of stages 1, 2, 3, ... that the data folder `dataDir` holds
// without a gap, each as an entry of the archive pair `archiveBase` (names
// compared without regard to case) or as a loose file; 0 when it holds no
// stage 1.
int32_t CountDataSetStages(const std::string& dataDir, const std::string& archiveBase);
// The same for any numbered data files: how many of nameOf(first),
// nameOf(first + 1), ... the folder holds without a gap (fewer than 1000).
int32_t CountDataFiles(const std::string& dataDir, const std::string& archiveBase, std::string (*nameOf)(int32_t),
                       int32_t first);
// The tile sets part00, part01, ... and the tunes s00001, s00002, ... of a
// data folder, for the stage editor's choices.
int32_t CountDataSetTileSets(const std::string& dataDir, const std::string& archiveBase);
// The tile sets from part00 on that have a picture in the colour-safe palette.
int32_t CountDataSetPaletteTileSets(const std::string& dataDir, const std::string& archiveBase);
int32_t CountDataSetTunes(const std::string& dataDir, const std::string& archiveBase);
