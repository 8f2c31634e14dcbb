/*
 * Compiles text scores into MIDI files and loopable stereo recordings. BuildMusic takes the .mml
 * files in name order and hands each to ParseScore, which splits the text into one body per track
 * and runs an MmlParser over each; the parsers append to the single event list in Score. That list
 * is in order of writing until SortEvents runs at the end of ParseScore. WriteMidi and RenderScore
 * both walk it front to back, so they need a Score that ParseScore accepted. Times stay in ticks
 * until RenderScore turns them into sample positions.
 */
#include "music_score.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "asset_build.h"
#include "wave_file.h"

namespace {

// The synthesizer, the tick-to-sample conversion and the WAVE writer share this rate; if they
// differed, tempo or pitch would shift.
constexpr int kRate = 44100;
// A tune of a few minutes has some thousands of events; far more means
// runaway repeats in a hand-edited score.
constexpr size_t kMaxEvents = 1000000;

// What the commands of one track have set so far. It carries on through repeats and line ends, and
// ParseScore reads `time` afterwards as the track's length.
struct TrackState {
  int channel = 0;
  int octave = 4;
  int64_t length = kTicksPerQuarter;  // default note length
  int velocity = 100;
  // The default 7 lets a 480-tick quarter sound for 420 ticks, leaving a short gap before the next
  // note.
  int gate = 7;  // eighths of the length that sound
  int64_t time = 0;
};

// A recursive-descent reader for one track body. Sequence handles the commands and Repeat calls it
// again for bracketed text; events are written while reading, so no tree is built. A note is held
// back as pending until it is known whether a tie follows. Run does not rewind the position, so
// one object serves one run, and the references must outlive it.
class MmlParser {
 public:
  MmlParser(const std::string& src, TrackState& st, std::vector<NoteEvent>& ev, std::string& err)
      : s_(src), st_(st), ev_(ev), err_(err) {}

  bool Run() {
    if (!Sequence(0)) return false;
    if (pos_ < s_.size()) return Fail("unexpected ']'");
    // A tie at the very end has no note to join, so the held note is still pending here and would
    // be lost without this.
    if (tie_) EmitPending();
    return true;
  }

