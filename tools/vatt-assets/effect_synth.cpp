/*
 * Reads effect recipes from a text file, renders each one to samples and writes it as a wave file.
 * An "effect" line opens a recipe and the "voice" lines below it add to it. RenderEffect sums the
 * voices in one buffer of doubles and limits the level only at the end. It relies on the loader's
 * checks, since the sweeps divide by the start frequency.
 */
#include "effect_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "asset_build.h"
#include "wave_file.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = 44100;

// "a>b" or "a": a sweep or a constant.
bool ParseRange(const std::string& v, double& a, double& b) {
  char* end = nullptr;
  a = std::strtod(v.c_str(), &end);
  if (end == v.c_str()) return false;
  // "880>220" gives a = 880 and b = 220, while "440" sets both to 440. Text left over after the
  // last number makes the value fail.
  if (*end == '>') {
    const char* s = end + 1;
    b = std::strtod(s, &end);
    if (end == s) return false;
  } else {
    b = a;
  }
  return *end == 0;
}

}  // namespace

bool LoadEffectRecipes(const std::string& path, std::vector<EffectRecipe>& out, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read effect recipes " + path;
    return false;
  }
  // Earlier contents are dropped; after an error, out holds what was read up to the bad line.
  out.clear();
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    // A '#' starts a comment anywhere in a line; a line with nothing else is skipped.
    auto hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream ls(line);
    std::string word;
    if (!(ls >> word)) continue;
    auto where = [&]() { return path + ":" + std::to_string(lineNo) + ": "; };
    if (word == "effect") {
      EffectRecipe r;
      if (!(ls >> r.name)) {
        error = where() + "effect needs a name";
        return false;
      }
      out.push_back(r);
      continue;
    }
    if (word != "voice") {
      error = where() + "expected 'effect' or 'voice', found '" + word + "'";
      return false;
    }
    if (out.empty()) {
      error = where() + "voice before any effect";
      return false;
    }
    EffectVoice v;
    // Built from the voice's place in its effect and its line, so noise voices of one effect
    // differ. Moving a voice to another line changes its noise.
    v.seed = static_cast<int>(out.back().voices.size()) + 1 + lineNo * 7;
    std::string kv;
    while (ls >> kv) {
      auto eq = kv.find('=');
      if (eq == std::string::npos) {
        error = where() + "expected key=value, found '" + kv + "'";
        return false;
      }
      std::string k = kv.substr(0, eq), val = kv.substr(eq + 1);
      double a = 0, b = 0;
      bool ok = true;
      if (k == "wave") {
        v.wave = val;
        ok = val == "sine" || val == "square" || val == "triangle" || val == "saw" || val == "noise";
      } else if (k == "f") {
        // Both ends must be above zero, because the sweep raises their ratio to a power.
        ok = ParseRange(val, v.from, v.to) && v.from > 0 && v.to > 0;
      } else if (k == "cut") {
        ok = ParseRange(val, v.cutFrom, v.cutTo) && v.cutFrom > 0 && v.cutTo > 0;
      } else if (k == "vib") {
        ok = ParseRange(val, v.vibratoRate, v.vibratoDepth);  // rate>depth
      } else if (k == "at" || k == "len" || k == "vol" || k == "attack" || k == "decay" || k == "duty") {
        // These keys take one value: a range passes only if both ends are equal, and negatives are
        // refused.
        ok = ParseRange(val, a, b) && a == b && a >= 0;
        if (k == "at")
          v.at = a;
        else if (k == "len")
          v.length = a;
        else if (k == "vol")
          v.volume = a;
        else if (k == "attack")
          v.attack = a;
        else if (k == "decay")
          v.decay = a;
        else
          v.duty = std::clamp(a, 0.05, 0.95);
      } else {
        error = where() + "unknown key '" + k + "'";
        return false;
      }
      if (!ok) {
        error = where() + "bad value in '" + kv + "'";
        return false;
      }
    }
    // With the start also at most 5, no loaded effect runs beyond 10 seconds, which bounds the mix
    // buffer.
    if (v.length <= 0 || v.length > 5 || v.at > 5) {
      error = where() + "a voice lasts from 0 to 5 seconds";
      return false;
    }
    out.back().voices.push_back(v);
  }
  return true;
}

