// vatt-stage: stage files from and to the stage text format, their checks, the
// rules simulator that plays a move string through the game's play loop, and
// the replays: one run against its stage file, or every replay of a save
// folder checked against the stage files of a data folder. The commands for
// box-pushing collections, LURD lines and stage codes are in
// level_commands.cpp.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "help/printable_text.h"
#include "level_commands.h"
#include "levels/level_collection.h"
#include "levels/level_stage.h"
#include "levels/lurd.h"
#include "packed/archive.h"
#include "packed/packed_codec.h"
#include "play/play_simulator.h"
#include "play/stage.h"
#include "solver/solver.h"
#include "stage/replay_file.h"
#include "stage/replay_run.h"
#include "stage/sha256.h"
#include "stage/stage_check.h"
#include "stage/stage_file_format.h"
#include "stage/stage_text.h"
#include "stage_help.h"
#include "stage_tool_io.h"
#include "system/file_read.h"

namespace {

// The stage number a file name like "stage012.map" stands for; 0 otherwise.
int32_t StageNumberOfName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.size() < 8 || name.compare(0, 5, "stage") != 0) return 0;
  int32_t n = 0;
  for (size_t i = 5; i < 8; ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    n = n * 10 + (name[i] - '0');
  }
  return n;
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
  std::string text, why;
  if (SameFile(input, output)) return Fail(output + " is the input " + input + "; give another -o");
  if (!ReadAll(input, &text, &why)) return Fail(input + ": cannot be read: " + why);
  auto s = std::make_unique<Stage>();
  std::string error;
  if (!CompileStageText(text, *s, &error)) return Fail(input + ": " + error);
  return WriteOutput(output, WriteStageFile(*s), {input});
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
  const std::string name = PrintableText(argv[0]);
  std::printf("%s: ok: %d warps, start %d,%d, extent %dx%d, view %d,%d, tile set %d\n", name.c_str(), s->warpCount,
              s->playerX, s->playerY, s->stageWidth, s->stageHeight, s->viewStartX, s->viewStartY, s->tileSetNumber);
  // What loads may still not play as meant: warnings, not a refusal.
  for (const StageProblem& p : CheckStage(*s))
    std::printf("%s: warning: %s\n", name.c_str(), DescribeProblem(p).c_str());
  return 0;
}

// The bytes the process holds in memory now (0 when the system does not say).
long long ResidentBytes() {
  std::FILE* in = std::fopen("/proc/self/statm", "r");
  if (in == nullptr) return 0;
  long long pages = 0, resident = 0;
  const int got = std::fscanf(in, "%lld %lld", &pages, &resident);
  std::fclose(in);
  return got == 2 ? resident * static_cast<long long>(sysconf(_SC_PAGESIZE)) : 0;
}

// The options of solve, as the command line gives them.
struct SolveCommand {
  std::string input;
  SolveOptions options;
  long long memoryMB = kToolSolveMemoryMB;
  long long levelNumber = 0;
  bool verbose = false, lurd = false;
};

// Reads solve's command line into *c; returns -1, or the exit status of a
// usage error or a bad value (its message printed).
int ParseSolve(int argc, char** argv, SolveCommand* c) {
  if (argc < 1) return Usage();
  c->input = argv[0];
  SolveOptions& options = c->options;
  std::string error;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    long long n = 0;
    if (a == "--any") {
      options.any = true;
    } else if (a == "--pushes") {
      options.pushes = true;
    } else if (a == "--lurd") {
      c->lurd = true;
    } else if (a == "--verbose") {
      c->verbose = true;
    } else if (i + 1 >= argc) {  // NOLINT(bugprone-branch-clone): a missing value, like an unknown option
      return Usage();
    } else if (a == "--speed") {
      if (!ParseCount(a, argv[++i], 1, 32, &n, &error)) return Fail(error);
      options.speed = static_cast<int32_t>(n);
    } else if (a == "--max-states") {
      if (!ParseCount(a, argv[++i], 1, 1LL << 40, &n, &error)) return Fail(error);
      options.maxStates = n;
    } else if (a == "--level") {
      if (!ParseCount(a, argv[++i], 1, static_cast<long long>(kMaxCollectionLevels), &n, &error)) return Fail(error);
      c->levelNumber = n;
    } else if (a == "--max-memory") {
      if (!ParseCount(a, argv[++i], 16, 1LL << 24, &n, &error)) return Fail(error);
      c->memoryMB = n;
    } else if (a == "--threads") {
      if (!ParseCount(a, argv[++i], 1, 256, &n, &error)) return Fail(error);
      options.threads = static_cast<int32_t>(n);
    } else if (a == "--max-seconds") {
      const std::string v = argv[++i];
      char* end = nullptr;
      const double seconds = std::strtod(v.c_str(), &end);
      if (v.empty() || *end != '\0' || !(seconds > 0) || seconds > 1e9) {
        return Fail("--max-seconds takes a number of seconds above 0, not '" + v + "'");
      }
      options.maxSeconds = seconds;
    } else {
      return Usage();
    }
  }
  return -1;
}