 private:
  bool Fail(const std::string& m) {
    err_ = m + " at column " + std::to_string(pos_ + 1);
    return false;
  }
  void Skip() {
    while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
  }
  // Leaves `v` alone and returns false when no digit follows. Leading blanks are consumed even
  // then, which is why Length and Repeat put the position back.
  bool Number(int& v) {
    Skip();
    size_t b = pos_;
    while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    if (b == pos_) return false;
    v = std::atoi(s_.substr(b, pos_ - b).c_str());
    return true;
  }
  // Optional length with dots; the default when none is written.
  bool Length(int64_t& ticks) {
    int n = 0;
    size_t save = pos_;
    if (Number(n)) {
      // A whole note is 1920 ticks and only exact divisors pass, so undotted lengths never round:
      // 4 gives 480, 12 gives 160 (a triplet eighth), and 7 is refused.
      if (n <= 0 || n > 64 || (kTicksPerQuarter * 4) % n != 0) return Fail("bad note length");
      ticks = kTicksPerQuarter * 4 / n;
    } else {
      pos_ = save;
      ticks = st_.length;
    }
    // Each dot adds half of the previous addition: a quarter grows from 480 to 720, then 840. The
    // dots must follow without a blank.
    int64_t add = ticks;
    while (pos_ < s_.size() && s_[pos_] == '.') {
      add /= 2;
      ticks += add;
      ++pos_;
    }
    return true;
  }
  void EmitPending() {
    for (int p : pendingPitches_) {
      // The floor of one tick keeps the release later than the start; at equal ticks SortEvents
      // would put the release first and the note would stay on.
      int64_t sound = std::max<int64_t>(1, pendingLen_ * st_.gate / 8);
      // Still set only when a tie ran into something other than the same pitches. The note then
      // fills its whole length, so in c4&d4 the c sounds for 480 ticks instead of 420.
      if (pendingTied_) sound = pendingLen_;
      ev_.push_back({pendingStart_, 1, st_.channel, p, st_.velocity});
      // The release is written now with a tick that may lie after events still to come, so the
      // list is out of time order until it is sorted.
      ev_.push_back({pendingStart_ + sound, 0, st_.channel, p, 0});
    }
    pendingPitches_.clear();
    tie_ = false;
  }
  // A note (or chord) of `len` ticks; joins the previous one over a tie.
  void Note(const std::vector<int>& pitches, int64_t len) {
    // c4&c4 becomes one note of 960 ticks that sounds for 840 at the default gate. Pitches are
    // compared in written order, so {ce} tied to {ec} is struck again.
    if (tie_ && pitches == pendingPitches_) {
      pendingLen_ += len;
      tie_ = false;
    } else {
      if (!pendingPitches_.empty()) EmitPending();
      pendingPitches_ = pitches;
      pendingStart_ = st_.time;
      pendingLen_ = len;
    }
    // Must come after the EmitPending above, which needs the previous note's flag, and before the
    // one below, which has to apply the gate to this note.
    pendingTied_ = false;
    st_.time += len;
    Skip();
    if (pos_ < s_.size() && s_[pos_] == '&') {
      ++pos_;
      tie_ = true;
      pendingTied_ = true;
    } else {
      EmitPending();
    }
  }
  // `letter` must be a to g, as it indexes a table of semitones above c. Octave 4 puts c at 0 + 12
  // * 5 = 60 and a at 69. Signs add up, so c++ is 62.
  bool Pitch(char letter, int octave, int& pitch) {
    static const int base[7] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
    int p = base[letter - 'a'] + 12 * (octave + 1);
    while (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '#' || s_[pos_] == '-')) {
      p += s_[pos_] == '-' ? -1 : 1;
      ++pos_;
    }
    if (p < 0 || p > 127) return Fail("note out of range");
    pitch = p;
    return true;
  }
  // A chord after its '{': notes and octave marks up to '}', then its length.
  bool Chord() {
    std::vector<int> chord;
    // A copy, so octave marks inside the braces end with the chord. It is not held to 0..9 like
    // the track's octave; the range test in Pitch stops notes that go too far.
    int oct = st_.octave;
    for (;;) {
      Skip();
      if (pos_ >= s_.size()) return Fail("'{' without '}'");
      char d = static_cast<char>(std::tolower(static_cast<unsigned char>(s_[pos_++])));
      if (d == '}') break;
      if (d == '>')
        ++oct;
      else if (d == '<')
        --oct;
      else if (d >= 'a' && d <= 'g') {
        int p = 0;
        if (!Pitch(d, oct, p)) return false;
        chord.push_back(p);
      } else {
        return Fail("only notes and octave marks inside a chord");
      }
    }
    if (chord.empty()) return Fail("empty chord");
    int64_t len = 0;
    if (!Length(len)) return false;
    Note(chord, len);
    return true;
  }

  // A repeat after its '[': the body up to ']' and the count after it
  // (2 when none is given).
  bool Repeat(int depth) {
    // Bounds the recursion between Sequence and Repeat. The outermost repeat comes in with depth
    // 0, so eight levels are accepted.
    if (depth >= 8) return Fail("repeats nested deeper than 8");
    size_t bodyStart = pos_;
    // Parse once to find the end, then repeat by re-parsing.
    if (!Sequence(depth + 1)) return false;
    if (pos_ >= s_.size() || s_[pos_] != ']') return Fail("'[' without ']'");
    ++pos_;
    int times = 2;
    size_t save = pos_;
    if (!Number(times)) {
      pos_ = save;
      times = 2;
    }
    if (times < 1 || times > 256) return Fail("repeat count 1..256");
    size_t after = pos_;
    // The parse above was the first pass, so counting starts at 1. Track state is not reset
    // between passes: [c>]3 plays c in three rising octaves, and a tie at the end of the body
    // reaches into the next pass.
    for (int k = 1; k < times; ++k) {
      pos_ = bodyStart;
      if (!Sequence(depth + 1)) return false;
      // Tested after each repeated pass because nested counts multiply: 256 times 256 single notes
      // already make 131072 events.
      if (ev_.size() > kMaxEvents) return Fail("the repeats make more than a million events");
    }
    pos_ = after;
    return true;
  }

