// Every screen of the stage editor in every language, drawn with the widest
// things it can show (a name of 32 letters, every part, every warning, every
// word of the check, every window): no text leaves the panel or its window,
// the font has every glyph, and every text of the editor's catalogue entries
// is drawn on the way.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../headless_display.h"
#include "../test_game.h"
#include "display/display_device.h"
#include "display/screen_ui.h"
#include "display/text_renderer.h"
#include "document/palette.h"
#include "editor/editor_screen.h"
#include "game/game.h"
#include "menus/menu_common.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "stage/stage_check.h"
#include "stage/user_stages.h"
#include "text/text_catalogue.h"

namespace {
Game& game = TestGame();
}  // namespace

namespace fs = std::filesystem;

// Reaches the screen's state, to draw each of its looks in turn.
struct EditorScreenProbe {
  static void Item(EditorScreen& s, int32_t item, bool hover) {
    s.item_ = item;
    s.hover_ = hover ? item : -1;
  }
  static void Modes(EditorScreen& s, bool palette, bool rectangle, bool warp) {
    s.paletteFocus_ = palette;
    s.rectangle_ = rectangle;
    s.warpPending_ = warp;
  }
  static void Solve(EditorScreen& s, int32_t state) {
    s.solveState_ = state;
    s.solutionSteps_ = 99999;
    s.solveLimit_ = 3600;
    s.solveStarted_ = s.frame_ - 30 * 3599;
  }
  static void Status(EditorScreen& s, const char* id) { s.SetStatus(id ? GameText(id) : std::string(), false); }
  static void Problems(EditorScreen& s, std::vector<StageProblem> p) { s.problems_ = std::move(p); }
  static void Menu(EditorScreen& s, int32_t item) { s.DrawMenu(item, true); }
  static void Name(EditorScreen& s, const std::string& name, const char* id) { s.DrawNameWindow(name, id, true); }
  static void Leave(EditorScreen& s) { s.DrawLeaveWindow(0, true); }
  static void Help(EditorScreen& s) { s.DrawHelpWindow(); }
  static void Watchable(EditorScreen& s) { s.solveState_ = kEditorSolveSolvable; }
};

