#include "system/file_replace.h"
#include "../temp_folder.h"
#include "system/file_read.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace {

fs::path Folder(const char* name) {
  fs::path dir = testtemp::SuiteFolder("vatt-replace") / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

void Touch(const fs::path& p) { std::ofstream(p) << "x"; }

// The id of a process that has ended (and was reaped).
pid_t EndedProcess() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return pid;
}

std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

}  // namespace

TEST(FileReplace, TemporaryNamesAreToldApartExactly) {
  pid_t pid = 0;
  EXPECT_TRUE(IsReplaceTemporaryName("common.sav.4242-aB3xYz", "common.sav", &pid));
  EXPECT_EQ(pid, 4242);
  for (const char* other : {"common.sav", "common.sav.damaged-20240101-120000", "common.sav.4242-aB3xY",
                            "common.sav.4242-aB3xYz1", "common.sav.-aB3xYz", "common.sav.42x2-aB3xYz",
                            "common.sav.4242-aB3.Yz", "common.savX4242-aB3xYz", "other.sav.4242-aB3xYz"})
    EXPECT_FALSE(IsReplaceTemporaryName(other, "common.sav", &pid)) << other;
}

// A killed writer's temporary file goes at the next start; the file of a
// writer still running, and every file of another name, stay.
TEST(FileReplace, OnlyLeftoversOfEndedRunsAreRemoved) {
  const fs::path dir = Folder("stale");
  const std::string target = (dir / "common.sav").string();
  Touch(target);
  const std::string dead = "common.sav." + std::to_string(EndedProcess()) + "-Ab12Cd";
  const std::string alive = "common.sav." + std::to_string(::getppid()) + "-Ab12Cd";
  for (const std::string& n :
       {dead, alive, std::string("common.sav.XXXXXX"), std::string("common.sav.bak"), std::string("notes.txt")})
    Touch(dir / n);
  fs::create_directory(dir / ("common.sav." + std::to_string(EndedProcess()) + "-dir123"));
  EXPECT_EQ(RemoveStaleReplaceTemporaries(target), 1);
  const std::set<std::string> left = Names(dir);
  EXPECT_EQ(left.count(dead), 0u);
  EXPECT_EQ(left.size(), 6u);
}

TEST(FileReplace, NewFileFollowsTheUmaskAndOldFileKeepsItsMode) {
  const fs::path dir = Folder("mode");
  const std::string path = (dir / "f").string();
  std::string error;
  const mode_t mask = ::umask(022);
  ASSERT_EQ(ReplaceFileContents(path, "abc", 3, &error), 1) << error;
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_EQ(ReplaceFileContents(path, "de", 2, &error), 1) << error;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(st.st_size, 2);
  ::umask(mask);
  EXPECT_EQ(Names(dir), std::set<std::string>{"f"});
}

TEST(FileReplace, WriteGoesThroughLinksAndAFailureLeavesNothing) {
  const fs::path dir = Folder("links");
  fs::create_directory(dir / "real");
  Touch(dir / "real" / "f");
  fs::create_symlink("real/f", dir / "one");
  fs::create_symlink("one", dir / "two");
  EXPECT_EQ(ResolveWriteTarget((dir / "two").string()), (dir / "real" / "f").string());
  std::string error;
  ASSERT_EQ(ReplaceFileContents((dir / "two").string(), "new", 3, &error, kReplaceThroughLink), 1) << error;
  EXPECT_TRUE(fs::is_symlink(dir / "two"));
  EXPECT_EQ(fs::file_size(dir / "real" / "f"), 3u);
  // A folder cannot be renamed over: the call fails and leaves no temporary file.
  EXPECT_EQ(ReplaceFileContents((dir / "real").string(), "x", 1, &error), 0);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(Names(dir), (std::set<std::string>{"one", "real", "two"}));
}

