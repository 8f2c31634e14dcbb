// Text: cell widths, exact letter colours (no smoothing), the solid-colour
// list, refused oversize texts, and a glyph for every text the game shows.
#include <gtest/gtest.h>
#include <iconv.h>

#include <set>
#include <string>

#include "display/text_renderer.h"
#include "platform/font_face.h"
#include "platform/platform.h"
#include "stage_view_fixture.h"
#include "text/text_catalogue.h"

namespace {

// The game holds its texts in Shift-JIS; the tests write them readably.
std::string Sjis(const std::string& utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));  // NOLINT(performance-no-int-to-ptr): iconv_open's failure value
  std::string out(utf8.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size();
  char* o = out.data();
  size_t outLeft = out.size();
  const size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
  EXPECT_NE(r, static_cast<size_t>(-1)) << utf8;
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

class TextDraw : public testing::Test {
 protected:
  void SetUp() override {
    drawtest::MakeDisplaySurfaces();
    ASSERT_EQ(OpenGameFont(), 1) << "the 16-dot Japanese font (xfonts-shinonome) is not installed";
  }
};

TEST_F(TextDraw, ExtentsFollowCellWidths) {
  struct Case {
    std::string text;
    int32_t width;
  };
  const Case cases[] = {
      {Sjis("ＳＴＡＧＥ："), 96},  {"   42", 40}, {Sjis("経過時間(ﾌﾚｰﾑ)："), 16 * 4 + 8 * 6 + 16}, {"", 0},
      {std::string("\x82", 1), 8},  // a lead byte with nothing after it
  };
  for (const Case& c : cases) {
    int32_t w = -1, h = -1;
    MeasureText(c.text, &w, &h);
    EXPECT_EQ(w, c.width) << c.text;
    EXPECT_EQ(h, 16);
  }
  char line[16];
  std::snprintf(line, sizeof line, "%5d", 42);
  DrawText(line, 0, 0, 0xFFFFFF);
  EXPECT_EQ(gDisplayDevice.textExtent[0], 40);
  EXPECT_EQ(gDisplayDevice.textExtent[1], 16);
}

// Every pixel of the box is the text colour or black, and letters are there.
TEST_F(TextDraw, LettersAreExactlyTheTextColour) {
  const std::string text = Sjis("ＳＴＡＧＥ：歩数ｱ42");
  const uint16_t grey = ColourToPixel(0x9E9E9E, kLayout565);
  EXPECT_EQ(grey, 0x9CF3);
  Surface& panel = gDisplayDevice.panelSurface;
  panel.Fill(0x1234);
  DrawText(text, 100, 50, 0x9E9E9E);
  const int32_t w = gDisplayDevice.textExtent[0];
  std::set<uint16_t> seen;
  int32_t lit = 0;
  for (int32_t y = 50; y < 66; ++y)
    for (int32_t x = 100; x < 100 + w; ++x) {
      seen.insert(panel.PixelAt(x, y));
      lit += panel.PixelAt(x, y) == grey;
    }
  EXPECT_EQ(seen, (std::set<uint16_t>{0, grey}));
  EXPECT_GT(lit, 100);
  EXPECT_EQ(panel.PixelAt(99, 50), 0x1234);
  EXPECT_EQ(panel.PixelAt(100 + w, 50), 0x1234);
  EXPECT_EQ(panel.PixelAt(100, 66), 0x1234);
}

TEST_F(TextDraw, BoldTextIsDrawnTwiceWithBlackTransparent) {
  const std::string text = Sjis("面Ag");
  // The plain letters give the mask; bold is that mask and the same one a
  // pixel to the right, over an untouched background.
  DrawText(text, 0, 0, 0xFFFFFF);
  const int32_t w = gDisplayDevice.textExtent[0];
  Surface& menu = gDisplayDevice.menuSurface;
  menu.Fill(0x1234);
  DrawTextBold(text, 100, 10, 0xFFFFFF, 1);
  auto letter = [&](int32_t x, int32_t y) {
    return x >= 0 && x < w && gDisplayDevice.panelSurface.PixelAt(x, y) == 0xFFFF;
  };
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = -1; x <= w + 1; ++x) {
      const bool lit = letter(x, y) || letter(x - 1, y);
      ASSERT_EQ(menu.PixelAt(100 + x, 10 + y), lit ? 0xFFFF : 0x1234) << x << "," << y;
    }
  const Rect box = drawtest::BoundsOf(menu, 0xFFFF);
  EXPECT_LE(box.right, 100 + w + 1);
  // Any target other than 1 is the overlay.
  gDisplayDevice.overlaySurface.Fill(0);
  DrawTextBold(text, 0, 0, 0xFFFFFF, 0);
  EXPECT_NE(drawtest::BoundsOf(gDisplayDevice.overlaySurface, 0xFFFF).right, 0);
}

