// The coverage check of the stage set: which ground and object codes each
// stage file uses, and whether every kind of ground and object appears in at
// least one stage.
#pragma once

#include <string>
#include <vector>

// Prints the report for the plain stage files to standard output; returns 1
// when every kind is covered, 0 (with the missing kinds, or the reason a file
// could not be read, in `error`) otherwise.
int CheckStageCoverage(const std::vector<std::string>& files, std::string& error);
