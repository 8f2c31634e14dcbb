// The text catalogues: every language holds every text with the same
// directives (that the game's font draws them all is tests/display's); the
// reader of compiled catalogues refuses what is not whole; formatting never
// trusts a form.
#include "text/text_catalogue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// A compiled catalogue as msgfmt writes one (little-endian unless asked),
// holding the header entry and the given texts (ids in sorted order).
std::vector<uint8_t> MakeImage(const std::vector<std::pair<std::string, std::string>>& texts, bool bigEndian = false) {
  std::vector<std::pair<std::string, std::string>> all = {{"", "Content-Type: text/plain; charset=UTF-8\n"}};
  all.insert(all.end(), texts.begin(), texts.end());
  const uint32_t n = static_cast<uint32_t>(all.size());
  std::vector<uint8_t> out(28 + 16 * n, 0);
  auto put = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + (bigEndian ? 3 - i : i)] = static_cast<uint8_t>(v >> (8 * i));
  };
  put(0, 0x950412DEu);
  put(8, n);
  put(12, 28);
  put(16, 28 + 8 * n);
  for (uint32_t i = 0; i < n; ++i) {
    for (int side = 0; side < 2; ++side) {
      const std::string& s = side == 0 ? all[i].first : all[i].second;
      put(28 + 8 * n * side + 8 * i, static_cast<uint32_t>(s.size()));
      put(28 + 8 * n * side + 8 * i + 4, static_cast<uint32_t>(out.size()));
      out.insert(out.end(), s.begin(), s.end());
      out.push_back(0);
    }
  }
  return out;
}

}  // namespace

TEST(TextCatalogue, EveryLanguageHasEveryTextWithTheSameDirectives) {
  ASSERT_GE(LanguageCount(), 2);
  EXPECT_EQ(LanguageCode(0), "ja");
  ASSERT_GE(FindLanguage("en"), 1);
  const std::vector<std::string> ids = TextIds(0);
  EXPECT_GT(ids.size(), 100u);
  for (int32_t l = 1; l < LanguageCount(); ++l) {
    SCOPED_TRACE(LanguageCode(l));
    EXPECT_EQ(TextIds(l), ids);
    for (const std::string& id : ids) {
      std::string japanese, other;
      ASSERT_TRUE(FormDirectives(TextIn(0, id.c_str()), &japanese)) << id;
      ASSERT_TRUE(FormDirectives(TextIn(l, id.c_str()), &other)) << id;
      EXPECT_EQ(other, japanese) << id;
    }
  }
}

TEST(TextCatalogue, LookUpFallsBackToJapaneseThenToTheId) {
  const int32_t english = FindLanguage("en");
  SetLanguage(english);
  EXPECT_EQ(CurrentLanguage(), english);
  EXPECT_EQ(Text("title.quit"), "Quit");
  EXPECT_EQ(TextIn(0, "title.quit"), "終了");
  EXPECT_EQ(Text("no.such.text"), "no.such.text");
  SetLanguage(99);  // no such language: nothing changes
  EXPECT_EQ(CurrentLanguage(), english);
  SetLanguage(0);
  EXPECT_EQ(Text("title.quit"), "終了");
  EXPECT_EQ(TextFormat("title.last_stage_n", {12}), "最後の面から始める(12面)");
  // Values that do not fit the form leave it as it is rather than guess.
  EXPECT_EQ(TextFormat("title.last_stage_n", {"twelve"}), "最後の面から始める(%d面)");
  EXPECT_EQ(TextFormat("title.last_stage_n", {}), "最後の面から始める(%d面)");
}

