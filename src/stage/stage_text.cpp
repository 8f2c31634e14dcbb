#include "stage/stage_text.h"

#include <cstring>
#include <sstream>
#include <vector>

#include "stage/stage_file_format.h"

const LegendEntry kStageLegend[] = {
    {'.', 0, 0, false, "floor"},
    {'#', 1, 0, false, "wall"},
    {'^', 3, 0, false, "one-way floor, up"},
    {'>', 4, 0, false, "one-way floor, right"},
    {'v', 5, 0, false, "one-way floor, down"},
    {'<', 6, 0, false, "one-way floor, left"},
    {'~', 7, 0, false, "ice"},
    {'%', 10, 0, false, "cracked ice"},
    {'o', 21, 0, false, "hole"},
    {'O', 22, 0, false, "pit"},
    {'x', 30, 0, false, "goal"},
    {'j', 39, 0, false, "jump pad"},
    {'J', 40, 0, false, "jump pad, animating once"},
    {'8', 44, 0, false, "conveyor up"},
    {'6', 52, 0, false, "conveyor right"},
    {'2', 60, 0, false, "conveyor down"},
    {'4', 68, 0, false, "conveyor left"},
    {'=', 77, 0, false, "crumbling bridge"},
    {'M', 81, 0, false, "magnet wall"},
    {'R', 82, 0, false, "rubber wall"},
    {'|', 83, 0, false, "block barrier"},
    {'_', 97, 0, false, "sunk magnet"},
    {'$', 0, 1, false, "block on floor"},
    {'*', 30, 1, false, "block on goal"},
    {'&', 0, 9, false, "block that covers nothing, on floor"},
    {'N', 0, 3, false, "arrow block up, on floor"},
    {'E', 0, 4, false, "arrow block right, on floor"},
    {'S', 0, 5, false, "arrow block down, on floor"},
    {'W', 0, 6, false, "arrow block left, on floor"},
    {'B', 0, 7, false, "bomb block on floor"},
    {'H', 0, 10, false, "heavy block on floor"},
    {'m', 0, 11, false, "magnet block on floor"},
    {'@', 0, 0, true, "character on floor"},
    {'+', 30, 0, true, "character on goal"},
};
const int32_t kStageLegendSize = static_cast<int32_t>(sizeof kStageLegend / sizeof kStageLegend[0]);

namespace {

// Characters that decompiling may `define` for other combinations.
constexpr const char kDefinePool[] = "abcdefghiklnpqrstuwyzACDFGIKLPQTUVXYZ013579!?/:";

// What one map character stands for. The ground is an int and not a byte so that -1 can mark
// characters without a meaning while 0 stays the code of floor.
struct Cell {
  int ground = -1;  // -1: not defined
  int object = 0;
  bool start = false;
};

// Takes digits only: a sign, a blank or an empty word is refused and *value is then left alone.
// The limit of six digits keeps v at or below 999999, so it cannot overflow before the caller
// compares it with its own limit.
bool ParseInt(const std::string& word, int* value) {
  if (word.empty() || word.size() > 6) return false;
  int v = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *value = v;
  return true;
}

// Splits a line into words, remembering each word's column (1-based).
void Words(const std::string& line, std::vector<std::string>* words, std::vector<int>* columns) {
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    // A ';' ends the words even when it touches one: 'size 8 8;small' gives three words. Map rows
    // do not pass through here, so ';' starts no remark in them.
    if (i >= line.size() || line[i] == ';') break;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != ';') ++i;
    words->push_back(line.substr(start, i - start));
    columns->push_back(static_cast<int>(start) + 1);
  }
}

// Dropping '\r' lets text with CRLF line ends compile, since the constructor splits at '\n' only.
// Blanks left at the end of a map row would be looked up as cells and refused.
std::string TrimRight(const std::string& s) {
  size_t n = s.size();
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t' || s[n - 1] == '\r')) --n;
  return s.substr(0, n);
}

