/*
 * Checks on real files, links and processes that replacing a file's contents leaves either the new
 * contents or no trace. The replacement goes through a temporary file named after the target, a
 * process id and six characters, and stale ones are recognised by that name and by whether the
 * process still runs. Tests that write start from an emptied folder of their own, so a listing of
 * it afterwards can be compared exactly.
 */
#include "platform/file_replace.h"
#include "../temp_folder.h"

#include <gtest/gtest.h>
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
  // _exit skips exit handlers and stream flushing, so the child does not repeat output buffered by
  // the test program.
  if (pid == 0) ::_exit(0);
  // Until it is waited for, an ended child still holds its process id and would look alive.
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
  // Near misses: five or seven characters at the end, no process id, a letter within it, a
  // character that is no letter or digit, a wrong separator, another target.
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
  // The parent process serves as a writer that is still running.
  const std::string alive = "common.sav." + std::to_string(::getppid()) + "-Ab12Cd";
  for (const std::string& n :
       {dead, alive, std::string("common.sav.XXXXXX"), std::string("common.sav.bak"), std::string("notes.txt")})
    Touch(dir / n);
  // A folder stays even though its name fits and its process has ended.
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
  // The mask belongs to the whole process, so it is set for a known result, 0666 less 022 being
  // 0644, and put back below.
  const mode_t mask = ::umask(022);
  ASSERT_EQ(ReplaceFileContents(path, "abc", 3, &error), 1) << error;
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  // 0640 is not what the mask would give, so finding it again proves the mode was carried over.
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
  ASSERT_EQ(ReplaceFileContents((dir / "two").string(), "new", 3, &error), 1) << error;
  // Had the link itself been replaced, it would now be a plain file and real/f would keep its old
  // byte.
  EXPECT_TRUE(fs::is_symlink(dir / "two"));
  EXPECT_EQ(fs::file_size(dir / "real" / "f"), 3u);
  // A folder cannot be renamed over: the call fails and leaves no temporary file.
  EXPECT_EQ(ReplaceFileContents((dir / "real").string(), "x", 1, &error), 0);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(Names(dir), (std::set<std::string>{"one", "real", "two"}));
}