int Solve(int argc, char** argv) {
  SolveCommand command;
  if (const int status = ParseSolve(argc, argv, &command); status >= 0) return status;
  const std::string& input = command.input;
  SolveOptions& options = command.options;
  const long long levelNumber = command.levelNumber, memoryMB = command.memoryMB;
  const bool verbose = command.verbose;
  bool lurd = command.lurd;
  std::string error;
  auto loaded = std::make_unique<Stage>();
  // A box-pushing collection's level (the first unless --level names
  // another), or a stage file.
  const bool collection = IsCollectionFileName(input);
  if (collection) {
    if (!StageOfCollectionLevel(input, levelNumber > 0 ? static_cast<int32_t>(levelNumber) : 1, 0, *loaded, nullptr,
                                &error)) {
      return Fail(input + ": " + error);
    }
    lurd = true;
  } else if (levelNumber > 0) {
    return Fail("--level is for a collection file (.xsb, .sok, .slc), not " + input);
  } else if (!LoadStageFile(input, *loaded)) {
    return 1;
  }
  // The budget is for the whole process: what it holds already (the program,
  // the stage) is taken off the search's share.
  options.maxMemory = std::max<long long>(memoryMB * (1LL << 20) - ResidentBytes(), 1LL << 20);
  SolveResult r;
  if (std::getenv("VATT_SOLVE_FRAMED") != nullptr) options.noShortcuts = true;
  if (std::getenv("VATT_SOLVE_NO_MACROS") != nullptr) options.noMacros = true;
  ::Solve(*loaded, options, &r);
  if (verbose || std::getenv("VATT_SOLVE_STATS") != nullptr) {
    std::fprintf(stderr, "expanded %lld (settled %lld), met %lld, %lld MB\n", static_cast<long long>(r.states),
                 static_cast<long long>(r.settledStates), static_cast<long long>(r.storedStates),
                 static_cast<long long>(r.memoryBytes >> 20));
    std::fprintf(stderr, "pruned dead-cells=%lld freeze=%lld corral=%lld bipartite=%lld\n",
                 static_cast<long long>(r.prunedDeadCells), static_cast<long long>(r.prunedFreeze),
                 static_cast<long long>(r.prunedCorral), static_cast<long long>(r.prunedBipartite));
  }
  char tail[128];
  switch (r.code) {
    case kSolveSolved: {
      // The line is played through the game's own loop before it is shown.
      const SimulationResult check = SimulateStage(*loaded, r.moves, options.speed);
      if (check.cleared != 1 || check.steps != r.steps) {
        return Fail("solver bug: the line found gives " + SimulationSummary(check) + " instead of a clear in " +
                    std::to_string(r.steps) + " steps: " + r.moves);
      }
      std::snprintf(tail, sizeof tail, "solved steps=%d states=%lld seconds=%.2f optimal=%d pushes=%d", r.steps,
                    static_cast<long long>(r.states), r.seconds, r.optimal ? 1 : 0, r.pushes);
      std::printf("%s\n%s\n", r.moves.c_str(), tail);
      if (lurd) {
        // The same line as box-pushing players write it.
        LurdPlay play;
        std::string letters;
        if (!MovesToLurd(*loaded, r.moves, options.speed, &play, &letters, &error)) return Fail(error);
        std::printf("lurd %s\n", letters.c_str());
      }
      return 0;
    }
    case kSolveUnsolvable:
      std::printf("unsolvable states=%lld seconds=%.2f\n", static_cast<long long>(r.states), r.seconds);
      return 2;
    case kSolveGaveUp:
      std::printf("gave-up states=%lld seconds=%.2f\n", static_cast<long long>(r.states), r.seconds);
      if (r.limit == "--max-memory") {
        std::fprintf(stderr, "vatt-stage: gave up: memory (--max-memory %lld MB reached)\n", memoryMB);
      } else {
        std::fprintf(stderr, "vatt-stage: %s reached\n", r.limit.c_str());
      }
      return 3;
    default: return Fail(input + ": " + (r.message.empty() ? std::string("the solver failed") : r.message));
  }
}