  // Reads commands until the text ends or, inside a repeat, until a ']', which it leaves for
  // Repeat to consume. Reaching the end is a success at any depth here; Repeat reports the bracket
  // that did not come. Letters work in either case.
  bool Sequence(int depth) {
    for (;;) {
      Skip();
      if (pos_ >= s_.size()) return true;
      char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s_[pos_])));
      if (c == ']') return depth > 0 ? true : Fail("']' without '['");
      ++pos_;
      if (c >= 'a' && c <= 'g') {
        int p = 0;
        if (!Pitch(c, st_.octave, p)) return false;
        int64_t len = 0;
        if (!Length(len)) return false;
        Note({p}, len);
      } else if (c == 'n') {
        int p = 0;
        if (!Number(p) || p > 127) return Fail("n needs a note number 0..127");
        // The comma separates the length from the note number, since the digits of n38,8 would
        // otherwise run together. Without a comma the default length holds.
        int64_t len = st_.length;
        if (pos_ < s_.size() && s_[pos_] == ',') {
          ++pos_;
          if (!Length(len)) return false;
        }
        Note({p}, len);
      } else if (c == '{') {
        if (!Chord()) return false;
      } else if (c == 'r') {
        int64_t len = 0;
        if (!Length(len)) return false;
        // A rest cannot extend a note, so the held one is written at its full length before time
        // moves on.
        if (tie_) EmitPending();
        st_.time += len;
      } else if (c == 'o') {
        int o = 0;
        if (!Number(o) || o > 9) return Fail("o needs an octave 0..9");
        st_.octave = o;
      } else if (c == '>') {
        if (++st_.octave > 9) return Fail("octave above 9");
      } else if (c == '<') {
        if (--st_.octave < 0) return Fail("octave below 0");
      } else if (c == 'l') {
        int64_t len = 0;
        size_t save = pos_;
        int n = 0;
        // Length would accept a bare l by handing back the current default, so a digit is demanded
        // first. The position then goes back and Length reads number and dots together: l8. sets
        // 360.
        if (!Number(n)) return Fail("l needs a length");
        pos_ = save;
        if (!Length(len)) return false;
        st_.length = len;
      } else if (c == 'v') {
        int v = 0;
        if (!Number(v) || v > 127) return Fail("v needs a velocity 0..127");
        st_.velocity = v;
      } else if (c == 'q') {
        int q = 0;
        if (!Number(q) || q < 1 || q > 8) return Fail("q needs a gate 1..8");
        st_.gate = q;
      } else if (c == '[') {
        if (!Repeat(depth)) return false;
      } else if (c == '|') {
        // Bar line: only for the reader's eye.
      } else {
        // Step back so that the message names the offending character and its own column.
        --pos_;
        return Fail(std::string("unknown command '") + s_[pos_] + "'");
      }
    }
  }

  const std::string& s_;
  size_t pos_ = 0;
  TrackState& st_;
  std::vector<NoteEvent>& ev_;
  std::string& err_;
  // Set while an '&' waits for the next note; pendingPitches_ is filled for just as long.
  bool tie_ = false;
  // Tells EmitPending to leave the gate out.
  bool pendingTied_ = false;
  std::vector<int> pendingPitches_;
  int64_t pendingStart_ = 0, pendingLen_ = 0;
};

void Put32Be(std::vector<uint8_t>& o, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) o.push_back(static_cast<uint8_t>(v >> s));
}
// Writes a MIDI variable-length number: seven bits per byte, high group first, top bit set on all
// but the last byte. The groups are found low first, so they are buffered and written backwards:
// 480 becomes 83 60 in hex. Five groups cover 32 bits.
void PutVar(std::vector<uint8_t>& o, uint32_t v) {
  uint8_t buf[5];
  int n = 0;
  buf[n++] = v & 0x7F;
  while (v >>= 7) buf[n++] = static_cast<uint8_t>(0x80 | (v & 0x7F));
  while (n--) o.push_back(buf[n]);
}

// A repeated key takes its last value, and keys that ParseScore does not ask for have no effect.
bool ParseKeyValues(std::istringstream& ls, std::map<std::string, int>& kv, std::string& bad) {
  std::string w;
  while (ls >> w) {
    auto eq = w.find('=');
    if (eq == std::string::npos) {
      bad = w;
      return false;
    }
    kv[w.substr(0, eq)] = std::atoi(w.substr(eq + 1).c_str());
  }
  return true;
}

void SortEvents(std::vector<NoteEvent>& ev) {
  // Stable, so events of equal tick and rank keep their order; when two tracks share a channel,
  // the later track's set-up is sent last and holds.
  std::stable_sort(ev.begin(), ev.end(), [](const NoteEvent& x, const NoteEvent& y) {
    if (x.tick != y.tick) return x.tick < y.tick;
    // Set-up first, then releases, then new notes.
    auto rank = [](int t) { return t == 2 ? 0 : t == 3 ? 1 : t == 0 ? 2 : 3; };
    // At gate 8 a repeated pitch ends on the tick where it starts again. With the release second,
    // it would cut off the new note.
    return rank(x.type) < rank(y.type);
  });
}

}  // namespace

