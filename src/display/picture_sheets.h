// The fixed pictures of the game loaded into their sheets: the talk sheet (the
// panel and the menu windows), the full-screen pictures and the character
// sheet. Each picture's top-left pixel becomes the sheet's colour key, and the
// sheet's backup is taken for display restores.
#pragma once

#include <string>

void LoadTalkPicture(const std::string& name);
void LoadPicture(const std::string& name);
void LoadCharacterPicture(const std::string& name);
