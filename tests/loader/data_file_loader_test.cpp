// The data file loader: every form a data file comes in, the archive entry
// winning over a loose file, temporary files kept out of the data folder and
// deleted again, unusable list records, and the forced exit.
#include "loader/data_file_loader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "../temp_folder.h"
#include "packed/archive.h"
#include "platform/platform.h"
#include "text/text_catalogue.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

int hookCalls = 0;
void CountHook(void*) { ++hookCalls; }

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

void WriteBytes(const std::string& path, const Bytes& b) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes Packed(int32_t encoding, const Bytes& plain) {
  Bytes out;
  EXPECT_EQ(EncodePacked(plain, encoding, &out), 1);
  return out;
}

// Names and contents of the files of a folder.
std::map<std::string, Bytes> Snapshot(const std::string& dir) {
  std::map<std::string, Bytes> files;
  for (const auto& e : fs::directory_iterator(dir)) files[e.path().filename().string()] = ReadBytes(e.path().string());
  return files;
}

size_t CountFiles(const std::string& dir) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

class DataFileLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dataDir_ = testtemp::MakeFolder("vatt-data");
    ASSERT_FALSE(dataDir_.empty());
    scratch_ = dataDir_ + "-src";
    fs::create_directory(scratch_);
    oldDir_ = fs::current_path();
    fs::current_path(dataDir_);  // the game runs inside its data folder
    SetArchiveBase("Vatt_dat");
    savedHooks_ = gForcedExitHooks;
    gForcedExitHooks.releaseDevices = CountHook;
    hookCalls = 0;
    gForcedExitStarted = false;
    PlatformEvent e;
    while (PlatformPollEvent(&e)) {}
    tempDir_ = PlatformTempDir();
    ASSERT_FALSE(tempDir_.empty());
    tempFilesBefore_ = CountFiles(tempDir_);
  }
  void TearDown() override {
    fs::current_path(oldDir_);
    fs::remove_all(dataDir_);
    fs::remove_all(scratch_);
    SetArchiveBase("");
    gForcedExitHooks = savedHooks_;
  }
  // Writes the archive pair into the data folder from (name, contents).
  void MakeArchive(const std::vector<std::pair<std::string, Bytes>>& entries) {
    std::vector<ArchiveInput> inputs;
    for (size_t i = 0; i < entries.size(); ++i) {
      std::string path = scratch_ + "/" + std::to_string(i);
      WriteBytes(path, entries[i].second);
      inputs.push_back({entries[i].first, path});
    }
    ASSERT_EQ(WriteArchiveEntries("Vatt_dat", inputs), 1);
  }
  bool QuitPosted() {
    PlatformEvent e;
    bool quit = false;
    while (PlatformPollEvent(&e))
      if (e.type == kEventQuit) quit = true;
    return quit;
  }
  std::string dataDir_, scratch_, tempDir_;
  fs::path oldDir_;
  ForcedExitHooks savedHooks_;
  size_t tempFilesBefore_ = 0;
};