// Collects the track bodies first and parses them afterwards, so the track list no longer grows
// while a parser holds a reference into it. `score` is reset at the start and may be partly filled
// on failure.
bool ParseScore(const std::string& text, const std::string& name, Score& score, std::string& error) {
  score = Score{};
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  std::vector<TrackState> tracks;
  std::vector<std::string> bodies;
  std::vector<int> firstLine;
  while (std::getline(in, line)) {
    ++lineNo;
    auto hash = line.find('#');
    // '#' after a note letter is a sharp; a comment starts with "# " or a
    // line that begins with '#'.
    auto cpos = line.find("# ");
    if (!line.empty() && line[0] == '#')
      line.clear();
    else if (cpos != std::string::npos)
      line.erase(cpos);
    (void)hash;
    std::istringstream ls(line);
    std::string w;
    if (!(ls >> w)) continue;
    if (w == "tempo") {
      double t = 0;
      if (!(ls >> t) || t < 20 || t > 400) {
        error = name + ":" + std::to_string(lineNo) + ": tempo 20..400";
        return false;
      }
      // One tempo serves the whole tune; the last such line wins.
      score.tempo = t;
    } else if (w == "track") {
      int ch = 0;
      if (!(ls >> ch) || ch < 1 || ch > 16) {
        error = name + ":" + std::to_string(lineNo) + ": track needs a channel 1..16";
        return false;
      }
      std::map<std::string, int> kv;
      std::string bad;
      if (!ParseKeyValues(ls, kv, bad)) {
        error = name + ":" + std::to_string(lineNo) + ": expected key=value, found '" + bad + "'";
        return false;
      }
      TrackState st;
      st.channel = ch - 1;
      // Limits each setting to the 0..127 that a MIDI data byte can hold: volume=200 becomes 127.
      auto get = [&](const char* k, int d) {
        auto it = kv.find(k);
        return std::clamp(it == kv.end() ? d : it->second, 0, 127);
      };
      score.events.push_back({0, 2, st.channel, get("program", 0), 0});
      score.events.push_back({0, 3, st.channel, 7, get("volume", 100)});
      score.events.push_back({0, 3, st.channel, 10, get("pan", 64)});
      score.events.push_back({0, 3, st.channel, 91, get("reverb", 40)});
      score.events.push_back({0, 3, st.channel, 93, get("chorus", 0)});
      tracks.push_back(st);
      bodies.emplace_back();
      firstLine.push_back(lineNo);
    } else {
      if (tracks.empty()) {
        error = name + ":" + std::to_string(lineNo) + ": notes before any track";
        return false;
      }
      // Joining the lines lets ties and repeats run over line ends. The column in a parser message
      // therefore counts through the joined text, not one line.
      bodies.back() += line + "\n";
    }
  }
  if (tracks.empty()) {
    error = name + ": no tracks";
    return false;
  }
  for (size_t i = 0; i < tracks.size(); ++i) {
    std::string err;
    MmlParser p(bodies[i], tracks[i], score.events, err);
    if (!p.Run()) {
      error = name + ": track from line " + std::to_string(firstLine[i]) + ": " + err;
      return false;
    }
  }
  score.lengthTicks = tracks[0].time;
  // Tempo times ten is the number of quarters in ten minutes: at 120 that is 1200 quarters, or
  // 576000 ticks.
  if (score.lengthTicks > static_cast<int64_t>(score.tempo * 10) * kTicksPerQuarter) {
    error = name + ": a loop of more than ten minutes";
    return false;
  }
  for (size_t i = 1; i < tracks.size(); ++i)
    if (tracks[i].time != score.lengthTicks) {
      error = name + ": track from line " + std::to_string(firstLine[i]) + " lasts " + std::to_string(tracks[i].time) +
              " ticks, the first " + std::to_string(score.lengthTicks) + ": a loop needs them equal";
      return false;
    }
  // Coming after the equality test, this speaks for every track. Rests alone do count as a tune.
  if (score.lengthTicks <= 0) {
    error = name + ": the tune is empty";
    return false;
  }
  // Notes that sound past the loop end are cut there, so the file loops clean.
  for (NoteEvent& e : score.events)
    if (e.type == 0 && e.tick > score.lengthTicks) e.tick = score.lengthTicks;
  SortEvents(score.events);
  return true;
}