TEST_F(TextDraw, BoldColoursJoinTheSolidListOnce) {
  DrawTextBold("A", 0, 0, 0xFFFFFF, 1);
  DrawTextBold("B", 0, 0, 0xFFFFFF, 1);
  DrawTextBold("C", 0, 0, 0x9E9E9E, 1);
  DrawTextBold("D", 0, 0, 0x9E9E9E, 0);
  ASSERT_EQ(gDisplayDevice.solidColourCount, 2);
  EXPECT_EQ(gDisplayDevice.solidColours[0], 0xFFFFu);
  EXPECT_EQ(gDisplayDevice.solidColours[1], 0x9CF3u);

  // A full list keeps its 1000 colours; the text is still drawn.
  for (int32_t i = 0; i < kMaxSolidColours; ++i) gDisplayDevice.solidColours[i] = 0x0100u + i;
  gDisplayDevice.solidColourCount = kMaxSolidColours;
  gDisplayDevice.menuSurface.Fill(0);
  DrawTextBold("A", 0, 0, 0x00009E, 1);
  EXPECT_EQ(gDisplayDevice.solidColourCount, kMaxSolidColours);
  EXPECT_EQ(gDisplayDevice.solidColours[kMaxSolidColours], 0u);
  EXPECT_NE(drawtest::BoundsOf(gDisplayDevice.menuSurface, ColourToPixel(0x00009E, kLayout565)).right, 0);
}

TEST_F(TextDraw, TextWiderThanScratchIsRefused) {
  Surface& panel = gDisplayDevice.panelSurface;
  panel.Fill(0x1234);
  DrawText(std::string(63, 'W'), 0, 0, 0xFFFFFF);  // 504 pixels
  EXPECT_EQ(gDisplayDevice.textExtent[0], 504);
  EXPECT_EQ(drawtest::BoundsOf(panel, 0x1234).right, 640) << "nothing drawn";
  EXPECT_EQ(drawtest::BoundsOf(panel, 0xFFFF).right, 0);
  DrawText(std::string(62, 'W'), 0, 0, 0xFFFFFF);  // 496 pixels fit
  EXPECT_GT(drawtest::BoundsOf(panel, 0xFFFF).right, 480);
}

TEST(FontFile, RefusesUnusableFiles) {
  const std::string half = kGameFontFiles[0].halfWidth;
  const std::string full = kGameFontFiles[0].fullWidth;
  struct Case {
    const char* name;
    std::string half, full;
    int want;
  };
  const Case cases[] = {
      {"the game's pair", half, full, 1},
      {"missing file", "/nonexistent/font.pcf.gz", full, 0},
      {"not a font", std::string(VATT_SOURCE_DIR) + "/CMakeLists.txt", full, 0},
      {"cells of the wrong width", full, half, 0},
  };
  for (const Case& c : cases) {
    FontFace face;
    EXPECT_EQ(face.Open(c.half, c.full), c.want) << c.name;
    EXPECT_EQ(face.IsOpen(), c.want == 1) << c.name;
  }
}

