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