// A folder of the player's (stages unpacked from an archive, the replays) may
// hold a link into someone else's file: a write replaces the link, and the
// file it led to keeps every byte.
TEST(FileReplace, ALinkInAPlayersFolderIsReplacedNotWrittenThrough) {
  const fs::path dir = Folder("link-itself");
  fs::create_directory(dir / "stages");
  std::ofstream(dir / "precious.txt") << "precious";
  fs::create_symlink("../precious.txt", dir / "stages" / "shared.map");
  ::link((dir / "precious.txt").c_str(), (dir / "stages" / "hard.map").c_str());
  std::string error;
  ASSERT_EQ(ReplaceFileContents((dir / "stages" / "shared.map").string(), "new", 3, &error), 1) << error;
  ASSERT_EQ(ReplaceFileContents((dir / "stages" / "hard.map").string(), "new", 3, &error), 1) << error;
  EXPECT_FALSE(fs::is_symlink(dir / "stages" / "shared.map"));
  EXPECT_EQ(fs::file_size(dir / "stages" / "shared.map"), 3u);
  std::ifstream in(dir / "precious.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");
  EXPECT_EQ(Names(dir / "stages"), (std::set<std::string>{"hard.map", "shared.map"}));
}

// A best record the game can no longer read is as good as lost: a file kept
// with a mode its owner cannot read passes on its other bits, never that.
TEST(FileReplace, ANewFileNeverInheritsAModeItsOwnerCannotRead) {
  const fs::path dir = Folder("unreadable-mode");
  const std::string path = (dir / "stage000-steps.vrp").string();
  Touch(path);
  ASSERT_EQ(::chmod(path.c_str(), 0240), 0);
  std::string error;
  for (int32_t rule : {kReplaceTheLink, kReplaceThroughLink}) {
    ASSERT_EQ(ReplaceFileContents(path, "ab", 2, &error, rule), 1) << error;
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    ASSERT_EQ(::chmod(path.c_str(), 0240), 0);
  }
}

