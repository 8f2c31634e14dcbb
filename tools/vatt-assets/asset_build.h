// The three steps of the data build; each returns 1 on success, 0 with a
// message in `error`.
#pragma once

#include <string>

int BuildPictures(const std::string& assets, const std::string& out, std::string& error);
int BuildEffects(const std::string& assets, const std::string& out, std::string& error);
int BuildMusic(const std::string& assets, const std::string& out, const std::string& wavDir,
               const std::string& soundFont, std::string& error);