// One compilation: the lines of the text, the legend with the text's own
// definitions, and what the directives and the map have given so far.
class StageCompiler {
 public:
  explicit StageCompiler(const std::string& text) {
    for (int i = 0; i < kStageLegendSize; ++i) {
      const LegendEntry& e = kStageLegend[i];
      // The cast keeps the index in 0..255 whether or not char is signed; Define and MapRow index
      // the table the same way.
      table_[static_cast<unsigned char>(e.symbol)] = Cell{e.ground, e.object, e.start};
    }
    std::string cur;
    for (char c : text) {
      if (c == '\n') {
        lines_.push_back(cur);
        cur.clear();
      } else {
        cur.push_back(c);
      }
    }
    // A last line without '\n' still counts, while a text ending in '\n' gains no empty line after
    // it.
    if (!cur.empty()) lines_.push_back(cur);
  }

  // Reads every line. 1, or 0 with the reason in *error.
  int Run(Stage& out, std::string* error) {
    const int ok = ReadLines() && Finish(out);
    if (!ok && error) *error = error_;
    return ok;
  }

 private:
  struct Extra {
    int x, y, v;
  };

  // Stores the message and returns 0, so a caller can report and stop in one statement. The line
  // number is taken from line_, so a fault that belongs to another line than the last one read
  // needs line_ set first, as Finish does for the view start.
  int Fail(int column, const std::string& what) {
    error_ = "line " + std::to_string(line_) + ", column " + std::to_string(column) + ": " + what;
    return 0;
  }

  // Shares next_ with Map, which consumes the rows and the 'end' line itself. This loop then goes
  // on after 'end', so directives may stand on either side of the map.
  int ReadLines() {
    while (next_ < lines_.size()) {
      line_ = static_cast<int>(next_) + 1;
      const std::string raw = TrimRight(lines_[next_]);
      ++next_;
      std::vector<std::string> w;
      std::vector<int> col;
      Words(raw, &w, &col);
      if (w.empty()) continue;
      if (!(w[0] == "map" ? Map(w, col) : Directive(w, col))) return 0;
    }
    // Apart from the view start, the faults that Finish finds belong to no single line, so they
    // name the last one.
    line_ = static_cast<int>(lines_.size());
    return 1;
  }

  // The `count` numbers 0..limit after the word at `from`, into *n.
  bool Numbers(const std::vector<std::string>& w, const std::vector<int>& col, size_t from, size_t count, int limit,
               std::vector<int>* n) {
    // The count is exact: 'size 8' and 'size 8 8 8' both fail, at the column of the keyword.
    if (w.size() != from + count) {
      Fail(col[0], "'" + w[0] + "' takes " + std::to_string(count) + " number" + (count == 1 ? "" : "s"));
      return false;
    }
    for (size_t k = from; k < w.size(); ++k) {
      int v;
      if (!ParseInt(w[k], &v) || v > limit) {
        Fail(col[k], "'" + w[k] + "' is not a number 0.." + std::to_string(limit));
        return false;
      }
      n->push_back(v);
    }
    return true;
  }

  // One line of the directives (every word but 'map').
  int Directive(const std::vector<std::string>& w, const std::vector<int>& col) {
    // A repeated tileset, music, size or view line replaces the earlier value, warp and extra
    // lines add up, and a second start is refused.
    const std::string& key = w[0];
    std::vector<int> n;
    if (key == "tileset") {
      if (!Numbers(w, col, 1, 1, 255, &n)) return 0;
      tileSet_ = n[0];
    } else if (key == "music") {
      if (!Numbers(w, col, 1, 1, 255, &n)) return 0;
      music_ = n[0];
    } else if (key == "size") {
      if (!Numbers(w, col, 1, 2, 64, &n)) return 0;
      if (n[0] == 0 || n[1] == 0) return Fail(col[1], "the stage extent must be 1..64 each way");
      width_ = n[0];
      height_ = n[1];
    } else if (key == "view") {
      if (!Numbers(w, col, 1, 2, 63, &n)) return 0;
      viewX_ = n[0];
      viewY_ = n[1];
      // Whether the view shows the stage depends on the extent, which a later 'size' line or the
      // map may still decide. The check therefore waits for Finish, and the place is kept for its
      // message.
      viewLine_ = line_;
      viewColumn_ = col[1];
    } else if (key == "start") {
      if (!Numbers(w, col, 1, 2, 63, &n)) return 0;
      // startX_ stays -1 until a start is known, from this line or from a start character in the
      // map, so the two ways cannot both be used.
      if (startX_ >= 0) return SecondStart(col[0]);
      SetStart(n[0], n[1]);
    } else if (key == "warp") {
      if (!Numbers(w, col, 1, 4, 63, &n)) return 0;
      // Tested before the push, so the list stays within kMaxWarps, the bound that Finish relies
      // on when it copies into out.warps.
      if (warps_.size() >= static_cast<size_t>(kMaxWarps)) return Fail(col[0], "more than 64 warps");
      warps_.push_back(Warp{static_cast<uint8_t>(n[0]), static_cast<uint8_t>(n[1]), static_cast<uint8_t>(n[2]),
                            static_cast<uint8_t>(n[3]), 0});
    } else if (key == "extra") {
      if (!Numbers(w, col, 1, 3, 255, &n)) return 0;
      // Numbers applies one limit to all three values, 255 for the layer's code, so the
      // coordinates need a test of their own.
      if (n[0] > 63 || n[1] > 63) return Fail(col[1], "extra cell outside the 64 x 64 grid");
      extras_.push_back(Extra{n[0], n[1], n[2]});
    } else if (key == "define") {
      return Define(w, col);
    } else {
      return Fail(col[0], "unknown word '" + key + "'");
    }
    return 1;
  }