// A group (a stage's text and its compiled file) that cannot be written
// whole leaves every old file as it was and no temporary file: here the
// second file does not fit under the limit of a file's size.
TEST(FileReplace, AGroupThatDoesNotFitLeavesTheOldFilesWhole) {
  const fs::path dir = Folder("group");
  const std::string text = (dir / "aaa.txt").string(), map = (dir / "aaa.map").string();
  std::ofstream(text) << "old text";
  std::ofstream(map) << "old map";
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{8192, 8192};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::string error;
    size_t renamed = 9;
    const std::vector<FileContents> files = {{map, std::vector<uint8_t>(12300, 1)},
                                             {text, std::vector<uint8_t>(100, 'x')}};
    const int ok = ReplaceFileGroup(files, &error, &renamed);
    ::_exit(ok == 0 && renamed == 0 && error.find("aaa.map") != std::string::npos ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(fs::file_size(text), 8u);
  EXPECT_EQ(fs::file_size(map), 7u);
  EXPECT_EQ(Names(dir), (std::set<std::string>{"aaa.map", "aaa.txt"}));
  // Whole, both are replaced, the last one named last.
  std::vector<std::string> steps;
  static std::vector<std::string>* seen = nullptr;
  seen = &steps;
  SetReplaceStepHook([](const char* step, const std::string& path) {
    if (std::string(step) == "rename") seen->push_back(fs::path(path).filename().string());
  });
  std::string error;
  size_t renamed = 0;
  EXPECT_EQ(ReplaceFileGroup({{map, {1, 2}}, {text, {3}}}, &error, &renamed), 1) << error;
  SetReplaceStepHook(nullptr);
  EXPECT_EQ(renamed, 2u);
  EXPECT_EQ(steps, (std::vector<std::string>{"aaa.map", "aaa.txt"}));
  EXPECT_EQ(fs::file_size(text), 1u);
  EXPECT_EQ(Names(dir), (std::set<std::string>{"aaa.map", "aaa.txt"}));
}

// A save killed before its rename leaves a temporary file of any name in a
// folder only the game writes; the next start removes every one whose writer
// has ended, whatever file it was to replace.
TEST(FileReplace, LeftoversOfEveryFileOfAFolderGo) {
  const fs::path dir = Folder("stale-any");
  const std::string dead = std::to_string(EndedProcess());
  const std::string alive = std::to_string(::getppid());
  for (const std::string& n :
       {"bbb.txt." + dead + "-Ab12Cd", "aaa.sol." + dead + "-x1Y2z3", "broken name.txt." + dead + "-QQQQQQ",
        "ccc.txt." + alive + "-Ab12Cd", std::string("ccc.txt"), "ddd.txt." + dead + "-short", "." + dead + "-Ab12Cd"})
    Touch(dir / n);
  pid_t pid = 0;
  EXPECT_TRUE(IsAnyReplaceTemporaryName("bbb.txt.42-Ab12Cd", &pid));
  EXPECT_EQ(pid, 42);
  EXPECT_EQ(RemoveStaleReplaceTemporariesIn(dir.string()), 3);
  EXPECT_EQ(Names(dir), (std::set<std::string>{"ccc.txt." + alive + "-Ab12Cd", "ccc.txt", "ddd.txt." + dead + "-short",
                                               "." + dead + "-Ab12Cd"}));
}

// A pipe or a device where a file should be would hang the reader until
// someone writes to it: it is refused at once, as unreadable, and a missing
// file is told apart from one that is there.
TEST(FileRead, PipesAndDevicesAreRefusedAtOnceAndMissingIsToldApart) {
  const fs::path dir = Folder("pipes");
  ASSERT_EQ(::mkfifo((dir / "common.sav").c_str(), 0600), 0);
  fs::create_symlink("nowhere", dir / "dangling");
  std::ofstream(dir / "small") << "12345";
  std::vector<uint8_t> bytes;
  std::string why;
  EXPECT_EQ(ReadSmallFile((dir / "common.sav").string(), 100, &bytes, &why), kReadFailed);
  EXPECT_NE(why.find("not a plain file"), std::string::npos) << why;
  EXPECT_EQ(ReadSmallFile("/dev/zero", 100, &bytes, &why), kReadFailed);
  EXPECT_EQ(ReadSmallFile(dir.string(), 100, &bytes, &why), kReadFailed);
  EXPECT_EQ(ReadSmallFile((dir / "dangling").string(), 100, &bytes, &why), kReadFailed);
  EXPECT_EQ(ReadSmallFile((dir / "none").string(), 100, &bytes, &why), kReadMissing);
  EXPECT_EQ(ReadSmallFile((dir / "small").string(), 4, &bytes, &why), kReadTooLarge);
  ASSERT_EQ(ReadSmallFile((dir / "small").string(), 5, &bytes, &why), kReadOk);
  EXPECT_EQ(bytes.size(), 5u);
  EXPECT_EQ(OpenRegularFileStream((dir / "common.sav").string()), nullptr);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_TRUE(SameFile((dir / "small").string(), (dir / "." / "small").string()));
  EXPECT_FALSE(SameFile((dir / "small").string(), (dir / "none").string()));
}

// The buffer starts at the size the file tells and grows while more comes:
// a file whose size says nothing (one of /proc) is read whole, and the limit
// still holds.
TEST(FileRead, ReadsAsMuchAsTheFileHoldsWhateverItsSizeSays) {
  const fs::path dir = Folder("sizes");
  std::string text;
  for (int i = 0; i < 3000; ++i) text += std::to_string(i) + ",";
  std::ofstream(dir / "large") << text;
  std::vector<uint8_t> bytes;
  std::string why;
  ASSERT_EQ(ReadSmallFile((dir / "large").string(), size_t{64} << 20, &bytes, &why), kReadOk);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), text);
  ASSERT_EQ(ReadSmallFile("/proc/self/status", size_t{1} << 20, &bytes, &why), kReadOk) << why;
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 5), "Name:");
  EXPECT_EQ(ReadSmallFile("/proc/self/status", 8, &bytes, &why), kReadTooLarge);
}
