// What the command line chose: folders and files the game uses.
#pragma once

#include <string>

struct AppOptions {
  std::string dataDir;     // the data folder (the current folder while the game runs)
  std::string configPath;  // the settings file
};

// Ends the process: trace line, harness statistics, platform down, exit code.
[[noreturn]] void EndProcess(int code);