  // Counts for the map rows read after it, since MapRow consults table_ as it goes; a 'define'
  // below the map changes none of its cells. Legend characters may get a new meaning, except the
  // two that mark the start.
  int Define(const std::vector<std::string>& w, const std::vector<int>& col) {
    if (w.size() != 4 || w[1].size() != 1)
      return Fail(col[0], "'define' takes one character, a ground and an object code");
    const unsigned char c = static_cast<unsigned char>(w[1][0]);
    // In a map row '[' opens an escape before the table is consulted, so a meaning given to it
    // could not be reached.
    if (c <= ' ' || c >= 127 || c == '[' || c == ']' || c == ';')
      return Fail(col[1], "'" + w[1] + "' cannot be defined");
    int g, o;
    if (!ParseInt(w[2], &g) || g > kMaxDrawableGround) {
      return Fail(col[2], "'" + w[2] + "' is not a ground code 0.." + std::to_string(kMaxDrawableGround));
    }
    if (!ParseInt(w[3], &o) || o > 255) return Fail(col[3], "'" + w[3] + "' is not an object code 0..255");
    if (table_[c].start) return Fail(col[1], "'" + w[1] + "' marks the start cell and cannot be redefined");
    table_[c] = Cell{g, o, false};
    return 1;
  }

  int SecondStart(int column) {
    return Fail(column, "a second start cell (the first is on line " + std::to_string(startLine_) + ")");
  }

  void SetStart(int x, int y) {
    startX_ = x;
    startY_ = y;
    startLine_ = line_;
  }

  // The map section: its rows up to the 'end' line.
  int Map(const std::vector<std::string>& w, const std::vector<int>& col) {
    if (w.size() != 1) return Fail(col[1], "'map' stands alone on its line");
    if (sawMap_) return Fail(col[0], "a second map");
    sawMap_ = true;
    while (next_ < lines_.size()) {
      line_ = static_cast<int>(next_) + 1;
      const std::string row = TrimRight(lines_[next_]);
      ++next_;
      // The whole row must be 'end', apart from trailing blanks; with a blank before it, the line
      // is read as cells.
      if (row == "end") return 1;
      // Tested after 'end', so a map of exactly 64 rows can still be closed, and before MapRow, so
      // mapRows_ is a valid row there.
      if (mapRows_ >= kGridSize) return Fail(1, "the map has more than 64 rows");
      // An empty line is a row too: it sets no cell, which leaves wall, and still moves the map
      // down by one.
      if (!MapRow(row)) return 0;
    }
    return Fail(1, "the map has no 'end' line");
  }