TEST(TextCatalogue, LanguagesByCodeAndByLocale) {
  EXPECT_EQ(FindLanguage("ja"), 0);
  EXPECT_EQ(FindLanguage("JA_jp.UTF-8"), 0);
  EXPECT_EQ(FindLanguage("en_GB"), FindLanguage("en"));
  EXPECT_EQ(FindLanguage("jav"), -1);
  EXPECT_EQ(FindLanguage(""), -1);

  struct Case {
    std::map<std::string, std::string> env;
    const char* language;
  };
  const Case cases[] = {
      {{}, "en"},
      {{{"LANG", "ja_JP.UTF-8"}}, "ja"},
      {{{"LANG", "C"}}, "en"},
      {{{"LANG", "ja_JP.UTF-8"}, {"LC_MESSAGES", "de_DE"}}, "en"},
      {{{"LANG", "en_US"}, {"LC_ALL", "ja_JP.eucJP"}}, "ja"},
      {{{"LC_ALL", ""}, {"LANG", "ja"}}, "ja"},  // an empty one counts as unset
  };
  for (const Case& c : cases) {
    static const std::map<std::string, std::string>* env = nullptr;
    env = &c.env;
    const std::string got = LanguageFromLocale([](const char* name) -> const char* {
      auto it = env->find(name);
      return it == env->end() ? nullptr : it->second.c_str();
    });
    EXPECT_EQ(got, c.language);
  }
}

TEST(TextCatalogue, FormatsOnlyWhatTheFormAsksFor) {
  struct Case {
    const char* form;
    std::vector<TextArg> args;
    bool ok;
    const char* out;
  };
  const Case cases[] = {
      {"plain", {}, true, "plain"},
      {"%d steps", {12}, true, "12 steps"},
      {"%5d|%03d|%s|%%", {42, 7, "ab"}, true, "   42|007|ab|%"},
      {"%4s", {"x"}, true, "   x"},
      {"%d", {}, false, ""},
      {"%d", {1, 2}, false, ""},
      {"%s", {3}, false, ""},
      {"%d", {"3"}, false, ""},
      {"%x", {3}, false, ""},
      {"%n", {}, false, ""},
      {"100%", {}, false, ""},
      {"%999d", {1}, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    std::string out;
    EXPECT_EQ(FormatWith(c.form, c.args, &out), c.ok);
    if (c.ok) {
      EXPECT_EQ(out, c.out);
    }
  }
}

TEST(TextCatalogue, ReaderTakesWholeImagesOnly) {
  const std::vector<std::pair<std::string, std::string>> texts = {{"a.one", "first"}, {"b.two", "二"}};
  for (bool big : {false, true}) {
    const std::vector<uint8_t> image = MakeImage(texts, big);
    std::vector<std::pair<std::string, std::string>> read;
    ASSERT_TRUE(ReadCatalogueImage(image.data(), image.size(), &read)) << big;
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[1], texts[0]);
    EXPECT_EQ(read[2], texts[1]);
    // Cut anywhere, the image is refused and nothing is kept.
    for (size_t cut = 0; cut < image.size(); ++cut) {
      EXPECT_FALSE(ReadCatalogueImage(image.data(), cut, &read)) << cut;
      EXPECT_TRUE(read.empty());
    }
  }
  std::vector<uint8_t> image = MakeImage(texts);
  std::vector<std::pair<std::string, std::string>> read;
  auto refused = [&](size_t at, uint32_t value) {
    std::vector<uint8_t> bad = image;
    std::memcpy(&bad[at], &value, 4);
    return !ReadCatalogueImage(bad.data(), bad.size(), &read);
  };
  EXPECT_TRUE(refused(0, 0x12345678u));        // not a catalogue
  EXPECT_TRUE(refused(4, 0x00010000u));        // a revision we do not know
  EXPECT_TRUE(refused(8, 0x40000000u));        // more texts than the bytes hold
  EXPECT_TRUE(refused(12, 0xFFFFFFF0u));       // a table beyond the end
  EXPECT_TRUE(refused(28 + 8, 0xFFFFFFFFu));   // a text longer than the image
  EXPECT_TRUE(refused(28 + 12, 0xFFFFFFFCu));  // a text beyond the end
  EXPECT_FALSE(ReadCatalogueImage(nullptr, 0, &read));
}