int Play(int argc, char** argv) {
  if (argc < 1) return Usage();
  const std::string input = argv[0];
  std::string moves, output, replayPath;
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
    } else if (a == "--replay" && i + 1 < argc) {
      replayPath = argv[++i];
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
  for (const std::string& out : {output, replayPath}) {
    if (!out.empty() && SameFile(input, out)) return Fail(out + " is the input " + input + "; give another output");
  }
  std::string bytes;
  auto loaded = std::make_unique<Stage>();
  Stage& stage = *loaded;
  if (!LoadStageFile(input, stage, &bytes)) return 1;
  std::vector<LineEntry> line;
  const SimulationResult r = SimulateStage(stage, moves, speed, replayPath.empty() ? nullptr : &line, &stage);
  if (events) {
    for (const std::string& e : r.effects) std::printf("effect %s\n", e.c_str());
  }
  if (r.limitReached) {
    std::fprintf(stderr, "vatt-stage: stopped after %lld frames with no move taken\n",
                 static_cast<long long>(kSimulationIdleLimit));
  }
  if (!output.empty() && WriteOutput(output, WriteStageFile(stage), {input}) != 0) return 1;
  if (!replayPath.empty()) {
    Replay replay;
    replay.stageNumber = StageNumberOfName(input);
    replay.stageHash = Sha256Of(bytes.data(), bytes.size());
    replay.speedRule = kSpeedRuleFixed;
    replay.introCalls = 0;
    SetReplayLine(line, speed, &replay);
    replay.cleared = static_cast<uint8_t>(r.cleared);
    replay.steps = static_cast<uint32_t>(r.steps);
    replay.pushes = static_cast<uint32_t>(r.pushes);
    replay.time = replay.attemptTime = r.time;
    replay.playerX = static_cast<uint16_t>(r.playerX);
    replay.playerY = static_cast<uint16_t>(r.playerY);
    if (WriteOutput(replayPath, BuildReplay(replay), {input}) != 0) return 1;
  }
  std::printf("%s\n", SimulationSummary(r).c_str());
  return 0;
}

// The replay run against the stage file's bytes: 0 ok, 1 mismatch, 2 the
// stage is not the one it was played on. Prints the result line.
int RunAgainst(const Replay& replay, const std::string& stageBytes, std::string* difference, bool print) {
  if (Sha256Of(stageBytes.data(), stageBytes.size()) != replay.stageHash) return 2;
  auto start = std::make_unique<Stage>();
  std::string reason;
  if (!StageStartFromFile(reinterpret_cast<const uint8_t*>(stageBytes.data()), stageBytes.size(), replay.introCalls,
                          start.get(), &reason)) {
    *difference = "damaged stage file: " + reason;
    return 2;
  }
  const ReplayRun run = RunReplay(*start, replay);
  if (print) std::printf("%s\n", SimulationSummary(run.result).c_str());
  return ReplayResultMatches(replay, run, difference) ? 0 : 1;
}

int ReplayCommand(int argc, char** argv) {
  if (argc != 2) return Usage();
  const std::string stagePath = argv[0], replayPath = argv[1];
  Replay replay;
  std::string reason;
  if (!ReadReplayFile(replayPath, &replay, &reason)) return Fail(replayPath + ": damaged replay: " + reason);
  std::string bytes, why;
  if (!ReadAll(stagePath, &bytes, &why)) return Fail(stagePath + ": cannot be read: " + why);
  std::string difference;
  const int code = RunAgainst(replay, bytes, &difference, true);
  if (code == 2 && difference.empty()) {
    return Fail(replayPath + ": played on another version of " + stagePath + " (its SHA-256 differs)");
  }
  if (code != 0) return Fail(replayPath + ": " + (code == 2 ? "" : "result differs: ") + difference);
  return 0;
}