  // One row of the map: a character of the legend, or [ground] or
  // [ground,object], per cell.
  int MapRow(const std::string& row) {
    // x counts cells and i counts characters; they part at the first escape. In '#[30,1]@' the
    // escape starts at column 2 and fills cell 1, and the '@' at column 8 puts the start at x = 2.
    int x = 0;
    size_t i = 0;
    while (i < row.size()) {
      const int column = static_cast<int>(i) + 1;
      if (x >= kGridSize) return Fail(column, "the map row is wider than 64 cells");
      Cell cell;
      if (row[i] == '[') {
        const size_t close = row.find(']', i);
        if (close == std::string::npos) return Fail(column, "'[' without ']'");
        const std::string inside = row.substr(i + 1, close - i - 1);
        const size_t comma = inside.find(',');
        int g, o = 0;
        // '[5]' leaves the object at 0, while '[5,]' fails because ParseInt refuses an empty word.
        // Blanks inside the brackets fail as well.
        if (!ParseInt(comma == std::string::npos ? inside : inside.substr(0, comma), &g) || g > kMaxDrawableGround ||
            (comma != std::string::npos && (!ParseInt(inside.substr(comma + 1), &o) || o > 255))) {
          return Fail(column, "'[" + inside + "]' is not [ground] or [ground,object] with a ground code 0.." +
                                  std::to_string(kMaxDrawableGround) + " and an object code 0..255");
        }
        cell = Cell{g, o, false};
        i = close + 1;
      } else {
        cell = table_[static_cast<unsigned char>(row[i])];
        // A blank between cells ends here too, as the legend has none and Define refuses it.
        if (cell.ground < 0) return Fail(column, std::string("unknown map character '") + row[i] + "'");
        ++i;
      }
      if (cell.start) {
        if (startX_ >= 0) return SecondStart(column);
        SetStart(x, mapRows_);
      }
      ground_[CellIndex(x, mapRows_)] = static_cast<uint8_t>(cell.ground);
      object_[CellIndex(x, mapRows_)] = static_cast<uint8_t>(cell.object);
      ++x;
    }
    // Rows may differ in length. The widest gives the width when there is no 'size' line, and the
    // shorter ones end in the wall that ground_ was preset with.
    if (x > mapColumns_) mapColumns_ = x;
    ++mapRows_;
    return 1;
  }

  // The checks of the whole text, then the record.
  int Finish(Stage& out) {
    if (!sawMap_) return Fail(1, "no 'map' section");
    if (startX_ < 0) return Fail(1, "no start cell ('@' or '+' in the map, or a 'start' line)");
    // Width and height are set together, so one test covers both. Without a 'size' line the extent
    // is what the map spans: rows of 5, 7 and 6 cells give 7 x 3. With one, the map may be smaller
    // or larger, and cells beyond the extent are still stored.
    if (width_ < 0) {
      width_ = mapColumns_;
      height_ = mapRows_;
      // A map made of empty lines has a height but no width, hence the test of both.
      if (width_ == 0 || height_ == 0) return Fail(1, "the map is empty");
    }
    if (!ViewStartShowsStage(viewX_, viewY_, width_, height_)) {
      line_ = viewLine_;
      return Fail(viewColumn_, "the view start " + std::to_string(viewX_) + " " + std::to_string(viewY_) +
                                   " shows no cell of the " + std::to_string(width_) + " x " + std::to_string(height_) +
                                   " stage");
    }
    // Nothing below can fail. Fields of the record that are not named here keep the values that
    // out came with.
    std::memcpy(out.groundTiles, ground_.data(), kGridCells);
    std::memcpy(out.objectTiles, object_.data(), kGridCells);
    // Cleared first because extras_ lists only the cells the text names; when two lines name the
    // same cell, the later one wins.
    std::memset(out.extraTiles, 0, kGridCells);
    for (const Extra& e : extras_) out.extraTiles[CellIndex(e.x, e.y)] = static_cast<uint8_t>(e.v);
    out.warpCount = static_cast<uint8_t>(warps_.size());
    for (size_t i = 0; i < warps_.size(); ++i) out.warps[i] = warps_[i];
    out.playerX = startX_;
    out.playerY = startY_;
    out.stageWidth = width_;
    out.stageHeight = height_;
    out.viewStartX = viewX_;
    out.viewStartY = viewY_;
    out.tileSetNumber = static_cast<uint8_t>(tileSet_);
    out.musicNumber = static_cast<uint8_t>(music_);
    return 1;
  }

  Cell table_[256];
  std::vector<std::string> lines_;
  size_t next_ = 0;  // the line read next
  int line_ = 0;     // number of the line read last, for the messages
  std::string error_;
  int tileSet_ = 0, music_ = 0, width_ = -1, height_ = -1;
  int viewX_ = 0, viewY_ = 0, viewLine_ = 0, viewColumn_ = 0;
  int startX_ = -1, startY_ = -1, startLine_ = 0;
  std::vector<Warp> warps_;
  std::vector<Extra> extras_;
  std::vector<uint8_t> ground_ = std::vector<uint8_t>(kGridCells, 1);
  std::vector<uint8_t> object_ = std::vector<uint8_t>(kGridCells, 0);
  int mapRows_ = 0, mapColumns_ = 0;
  bool sawMap_ = false;
};

}  // namespace

