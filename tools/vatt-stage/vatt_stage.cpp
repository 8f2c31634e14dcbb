// vatt-stage: stage files from and to the stage text format, their checks, and
// the rules simulator that plays a move string through the game's play loop.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "play/play_simulator.h"
#include "play/stage.h"
#include "stage/stage_file_format.h"
#include "stage/stage_text.h"

namespace {

constexpr size_t kMaxInputBytes = 16 * 1024 * 1024;

int Usage() {
  std::fprintf(stderr,
               "usage: vatt-stage compile TEXT [-o FILE.map]\n"
               "       vatt-stage decompile FILE.map\n"
               "       vatt-stage check FILE.map\n"
               "       vatt-stage play FILE.map --moves LETTERS [--speed N] [--out FINAL.map] [--events]\n");
  return 1;
}

int Fail(const std::string& line) {
  std::fprintf(stderr, "vatt-stage: %s\n", line.c_str());
  return 1;
}

bool ReadAll(const std::string& path, std::string* data) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  data->clear();
  char buffer[65536];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    data->append(buffer, static_cast<size_t>(in.gcount()));
    if (data->size() > kMaxInputBytes) return false;
  }
  return !in.bad();
}

bool WriteAll(const std::string& path, const void* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  out.close();
  return static_cast<bool>(out);
}

// Reads and checks a stage file into `s`. Returns 1, or prints the reason.
int LoadStageFile(const std::string& path, Stage& s) {
  std::string data;
  if (!ReadAll(path, &data)) {
    Fail(path + ": cannot be read");
    return 0;
  }
  std::string reason;
  if (!ParseStageFile(reinterpret_cast<const uint8_t*>(data.data()), data.size(), s, &reason)) {
    Fail(path + ": damaged stage file: " + reason);
    return 0;
  }
  return 1;
}

int Compile(int argc, char** argv) {
  if (argc < 1) return Usage();
  std::string input = argv[0], output;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc)
      output = argv[++i];
    else
      return Usage();
  }
  if (output.empty()) {
    const size_t dot = input.find_last_of('.');
    const size_t slash = input.find_last_of('/');
    output = (dot != std::string::npos && (slash == std::string::npos || dot > slash) ? input.substr(0, dot) : input) +
             ".map";
  }
  std::string text;
  if (!ReadAll(input, &text)) return Fail(input + ": cannot be read");
  auto s = std::make_unique<Stage>();
  std::string error;
  if (!CompileStageText(text, *s, &error)) return Fail(input + ": " + error);
  const std::vector<uint8_t> file = WriteStageFile(*s);
  if (!WriteAll(output, file.data(), file.size())) return Fail(output + ": cannot be written");
  return 0;
}

int Decompile(int argc, char** argv) {
  if (argc != 1) return Usage();
  auto s = std::make_unique<Stage>();
  if (!LoadStageFile(argv[0], *s)) return 1;
  std::fputs(DecompileStage(*s).c_str(), stdout);
  return 0;
}

int Check(int argc, char** argv) {
  if (argc != 1) return Usage();
  auto s = std::make_unique<Stage>();
  if (!LoadStageFile(argv[0], *s)) return 1;
  std::printf("%s: ok: %d warps, start %d,%d, extent %dx%d, view %d,%d, tile set %d\n", argv[0], s->warpCount,
              s->playerX, s->playerY, s->stageWidth, s->stageHeight, s->viewStartX, s->viewStartY, s->tileSetNumber);
  return 0;
}

int Play(int argc, char** argv) {
  if (argc < 1) return Usage();
  const std::string input = argv[0];
  std::string moves, output;
  bool haveMoves = false, events = false;
  int speed = 4;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--moves" && i + 1 < argc) {
      moves = argv[++i];
      haveMoves = true;
    } else if (a == "--speed" && i + 1 < argc) {
      const std::string v = argv[++i];
      char* end = nullptr;
      const long n = std::strtol(v.c_str(), &end, 10);
      if (v.empty() || *end != '\0' || n < 1 || n > 32) return Fail("--speed takes a number 1..32, not '" + v + "'");
      speed = static_cast<int>(n);
    } else if (a == "--out" && i + 1 < argc) {
      output = argv[++i];
    } else if (a == "--events") {
      events = true;
    } else {
      return Usage();
    }
  }
  if (!haveMoves) return Usage();
  for (char c : moves) {
    if (c != 'U' && c != 'D' && c != 'L' && c != 'R' && c != '.' && c != ' ' && c != '\t' && c != '\n') {
      return Fail(std::string("--moves takes the letters U D L R and '.', not '") + c + "'");
    }
  }
  if (!LoadStageFile(input, stage)) return 1;
  const SimulationResult r = SimulateStage(stage, moves, speed);
  if (events) {
    for (const std::string& e : r.effects) std::printf("effect %s\n", e.c_str());
  }
  if (r.limitReached) {
    std::fprintf(stderr, "vatt-stage: stopped after %lld frames with no move taken\n",
                 static_cast<long long>(kSimulationIdleLimit));
  }
  if (!output.empty()) {
    const std::vector<uint8_t> file = WriteStageFile(stage);
    if (!WriteAll(output, file.data(), file.size())) return Fail(output + ": cannot be written");
  }
  std::printf("%s\n", SimulationSummary(r).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "compile") return Compile(argc - 2, argv + 2);
  if (command == "decompile") return Decompile(argc - 2, argv + 2);
  if (command == "check") return Check(argc - 2, argv + 2);
  if (command == "play") return Play(argc - 2, argv + 2);
  return Usage();
}