// Every text the game shows has all its glyphs in the font.
TEST_F(TextDraw, FontCoversEveryGameText) {
  const char* texts[] = {
      // information panel
      "ＳＴＡＧＥ：",
      "歩数：最短：%5d",
      "経過時間(ﾌﾚｰﾑ)：",
      "０１２３４５６７８９　：．",
      // title menu
      "初めの面から始める",
      "最後の面から始める(%d面)",
      "最後の面から始める",
      "面を選択して開始",
      "各面の情報表示",
      "途中データで開始",
      "環境設定",
      "エンディングを見る",
      "自作面をプレイする",
      "終了",
      // pause menu
      "この面をやり直す",
      "前の面へ",
      "次の面へ",
      "途中データセーブ",
      "ゲームに戻る",
      "タイトルへ戻る",
      // settings screen
      "ｽｸﾛｰﾙﾌﾚｰﾑ精度 ",
      "音源モード　　",
      "音源精度　　　",
      "ＢＧＭ演奏　　",
      "効果音演奏　　",
      "ＢＧＭ音量　　",
      "効果音音量　　",
      "戻る　　　　　",
      "細自動1234粗",
      "自動",
      "GM88ProXGWAV",
      "する　しない",
      "する",
      "しない",
      "小12345678大",
      // stage selection and stage information
      "←面を戻る　面を進める→",
      "STAGE:%03d (001-%03d)",
      "←前のページへ　→次のページへ",
      "ＳＴＡＧＥ　データ",
      "　　　　 最短時間 最短歩数　　　 最短時間 最短歩数　　　 最短時間 最短歩数",
      "%03d %02d:%02d.%02d　　%05d",
      // ending
      "Thanks Playing",
      "【企画・原案】",
      "【プログラム】",
      "メインプログラム",
      "ツールプログラム",
      "サウンドプログラム",
      "【サウンド】",
      "ミュージック",
      "エフェクト",
      "【グラフィック】",
      "キャラクタ",
      "マップパーツ",
      "ＣＧ",
      "デジカメ画像提供",
      "【面作成】",
      "デバッグ",
      "【監督】",
      "Thank You Playing...",
      "-- Tansywick Presents --",
      "Fin!?",
      // the loader's messages and the text error box
      "File: %s がありません。ﾌﾟﾛｸﾞﾗﾑが強制終了します。OKを押して下さい。",
      "ﾌｧｲﾙがありません - UnCompess",
      "ﾌｧｲﾙがありません。",
      "文字描画Error",
      "文字列:%s  Error:%s",
      // every printable half-width character
      " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~",
  };
  for (const char* t : texts) EXPECT_TRUE(FontCoversText(Sjis(t))) << t;
  EXPECT_FALSE(FontCoversText("\xF0\x40")) << "user-defined area has no glyphs";
}

}  // namespace

// Every text of every language, in characters the game can draw.
TEST(TextCatalogue, EveryTextIsDrawableInTheGamesFont) {
  ASSERT_EQ(OpenGameFont(), 1);
  for (int32_t l = 0; l < LanguageCount(); ++l) {
    for (const std::string& id : TextIds(l)) {
      if (id.rfind("message.", 0) == 0) continue;  // shown by the system's message box
      const std::string& text = TextIn(l, id.c_str());
      SCOPED_TRACE(LanguageCode(l) + " " + id + ": " + text);
      const std::string sjis = Utf8ToSjis(text);
      EXPECT_EQ(SjisToUtf8(sjis), text);  // every character has a Shift-JIS form
      EXPECT_TRUE(FontCoversText(sjis));
      // The half-width face shows these two as the yen sign and an overline.
      EXPECT_EQ(text.find('\\'), std::string::npos);
      EXPECT_EQ(text.find('~'), std::string::npos);
      EXPECT_EQ(text.find('\n'), std::string::npos);
    }
  }
  CloseGameFont();
}