// Needs sorted events with no tick beyond lengthTicks: the deltas are cast to unsigned, and a
// negative one would turn into a huge wait.
std::vector<uint8_t> WriteMidi(const Score& score) {
  std::vector<uint8_t> trk;
  // Tempo.
  PutVar(trk, 0);
  trk.insert(trk.end(), {0xFF, 0x51, 0x03});
  // Microseconds per quarter, in three bytes: tempo 120 gives 500000 = 07 A1 20 in hex, and the
  // slowest accepted tempo, 20, gives 3000000, which still fits.
  uint32_t us = static_cast<uint32_t>(std::lround(60000000.0 / score.tempo));
  trk.push_back(static_cast<uint8_t>(us >> 16));
  trk.push_back(static_cast<uint8_t>(us >> 8));
  trk.push_back(static_cast<uint8_t>(us));
  int64_t last = 0;
  for (const NoteEvent& e : score.events) {
    PutVar(trk, static_cast<uint32_t>(e.tick - last));
    last = e.tick;
    switch (e.type) {
      case 0: trk.insert(trk.end(), {static_cast<uint8_t>(0x80 | e.channel), static_cast<uint8_t>(e.a), 0}); break;
      case 1:
        trk.insert(trk.end(),
                   {static_cast<uint8_t>(0x90 | e.channel), static_cast<uint8_t>(e.a), static_cast<uint8_t>(e.b)});
        break;
      case 2: trk.insert(trk.end(), {static_cast<uint8_t>(0xC0 | e.channel), static_cast<uint8_t>(e.a)}); break;
      default:
        trk.insert(trk.end(),
                   {static_cast<uint8_t>(0xB0 | e.channel), static_cast<uint8_t>(e.a), static_cast<uint8_t>(e.b)});
        break;
    }
  }
  // The end marker carries the time left in the loop, so a closing rest still counts toward the
  // file's length.
  PutVar(trk, static_cast<uint32_t>(score.lengthTicks - last));
  trk.insert(trk.end(), {0xFF, 0x2F, 0x00});
  std::vector<uint8_t> out = {'M',
                              'T',
                              'h',
                              'd',
                              0,
                              0,
                              0,
                              6,
                              0,
                              0,
                              0,
                              1,
                              static_cast<uint8_t>(kTicksPerQuarter >> 8),
                              static_cast<uint8_t>(kTicksPerQuarter & 0xFF),
                              'M',
                              'T',
                              'r',
                              'k'};
  Put32Be(out, static_cast<uint32_t>(trk.size()));
  out.insert(out.end(), trk.begin(), trk.end());
  return out;
}