namespace {

struct Drawn {
  DrawnText text;
  int32_t windowWidth, windowHeight;
};
std::vector<Drawn>* drawn = nullptr;
void Record(const DrawnText& t) { drawn->push_back({t, 16 * gScreenUi.windowColumns, 16 * gScreenUi.windowRows}); }

class EditorScreens : public HeadlessDisplay {
 protected:
  void SetUp() override {
    HeadlessDisplay::SetUp();
    if (HasFatalFailure()) return;
    folder_ = fs::path(::testing::TempDir()) / ("editor_screens_" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    keptFolder_ = game.userStages.Folder();
    game.userStages.SetFolder(folder_.string());
  }
  void TearDown() override {
    SetTextObserver(nullptr);
    drawn = nullptr;
    SetLanguage(0);
    game.userStages.SetFolder(keptFolder_);
    std::string failure;
    game.userStages.Scan(&failure);
    fs::remove_all(folder_);
    HeadlessDisplay::TearDown();
  }
  void Put(const std::string& name, const std::string& text) { std::ofstream(folder_ / name) << text; }

  fs::path folder_;
  std::string keptFolder_;
};

// What a text breaks, or "" when it fits its box.
std::string Overflow(const DrawnText& t, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (!t.covered) return "a glyph the font lacks";
  if (t.x < left || t.y < top || t.x + t.width > right || t.y + t.height > bottom)
    return "outside (" + std::to_string(left) + ", " + std::to_string(top) + ")-(" + std::to_string(right) + ", " +
           std::to_string(bottom) + ")";
  return "";
}

}  // namespace

TEST_F(EditorScreens, EveryTextFitsInEveryLanguage) {
  if (!fontOpen_) GTEST_SKIP() << "no game font installed";
  const std::string longName(kMaxStageNameLength, 'W');
  Put(longName + ".txt", "map\n#@$x#\nend\n");
  Put("broken.txt", "map\n#@?x#\nend\n");
  std::string failure;
  ASSERT_EQ(game.userStages.Scan(&failure), 1);

  std::vector<Drawn> texts;
  drawn = &texts;
  SetTextObserver(Record);
  for (int32_t language = 0; language < LanguageCount(); ++language) {
    SCOPED_TRACE(LanguageCode(language));
    SetLanguage(language);
    texts.clear();
    std::vector<std::string> problems;
    const auto check = [&](size_t from, const char* screen, bool window) {
      for (size_t i = from; i < texts.size(); ++i) {
        const Drawn& d = texts[i];
        const std::string why = window ? Overflow(d.text, 16, 16, d.windowWidth - 16, d.windowHeight - 16)
                                       : Overflow(d.text, 482, 0, 640, 480);
        if (!why.empty()) problems.push_back(std::string(screen) + ": \"" + SjisToUtf8(d.text.sjis) + "\" " + why);
      }
    };

    EditorScreen screen(game);
    screen.DrawOnly();
    screen.Open(longName, "size 64 64\nmap\n#@$x#\nend\n");
    screen.SetCursor(63, 63);
    // The panel with every part chosen, and under the mouse.
    for (int32_t i = 0; i < kPaletteSize; ++i) {
      for (bool hover : {false, true}) {
        const size_t from = texts.size();
        EditorScreenProbe::Item(screen, i, hover);
        screen.Draw(true);
        check(from, "panel", false);
      }
    }
    // Every warning, with the most blocks missing there can be.
    for (int32_t kind = 0; kind < kProblemKindCount; ++kind) {
      StageProblem p;
      p.kind = kind;
      p.need = kGridCells;
      p.cells.push_back(StageCell{1, 1});
      EditorScreenProbe::Problems(screen, {p, p});
      const size_t from = texts.size();
      screen.Draw(true);
      check(from, "panel", false);
    }
    EditorScreenProbe::Problems(screen, {});
    // Every word of the check, every mode and every message.
    for (int32_t state = kEditorSolveNone; state <= kEditorSolveFailed; ++state) {
      EditorScreenProbe::Solve(screen, state);
      const size_t from = texts.size();
      screen.Draw(true);
      check(from, "panel", false);
    }
    EditorScreenProbe::Solve(screen, kEditorSolveNone);
    const bool modes[][3] = {{true, false, false}, {false, true, false}, {false, false, true}, {false, false, false}};
    for (const auto& m : modes) {
      EditorScreenProbe::Modes(screen, m[0], m[1], m[2]);
      const size_t from = texts.size();
      screen.Draw(true);
      check(from, "panel", false);
    }
    for (const char* id : {"editor.saved", "editor.save_failed", "editor.need_start", "editor.code_copied",
                           static_cast<const char*>(nullptr)}) {
      EditorScreenProbe::Status(screen, id);
      const size_t from = texts.size();
      screen.Draw(true);
      check(from, "panel", false);
    }

    // A stage not yet named.
    {
      EditorScreen unnamed(game);
      unnamed.DrawOnly();
      unnamed.Open("", "map\n#@$x#\nend\n");
      const size_t from = texts.size();
      unnamed.Draw(true);
      check(from, "panel", false);
    }

    // The windows.
    screen.Document().SetMusic(game.dataSetTunes);
    EditorScreenProbe::Watchable(screen);
    for (int32_t item = 0; item < 14; ++item) {
      const size_t from = texts.size();
      EditorScreenProbe::Menu(screen, item);
      check(from, "menu", true);
    }
    screen.Document().SetMusic(0);
    EditorScreenProbe::Menu(screen, 0);
    // After a shrink, the width row tells how to close the new edge.
    screen.Document().SetSize(4, screen.Document().Header().height);  // the goal's column is the edge
    {
      const size_t from = texts.size();
      EditorScreenProbe::Menu(screen, 6);
      check(from, "menu", true);
    }
    screen.Document().Undo();
    for (const char* id : {"editor.name.rule", "editor.name.taken", "editor.name.case"}) {
      const size_t from = texts.size();
      EditorScreenProbe::Name(screen, longName, id);
      check(from, "name", true);
    }
    size_t from = texts.size();
    EditorScreenProbe::Leave(screen);
    check(from, "leaving", true);
    from = texts.size();
    EditorScreenProbe::Help(screen);
    check(from, "controls", true);
    const int32_t stages = static_cast<int32_t>(game.userStages.Stages().size());
    for (int32_t i = 0; i <= stages; ++i) {
      from = texts.size();
      DrawEditorList(game, i, 0, true);
      check(from, "list", true);
    }
    for (int32_t i = 0; i < stages; ++i) {
      from = texts.size();
      DrawOwnStageSelect(game, i, 1);
      check(from, "chooser", true);
    }
    // The chooser's list with no stages of the player's own.
    game.userStages.SetFolder((folder_ / "empty").string());
    ASSERT_EQ(game.userStages.Scan(&failure), 1);
    from = texts.size();
    DrawOwnStageSelect(game, 0, 1);
    check(from, "chooser", true);
    game.userStages.SetFolder(folder_.string());
    ASSERT_EQ(game.userStages.Scan(&failure), 1);
    for (const std::string& p : problems) ADD_FAILURE() << p;

    // Every plain text of the editor was drawn.
    for (const std::string& id : TextIds(language)) {
      std::string letters;
      FormDirectives(Text(id.c_str()), &letters);
      if (!letters.empty() || id.rfind("editor.", 0) != 0 || id == "editor.unwritable") continue;
      const std::string& text = GameText(id.c_str());
      bool found = false;
      for (const Drawn& d : texts) found = found || d.text.sjis.find(text) != std::string::npos;
      EXPECT_TRUE(found) << id;
    }
  }
}

// The chooser's list of the player's own stages shows a stage's error whole,
// over a second line when it is longer than the window is wide.
TEST_F(EditorScreens, TheChoosersErrorLineIsShownWhole) {
  if (!fontOpen_) GTEST_SKIP() << "no game font installed";
  Put("broken.txt", "map\n#@?x#\nend\n");
  std::string failure;
  ASSERT_EQ(game.userStages.Scan(&failure), 1);
  ASSERT_EQ(game.userStages.Stages().size(), 1u);
  const UserStage& broken = game.userStages.Stages()[0];
  ASSERT_FALSE(broken.error.empty());
  std::vector<Drawn> texts;
  drawn = &texts;
  SetTextObserver(Record);
  for (int32_t language = 0; language < LanguageCount(); ++language) {
    SCOPED_TRACE(LanguageCode(language));
    SetLanguage(language);
    texts.clear();
    DrawOwnStageSelect(game, 0, 1);
    std::string shown;
    for (const Drawn& d : texts) {
      if (d.text.y < 60) continue;  // the count and the name
      EXPECT_LE(d.text.x + d.text.width, d.windowWidth - 16) << SjisToUtf8(d.text.sjis);
      shown += (shown.empty() ? "" : " ") + d.text.sjis;
    }
    EXPECT_EQ(SjisToUtf8(shown), SjisToUtf8(OwnStageInfo(game, broken)));
  }
}