std::vector<int16_t> RenderEffect(const EffectRecipe& r) {
  double total = 0;
  for (const EffectVoice& v : r.voices) total = std::max(total, v.at + v.length);
  // The extra frame means that a recipe without voices still gives one silent frame.
  const size_t n = static_cast<size_t>(total * kRate) + 1;
  std::vector<double> mix(n, 0.0);
  for (const EffectVoice& v : r.voices) {
    const size_t start = static_cast<size_t>(v.at * kRate);
    const size_t len = static_cast<size_t>(v.length * kRate);
    double phase = 0, lp = 0, held = 0;
    // Seeded from the recipe alone, so the same recipe always gives the same noise.
    uint32_t rng = 0x9E3779B9u * static_cast<uint32_t>(v.seed);
    for (size_t i = 0; i < len && start + i < n; ++i) {
      double t = static_cast<double>(i) / kRate;
      double u = static_cast<double>(i) / static_cast<double>(std::max<size_t>(len, 1));
      // Equal times cover equal pitch intervals: from 880 to 220 Hz the halfway point is 440, not
      // 550.
      double f = v.from * std::pow(v.to / v.from, u);
      // Depth is in semitones, 12 to the octave: a depth of 12 swings between half and double the
      // frequency.
      if (v.vibratoRate > 0) f *= std::pow(2.0, v.vibratoDepth / 12.0 * std::sin(2 * kPi * v.vibratoRate * t));
      // Phase is summed step by step rather than computed from t, so the wave stays continuous
      // while the frequency moves.
      phase += f / kRate;
      phase -= std::floor(phase);
      double s = 0;
      if (v.wave == "sine")
        s = std::sin(2 * kPi * phase);
      else if (v.wave == "square")
        s = phase < v.duty ? 0.8 : -0.8;
      else if (v.wave == "triangle")
        s = 4 * std::fabs(phase - 0.5) - 1;
      else if (v.wave == "saw")
        s = 2 * phase - 1;
      else {
        // Noise: sample-and-hold at the voice's frequency, then a low-pass.
        if (phase < f / kRate || i == 0) {
          // A phase below one step means it has just wrapped, so at 4410 Hz a new level is drawn
          // every 10 samples. The first sample has not wrapped and needs its own test.
          rng = rng * 1664525u + 1013904223u;
          held = ((rng >> 8) & 0xFFFF) / 32767.5 - 1.0;
        }
        s = held;
      }
      if (v.cutFrom > 0) {
        double cut = v.cutFrom * std::pow(v.cutTo / v.cutFrom, u);
        // One-pole low-pass, applied to whichever wave the voice has. At 1000 Hz k is about 0.13:
        // each sample moves lp 13 % of the way to s.
        double k = 1 - std::exp(-2 * kPi * cut / kRate);
        lp += k * (s - lp);
        s = lp * 1.6;
      }
      double env = v.attack > 0 ? std::min(1.0, t / v.attack) : 1.0;
      // Decay counts from the voice's start, not from the end of the attack; after v.decay seconds
      // about 37 % is left.
      if (v.decay > 0) env *= std::exp(-t / v.decay);
      // A short release so no voice ends in a click.
      double left = v.length - t;
      // With 2 ms left the gain is halved.
      if (left < 0.004) env *= left / 0.004;
      mix[start + i] += s * env * v.volume;
    }
  }
  std::vector<int16_t> out;
  out.reserve(n * 2);
  for (double s : mix) {
    // tanh stays within -1..1 however many voices add up, so the product below fits 16 bits; a sum
    // of 1 becomes about 24015.
    double c = std::tanh(s * 1.1);  // soft limit
    auto v = static_cast<int16_t>(std::lround(c * 30000));
    out.push_back(v);
    out.push_back(v);
  }
  return out;
}

// Stops at the first failure, leaving the files already written. The recipe's name becomes the
// file name, so a repeated name overwrites the earlier sound.
int BuildEffects(const std::string& assets, const std::string& outDir, std::string& error) {
  std::vector<EffectRecipe> recipes;
  if (!LoadEffectRecipes(assets + "/sounds/effects.txt", recipes, error)) return 0;
  for (const EffectRecipe& r : recipes) {
    std::string path = outDir + "/" + r.name + ".wav";
    if (!WriteWave(path, RenderEffect(r), 2, kRate)) {
      error = "cannot write " + path;
      return 0;
    }
  }
  return 1;
}