bool RenderScore(const Score& score, const std::string& soundFont, std::vector<int16_t>& out, std::string& error) {
  // These handlers belong to the whole library and are not put back. With none set it prints
  // nothing, and failures are told through `error`.
  fluid_set_log_function(FLUID_PANIC, nullptr, nullptr);
  fluid_set_log_function(FLUID_ERR, nullptr, nullptr);
  fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
  fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
  fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
  fluid_settings_t* settings = new_fluid_settings();
  if (!settings) {
    error = "cannot start the synthesizer";
    return false;
  }
  // The synth takes up the rate when it is created, so this has to come before new_fluid_synth.
  fluid_settings_setnum(settings, "synth.sample-rate", kRate);
  fluid_settings_setnum(settings, "synth.gain", 0.45);
  fluid_settings_setint(settings, "synth.cpu-cores", 1);
  fluid_synth_t* synth = new_fluid_synth(settings);
  if (!synth || fluid_synth_sfload(synth, soundFont.c_str(), 1) == FLUID_FAILED) {
    error = "cannot load the sound font " + soundFont;
    if (synth) delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return false;
  }
  // At tempo 120 this is 45.9375, which makes a bar of 1920 ticks 88200 samples long.
  const double samplesPerTick = kRate * 60.0 / (score.tempo * kTicksPerQuarter);
  const int64_t loopSamples =
      static_cast<int64_t>(std::llround(static_cast<double>(score.lengthTicks) * samplesPerTick));
  std::vector<float> pcm;
  pcm.reserve(static_cast<size_t>(loopSamples) * 2);
  std::vector<float> left(4096), right(4096);
  int64_t rendered = 0;
  // Plays on with the synth as it stands up to sample `until`. A target already reached renders
  // nothing, so events at one moment are sent with no sound between them.
  auto renderTo = [&](int64_t until) {
    while (rendered < until) {
      int n = static_cast<int>(std::min<int64_t>(4096, until - rendered));
      fluid_synth_write_float(synth, n, left.data(), 0, 1, right.data(), 0, 1);
      // Keep only the second pass: from the loop point on.
      int first = rendered >= loopSamples ? 0 : static_cast<int>(std::max<int64_t>(0, loopSamples - rendered));
      // A block can straddle the loop point: with the loop at 88200 and a block starting at 88000,
      // the first 200 samples are dropped. For a block wholly before it, `first` is at least n and
      // nothing is kept.
      for (int i = first; i < n; ++i) {
        pcm.push_back(left[i]);
        pcm.push_back(right[i]);
      }
      rendered += n;
    }
  };
  for (int pass = 0; pass < 2; ++pass) {
    const int64_t offset = pass * score.lengthTicks;
    for (const NoteEvent& e : score.events) {
      // The channels still hold their programs and controllers from the first pass.
      if (pass == 1 && (e.type == 2 || e.type == 3) && e.tick == 0) continue;
      // Worked out from the absolute tick instead of adding up steps, so rounding errors do not
      // build up.
      int64_t at = static_cast<int64_t>(std::llround(static_cast<double>(e.tick + offset) * samplesPerTick));
      renderTo(at);
      switch (e.type) {
        case 0: fluid_synth_noteoff(synth, e.channel, e.a); break;
        case 1: fluid_synth_noteon(synth, e.channel, e.a, e.b); break;
        case 2: fluid_synth_program_change(synth, e.channel, e.a); break;
        default: fluid_synth_cc(synth, e.channel, e.a, e.b); break;
      }
    }
  }
  // Plays out what follows the last event, such as a closing rest, to the end of the second pass.
  renderTo(2 * loopSamples);
  // Level every tune alike: an RMS of -20 dBFS, peaks never above -1 dBFS.
  double sum = 0, peak = 0;
  for (float v : pcm) {
    sum += static_cast<double>(v) * v;
    peak = std::max(peak, static_cast<double>(std::fabs(v)));
  }
  double rms = pcm.empty() ? 0 : std::sqrt(sum / static_cast<double>(pcm.size()));
  double gain = 1.0;
  // The smaller gain wins: an RMS of 0.05 asks for 2, but a peak of 0.6 allows only 1.485. Silence
  // keeps a gain of 1, having no level to divide by.
  if (rms > 0) gain = std::min(0.1 / rms, 0.891 / std::max(peak, 1e-9));
  out.clear();
  out.reserve(pcm.size());
  for (float v : pcm) out.push_back(static_cast<int16_t>(std::lround(std::clamp(v * gain, -1.0, 1.0) * 32767.0)));
  // The synth was built on the settings, so it goes first.
  delete_fluid_synth(synth);
  delete_fluid_settings(settings);
  return true;
}

int BuildMusic(const std::string& assets, const std::string& outDir, const std::string& wavDir,
               const std::string& soundFont, std::string& error) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(assets + "/music", ec))
    if (entry.path().extension() == ".mml") files.push_back(entry.path());
  if (ec || files.empty()) {
    error = "no music scores (*.mml) in " + assets + "/music";
    return 0;
  }
  // Directory order is unspecified; sorting makes the build order, and which error comes up first,
  // repeatable.
  std::sort(files.begin(), files.end());
  for (const fs::path& p : files) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    Score score;
    // The first score that fails ends the build; files already written for earlier scores stay.
    if (!ParseScore(ss.str(), p.filename().string(), score, error)) return 0;
    const std::string stem = p.stem().string();
    std::vector<uint8_t> midi = WriteMidi(score);
    std::string midiPath = outDir + "/" + stem + ".mpw2";
    FILE* f = std::fopen(midiPath.c_str(), "wb");
    if (!f || std::fwrite(midi.data(), 1, midi.size(), f) != midi.size()) {
      if (f) std::fclose(f);
      error = "cannot write " + midiPath;
      return 0;
    }
    std::fclose(f);
    std::vector<int16_t> pcm;
    if (!RenderScore(score, soundFont, pcm, error)) return 0;
    std::string wavPath = wavDir + "/" + stem + ".wav";
    if (!WriteWave(wavPath, pcm, 2, kRate)) {
      error = "cannot write " + wavPath;
      return 0;
    }
  }
  return 1;
}