TEST_F(DataFileLoaderTest, EveryFormLoadsAndOnlyTemporaryFilesAreDeleted) {
  const Bytes stage = Text(std::string("stage\0\0\0\0\0\0\0\0 contents", 22)),
              picture = Text("BM picture bytes bytes bytes");
  const Bytes sound = Text("RIFF....WAVEfmt sound"), archived = Text("from the archive");
  WriteBytes("stage001.map.af", Packed(kPackedRun, stage));
  WriteBytes("stage001.map", Text("a loose plain file sharing the decoded name"));
  WriteBytes("STAGE002.MAP.AF", Packed(kPackedRun, stage));
  WriteBytes("title.bmp.af2", Packed(kPackedRepeat, picture));
  WriteBytes("ok.wav.af3", Packed(kPackedHuffman, sound));
  WriteBytes("readme.txt", Text("plain"));
  WriteBytes("logo.bmp.af", Packed(kPackedRun, Text("the loose one")));
  WriteBytes("inside.txt", Text("the loose one"));
  const std::string longName = std::string(235, 'n') + ".bmp.af";  // near the longest an entry may have
  MakeArchive({{"logo.bmp.af", Packed(kPackedRun, archived)},
               {longName, Packed(kPackedRun, archived)},
               {"inside.txt", archived},
               {"end.mpw2.af3", Packed(kPackedHuffman, archived)}});
  const auto before = Snapshot(dataDir_);

  struct Case {
    const char* name;
    Bytes contents;
    const char* returnedTail;  // the returned name ends so
    bool temporary;            // a temporary file (deleted by Release)
  } cases[] = {
      {"stage001.map.af", stage, "-stage001.map", true},
      {"STAGE002.MAP.AF", stage, "-STAGE002.MAP", true},  // the extension test ignores case
      {"title.bmp.af2", picture, "-title.bmp", true},
      {"ok.wav.af3", sound, "-ok.wav", true},
      {"readme.txt", Text("plain"), "readme.txt", false},
      {"logo.bmp.af", archived, "-logo.bmp", true},   // the archive wins over the loose file
      {"LOGO.BMP.AF", archived, "-LOGO.BMP", true},   // entry names ignore case
      {"inside.txt", archived, "-inside.txt", true},  // a plain name copied out of the archive
      {"end.mpw2.af3", archived, "-end.mpw2", true},
      {longName.c_str(), archived, "nnnnnnnn.bmp", true},
  };
  for (const Case& c : cases) {
    DataFileLoader loader;
    const std::string got = loader.Load(c.name);
    ASSERT_GE(got.size(), std::string(c.returnedTail).size()) << c.name;
    EXPECT_EQ(got.substr(got.size() - std::string(c.returnedTail).size()), c.returnedTail) << c.name;
    EXPECT_EQ(ReadBytes(got), c.contents) << c.name;
    EXPECT_EQ(got.rfind(tempDir_ + "/", 0) == 0, c.temporary) << c.name;
    loader.Release();
    EXPECT_EQ(fs::exists(got), !c.temporary) << c.name;
    EXPECT_EQ(Snapshot(dataDir_), before) << c.name;
  }
  EXPECT_EQ(hookCalls, 0);
  EXPECT_FALSE(gForcedExitStarted);
  EXPECT_EQ(CountFiles(tempDir_), tempFilesBefore_);
}

TEST_F(DataFileLoaderTest, EmptyArchiveBaseLooksForLooseFilesOnly) {
  WriteBytes("logo.bmp.af", Packed(kPackedRun, Text("loose")));
  MakeArchive({{"logo.bmp.af", Packed(kPackedRun, Text("archived"))}, {"only.txt", Text("archived")}});
  SetArchiveBase("");
  DataFileLoader loader;
  EXPECT_EQ(ReadBytes(loader.Load("logo.bmp.af")), Text("loose"));
  EXPECT_EQ(hookCalls, 0);
  EXPECT_EQ(loader.Load("only.txt"), "only.txt");  // not in the folder: the forced exit
  EXPECT_EQ(hookCalls, 1);
}

TEST_F(DataFileLoaderTest, NextLoadAndDestructionDeleteTheTemporaryFiles) {
  MakeArchive({{"a.bmp.af3", Packed(kPackedHuffman, Text("first"))}, {"b.bmp.af", Packed(kPackedRun, Text("second"))}});
  {
    DataFileLoader loader;
    std::string first = loader.Load("a.bmp.af3");
    std::string copy = loader.archiveReader.extractedFile;
    EXPECT_TRUE(fs::exists(first));
    EXPECT_TRUE(fs::exists(copy));
    EXPECT_EQ(CountFiles(tempDir_), tempFilesBefore_ + 2);  // the copy and the decoded file
    std::string second = loader.Load("b.bmp.af");
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_EQ(ReadBytes(second), Text("second"));
    // The same name loaded again gets fresh names: nothing can collide.
    DataFileLoader other;
    std::string again = other.Load("b.bmp.af");
    EXPECT_NE(again, second);
    EXPECT_EQ(ReadBytes(again), Text("second"));
  }
  EXPECT_EQ(CountFiles(tempDir_), tempFilesBefore_);
}

TEST_F(DataFileLoaderTest, TemporaryFileThatCannotBeDeletedIsLeftAndReported) {
  WriteBytes("logo.bmp.af", Packed(kPackedRun, Text("picture")));
  DataFileLoader loader;
  const std::string got = loader.Load("logo.bmp.af");
  // Something else has put a folder with contents in its place.
  fs::remove(got);
  fs::create_directory(got);
  WriteBytes(got + "/held", Text("x"));
  testing::internal::CaptureStderr();
  loader.Release();
  loader.Release();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("cannot delete the temporary file " + got), std::string::npos) << err;
  EXPECT_EQ(err.find('\n'), err.size() - 1) << "reported once: " << err;
  EXPECT_TRUE(loader.workingFile.empty());
  EXPECT_TRUE(fs::exists(got + "/held"));
  fs::remove_all(got);
}