// The plain bytes of a data file as the game's loader finds it: the archive
// pair's entry first, else the loose file, decoded by its extension.
bool ReadDataFile(const std::string& dataDir, const std::string& name, std::string* plain) {
  std::string packed;
  ArchiveRecord record;
  const std::string base = dataDir + "/Vatt_dat";
  if (FindArchiveEntry(base, name, &record)) {
    const uint32_t size = record.end - record.start;
    if (size > kMaxInputBytes) return false;
    std::FILE* f = OpenRegularFileStream(base + ".afd");
    if (f == nullptr) return false;
    packed.resize(size);
    const bool ok =
        fseeko(f, static_cast<off_t>(record.start), SEEK_SET) == 0 && std::fread(packed.data(), 1, size, f) == size;
    std::fclose(f);
    if (!ok) return false;
  } else if (!ReadAll(dataDir + "/" + name, &packed)) {
    return false;
  }
  const int32_t encoding = PackedEncodingOfName(name);
  if (encoding == kPackedNone) {
    *plain = std::move(packed);
    return true;
  }
  std::vector<uint8_t> in(packed.begin(), packed.end()), out;
  if (!DecodePacked(in, encoding, &out) || out.size() > kMaxInputBytes) return false;
  plain->assign(out.begin(), out.end());
  return true;
}

int Verify(int argc, char** argv) {
  if (argc != 2) return Usage();
  const std::string dataDir = argv[0], folder = std::string(argv[1]) + "/replays";
  std::vector<std::string> names;
  DIR* d = opendir(folder.c_str());
  if (d == nullptr) return Fail(folder + ": cannot be read: " + std::strerror(errno) + "; nothing verified");
  while (dirent* e = readdir(d)) {
    const std::string n = e->d_name;
    if (n.size() > 4 && n.compare(n.size() - 4, 4, ".vrp") == 0) names.push_back(n);
  }
  closedir(d);
  // A folder with nothing to check proves nothing: a wrong folder given
  // must not pass for one whose replays are all fine.
  if (names.empty()) return Fail(folder + ": no replays (*.vrp) to verify");
  std::sort(names.begin(), names.end());
  int failed = 0;
  for (const std::string& name : names) {
    Replay replay;
    std::string reason, bytes, difference;
    char stageName[32];
    const char* verdict = "ok";
    if (!ReadReplayFile(folder + "/" + name, &replay, &reason)) {
      verdict = "damaged";
      difference = reason;
    } else {
      std::snprintf(stageName, sizeof stageName, "stage%03d.map.af", replay.stageNumber);
      if (!ReadDataFile(dataDir, stageName, &bytes)) {
        verdict = "stage changed";
        difference = std::string(stageName) + " cannot be read";
      } else {
        const int code = RunAgainst(replay, bytes, &difference, false);
        verdict = code == 0 ? "ok" : code == 1 ? "mismatch" : "stage changed";
      }
    }
    if (std::strcmp(verdict, "ok") != 0) ++failed;
    std::printf("%s: %s%s%s\n", PrintableText(name).c_str(), verdict, difference.empty() ? "" : ": ",
                PrintableText(difference).c_str());
  }
  std::printf("%zu replays: %zu ok, %d failed\n", names.size(), names.size() - static_cast<size_t>(failed), failed);
  // The count of failures, held below the statuses that shells give meanings.
  return failed > 125 ? 125 : failed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "--help" || command == "-h") {
    std::fputs(FormatHelp(StageToolHelp()).c_str(), stdout);
    return 0;
  }
  if (command == "--version") {
    std::printf("%s\n", FormatVersion(StageToolHelp()).c_str());
    return 0;
  }
  if (command == "compile") return Compile(argc - 2, argv + 2);
  if (command == "decompile") return Decompile(argc - 2, argv + 2);
  if (command == "check") return Check(argc - 2, argv + 2);
  if (command == "play") return Play(argc - 2, argv + 2);
  if (command == "replay") return ReplayCommand(argc - 2, argv + 2);
  if (command == "verify") return Verify(argc - 2, argv + 2);
  if (command == "solve") return Solve(argc - 2, argv + 2);
  if (command == "import") return ImportCommand(argc - 2, argv + 2);
  if (command == "export") return ExportCommand(argc - 2, argv + 2);
  if (command == "lurd") return LurdCommand(argc - 2, argv + 2);
  if (command == "code") return CodeCommand(argc - 2, argv + 2);
  return Usage();
}
