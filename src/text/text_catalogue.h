// The game's texts in every language it has. Each text has an id
// ("title.first_stage") and a form in each language, kept in the gettext
// catalogues po/<language>.po (the id is the msgid). The build checks them
// with msgfmt and builds them into the game, so the game always has its
// texts. Japanese is the game's own language: a text missing from another
// catalogue falls back to it.
//
// Adding a text: give it an id and an entry in po/ja.po and in po/en.po
// (and in any other catalogue), then ask for it with Text("the.id") or
// TextFormat("the.id", {...}). Format directives are %d, %s and %% with an
// optional 0 flag and width (%03d, %5d); every language's form must have the
// same directives in the same order (a test checks it). A text that has to
// fit a window is measured when the window is built, so keep the English
// form short; the test that draws every screen in every language tells when
// a text does not fit.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// One value for a directive of TextFormat: a number for %d, a text for %s.
struct TextArg {
  TextArg(int64_t n) : number(n), isText(false) {}          // NOLINT: numbers pass as they are
  TextArg(int n) : number(n), isText(false) {}              // NOLINT
  TextArg(uint32_t n) : number(n), isText(false) {}         // NOLINT
  TextArg(const char* s) : text(s), isText(true) {}         // NOLINT
  TextArg(const std::string& s) : text(s), isText(true) {}  // NOLINT
  int64_t number = 0;
  std::string text;
  bool isText;
};

// The languages the game was built with, by code ("ja", "en"), Japanese
// first.
int32_t LanguageCount();
const std::string& LanguageCode(int32_t index);
// The index of a language code (without regard to case; "ja_JP" finds "ja"),
// or -1.
int32_t FindLanguage(const std::string& code);
// The language in force (0, Japanese, until one is chosen).
int32_t CurrentLanguage();
void SetLanguage(int32_t index);
// The language a locale's environment asks for: LC_ALL, LC_MESSAGES, LANG in
// that order, the first one set; beginning with "ja" is Japanese, anything
// else (or nothing) English. getenv is passed in so tests can ask.
std::string LanguageFromLocale(const char* (*getenv)(const char* name));

// The text in the language in force, UTF-8. A text no catalogue has comes
// back as its id, so a slip shows on screen instead of nothing.
const std::string& Text(const char* id);
// The text in a given language (with the same fallback).
const std::string& TextIn(int32_t language, const char* id);
// Text(id) with its directives filled in. A form whose directives do not
// match the values given is not used: the Japanese form is, and if that does
// not match either, the form as it stands.
std::string TextFormat(const char* id, std::initializer_list<TextArg> args);
// The same with the form given directly (for tests and tools).
bool FormatWith(const std::string& form, const std::vector<TextArg>& args, std::string* out);
// The directives of a form, as "d", "s" letters in order ("%03d %s" -> "ds");
// false when a % starts something that is not a directive.
bool FormDirectives(const std::string& form, std::string* letters);

// Every id of a language's catalogue (tests check that all languages have
// the same ones).
std::vector<std::string> TextIds(int32_t language);

// Reads a compiled gettext catalogue (.mo image) into id -> text pairs.
// Returns false for anything that is not a whole, well-formed image; every
// offset is checked against the size.
bool ReadCatalogueImage(const uint8_t* data, size_t size, std::vector<std::pair<std::string, std::string>>* entries);