int CompileStageText(const std::string& text, Stage& out, std::string* error) {
  return StageCompiler(text).Run(out, error);
}

std::string DecompileStage(const Stage& s) {
  // The map covers the stage's extent and every cell that is not bare wall,
  // with one more column and row so that an enclosing wall shows.
  int columns = s.stageWidth, rows = s.stageHeight;
  for (int y = 0; y < kGridSize; ++y) {
    for (int x = 0; x < kGridSize; ++x) {
      const int i = CellIndex(x, y);
      if (s.groundTiles[i] != 1 || s.objectTiles[i] != 0 || (x == s.playerX && y == s.playerY)) {
        // x + 2 columns hold cell x and one more beside it: a floor cell at x = 9 asks for 11
        // columns. At x = 63 the sum is 65, which the clamp below cuts to 64.
        if (x + 2 > columns) columns = x + 2;
        if (y + 2 > rows) rows = y + 2;
      }
    }
  }
  if (columns > kGridSize) columns = kGridSize;
  if (rows > kGridSize) rows = kGridSize;
  if (columns < 1) columns = 1;
  if (rows < 1) rows = 1;

  // Characters for the combinations the legend lacks, in order of first use.
  char symbolOf[256][256];
  // An entry of 0 means that the pair has no character yet. New definitions are entered as well,
  // so a pair takes a character from the pool once and is found here afterwards.
  std::memset(symbolOf, 0, sizeof symbolOf);
  for (int i = 0; i < kStageLegendSize; ++i) {
    // The start characters share their pairs with '.' and 'x'. Entered here, they would replace
    // those and make each floor or goal cell a further start.
    if (!kStageLegend[i].start) symbolOf[kStageLegend[i].ground][kStageLegend[i].object] = kStageLegend[i].symbol;
  }
  std::ostringstream defines;
  size_t pool = 0;
  std::ostringstream map;
  bool startShown = false;
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < columns; ++x) {
      const int i = CellIndex(x, y);
      const uint8_t g = s.groundTiles[i], o = s.objectTiles[i];
      // Only bare floor and bare goal have a start character. On another cell the cell itself is
      // written, and a 'start' line gives the position.
      if (x == s.playerX && y == s.playerY && o == 0 && (g == 0 || g == 30)) {
        map << (g == 0 ? '@' : '+');
        startShown = true;
        continue;
      }
      char c = symbolOf[g][o];
      // sizeof counts the string's terminating 0, and the + 1 keeps that from being handed out.
      // Once the pool is spent, the bracket forms below write the cell.
      if (c == 0 && pool + 1 < sizeof kDefinePool) {
        c = kDefinePool[pool++];
        symbolOf[g][o] = c;
        defines << "define " << c << ' ' << int(g) << ' ' << int(o) << '\n';
      }
      if (c != 0) {
        map << c;
      } else if (o == 0) {
        map << '[' << int(g) << ']';
      } else {
        map << '[' << int(g) << ',' << int(o) << ']';
      }
    }
    map << '\n';
  }

  std::ostringstream out;
  out << "tileset " << int(s.tileSetNumber) << '\n';
  // The compiler assumes 0 without this line, so leaving it out loses nothing.
  if (s.musicNumber != 0) out << "music " << int(s.musicNumber) << '\n';
  out << "size " << s.stageWidth << ' ' << s.stageHeight << '\n';
  out << "view " << s.viewStartX << ' ' << s.viewStartY << '\n';
  if (!startShown) out << "start " << s.playerX << ' ' << s.playerY << '\n';
  for (int i = 0; i < s.warpCount && i < kMaxWarps; ++i) {
    const Warp& w = s.warps[i];
    out << "warp " << int(w.fromX) << ' ' << int(w.fromY) << ' ' << int(w.toX) << ' ' << int(w.toY) << '\n';
  }
  for (int i = 0; i < kGridCells; ++i) {
    if (s.extraTiles[i] != 0)
      out << "extra " << i % kGridSize << ' ' << i / kGridSize << ' ' << int(s.extraTiles[i]) << '\n';
  }
  out << defines.str();
  out << "map\n" << map.str() << "end\n";
  return out.str();
}