TEST_F(DataFileLoaderTest, UnusableListRecordsLeaveTheLooseFile) {
  WriteBytes("logo.bmp.af", Packed(kPackedRun, Text("loose")));
  auto record = [](const std::string& name, uint32_t start, uint32_t end, int lengthDelta = 0, bool zero = true) {
    Bytes r = {static_cast<uint8_t>(name.size() + 10 + lengthDelta)};
    r.insert(r.end(), name.begin(), name.end());
    if (zero) r.push_back(0);
    for (uint32_t v : {start, end})
      for (int i = 3; i >= 0; --i) r.push_back(static_cast<uint8_t>(v >> (8 * i)));
    r.push_back(0);
    return r;
  };
  const Bytes archived = Packed(kPackedRun, Text("archived"));
  const uint32_t size = static_cast<uint32_t>(archived.size());
  auto cat = [](Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct Case {
    const char* what;
    Bytes list;
    const char* expected;
  } cases[] = {
      {"good record", record("logo.bmp.af", 0, size), "archived"},
      {"end before start", record("logo.bmp.af", 5, 4), "loose"},
      {"end past the data file", record("logo.bmp.af", 0, size + 1), "loose"},
      {"start and end far past the data file", record("logo.bmp.af", 0xFFFFFFF0u, 0xFFFFFFFFu), "loose"},
      {"name without its zero byte", record("logo.bmp.af", 0, size, -1, false), "loose"},
      {"truncated record", Bytes{30, 'l', 'o', 'g', 'o'}, "loose"},
      {"L below 10, then the good record", cat(Bytes{3, 1, 2, 3}, record("logo.bmp.af", 0, size)), "archived"},
      {"first match wins", cat(record("LOGO.BMP.AF", 0, size), record("logo.bmp.af", 0, size + 50)), "archived"},
      {"first match wins, even unusable", cat(record("logo.bmp.af", 9, 1), record("logo.bmp.af", 0, size)), "loose"},
      {"empty list", Bytes{}, "loose"},
  };
  WriteBytes("Vatt_dat.afd", archived);
  for (const Case& c : cases) {
    WriteBytes("Vatt_dat.afl", c.list);
    DataFileLoader loader;
    EXPECT_EQ(ReadBytes(loader.Load("logo.bmp.af")), Text(c.expected)) << c.what;
    EXPECT_EQ(loader.archiveReader.extractedFile.empty(), std::string(c.expected) == "loose") << c.what;
  }
  EXPECT_EQ(hookCalls, 0);
  ArchiveReader reader;
  EXPECT_TRUE(reader.Extract("", "logo.bmp.af"));  // the archive switched off
  EXPECT_TRUE(reader.extractedFile.empty());
  EXPECT_FALSE(reader.Extract("NoSuchArchive", "logo.bmp.af"));
}

TEST_F(DataFileLoaderTest, MissingOrBrokenFileTakesTheForcedExit) {
  Bytes broken = Packed(kPackedHuffman, Text("a wave file"));
  broken.back() = 0;  // the end symbol's bits are gone
  WriteBytes("broken.wav.af3", broken);
  WriteBytes("short.bmp.af2", {0, 0, 1, 0, 0, 0});
  MakeArchive({{"archived.wav.af3", broken}});
  fs::create_directory("folder.bmp.af");
  fs::create_directory("folder.txt");
  const std::string uncompress = "ﾌｧｲﾙがありません - UnCompess", missing = "ﾌｧｲﾙがありません。";
  struct Case {
    const char* name;
    const char* lowerName;
    std::string caption;
  } cases[] = {
      {"ok.wav.af3", "ok.wav.af3", uncompress},
      {"OK.WAV.AF3", "ok.wav.af3", uncompress},
      {"logo.bmp.af", "logo.bmp.af", missing},
      {"broken.wav.af3", "broken.wav.af3", uncompress},
      {"archived.wav.af3", "archived.wav.af3", uncompress},
      {"short.bmp.af2", "short.bmp.af2", missing},
      {"nothing.txt", "nothing.txt", missing},
      {"folder.bmp.af", "folder.bmp.af", missing},  // a folder is not a data file
      {"folder.txt", "folder.txt", missing},
  };
  for (const Case& c : cases) {
    hookCalls = 0;
    gForcedExitStarted = false;
    testing::internal::CaptureStderr();
    {
      DataFileLoader loader;
      EXPECT_EQ(loader.Load(c.name), c.name);
      EXPECT_TRUE(loader.workingFile.empty());
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(gForcedExitStarted) << c.name;
    EXPECT_EQ(hookCalls, 1) << c.name;
    EXPECT_TRUE(QuitPosted()) << c.name;
    EXPECT_NE(err.find(c.caption), std::string::npos) << c.name << ": " << err;
    EXPECT_NE(err.find(std::string("File: ") + c.lowerName + " がありません。"), std::string::npos) << err;
    EXPECT_EQ(CountFiles(tempDir_), tempFilesBefore_) << c.name;  // no half-decoded file is left
  }
}

// A few kilobytes of stage file used to unpack to hundreds of megabytes in the
// temporary folder before the stage was called damaged.
TEST_F(DataFileLoaderTest, PackedFilePastItsCapIsDamagedAtOnce) {
  const Bytes bomb(6u << 20, 0x41);
  const Bytes largestStage(kStageFileMaxSize, 0x41);
  for (int32_t encoding : {kPackedRun, kPackedRepeat, kPackedHuffman}) {
    SCOPED_TRACE(encoding);
    const std::string name = std::string("stage000.map") + PackedExtension(encoding);
    const std::string largest = std::string("stage001.map") + PackedExtension(encoding);
    WriteBytes(name, Packed(encoding, bomb));
    WriteBytes(largest, Packed(encoding, largestStage));
    {
      DataFileLoader loader;
      EXPECT_EQ(ReadBytes(loader.Load(largest)), largestStage);  // the cap itself is allowed
    }
    EXPECT_FALSE(QuitPosted());
    hookCalls = 0;
    testing::internal::CaptureStderr();
    {
      DataFileLoader loader;
      EXPECT_EQ(loader.Load(name), name);
      EXPECT_TRUE(loader.workingFile.empty());
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(hookCalls, 1);
    EXPECT_TRUE(QuitPosted());
    EXPECT_NE(err.find("File: " + name + " が壊れています。"), std::string::npos) << err;
    EXPECT_NE(err.find("12556"), std::string::npos) << err;
    EXPECT_EQ(CountFiles(tempDir_), tempFilesBefore_);
  }
}

TEST(PlainSizeCap, ByWhatTheFileIs) {
  EXPECT_EQ(PlainSizeCap("stage001.map"), 12556u);
  EXPECT_EQ(PlainSizeCap("STAGE001.MAP"), 12556u);
  for (const char* name : {"title.bmp", "ok.wav", "menu.mpw2", "notes.txt"}) {
    EXPECT_GT(PlainSizeCap(name), 1u << 20) << name;
    EXPECT_LT(PlainSizeCap(name), 1ull << 30) << name;
  }
}

TEST(ForcedExitMessage, TextAndCaptions) {
  struct Case {
    const char* name;
    const char* text;
    const char* caption;
  } cases[] = {
      {"ok.wav.af3", "File: ok.wav.af3 がありません。\nﾌﾟﾛｸﾞﾗﾑが強制終了します。OKを押して下さい。",
       "ﾌｧｲﾙがありません - UnCompess"},
      {"logo.bmp.af", "File: logo.bmp.af がありません。\nﾌﾟﾛｸﾞﾗﾑが強制終了します。OKを押して下さい。",
       "ﾌｧｲﾙがありません。"},
      {"title.bmp.af2", "File: title.bmp.af2 がありません。\nﾌﾟﾛｸﾞﾗﾑが強制終了します。OKを押して下さい。",
       "ﾌｧｲﾙがありません。"},
  };
  for (const Case& c : cases) {
    std::string text, caption;
    ForcedExitMessage(c.name, &text, &caption);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(caption, c.caption);
  }
  // In English too.
  SetLanguage(FindLanguage("en"));
  std::string text, caption;
  ForcedExitMessage("ok.wav.af3", &text, &caption);
  EXPECT_EQ(text, "File: ok.wav.af3 is missing.\nThe game has to end. Press OK.");
  EXPECT_EQ(caption, "File missing - cannot unpack");
  SetLanguage(0);
}

}  // namespace
