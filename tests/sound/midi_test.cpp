#include <gtest/gtest.h>

#include "platform/audio_synth.h"
#include "sound/midi_player.h"
#include "sound/midi_sequence.h"
#include "sound/sasami.h"
#include "sound_test_util.h"

using namespace soundtest;

namespace {

std::vector<uint8_t> Track(std::initializer_list<uint8_t> bytes) { return bytes; }

struct SequenceCase {
  const char* what;
  std::vector<uint8_t> file;
  int parsed;
  size_t events;
  uint64_t lastFrame;  // frame of the last event
};

std::vector<SequenceCase> SequenceCases() {
  std::vector<SequenceCase> cases;
  cases.push_back({"chord with running status, 120 bpm", ChordSmf(), 1, 7, 44100});
  cases.push_back({"tempo doubled", Smf({0x00, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90,  // 250000 us a beat
                                         0x00, 0x90, 60,   100,  0x87, 0x40, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00}),
                   1, 2, 22050});
  cases.push_back({"SMPTE 25 fps x 40", Smf({0x00, 0x90, 60, 100, 0x87, 0x68, 0x80, 60, 0}, 0xE728), 1, 2, 44100});
  cases.push_back({"sysex and text skipped",
                   Smf({0x00, 0xF0, 0x03, 0x7E, 0x7F, 0xF7, 0x00, 0xFF, 0x01, 0x02, 'h', 'i', 0x00, 0xC0, 5, 0x00, 0xE0,
                        0x00, 0x40}),
                   1, 2, 0});
  cases.push_back({"track cut inside an event", Smf({0x00, 0x90, 60, 100, 0x10, 0x80, 60}), 1, 1, 0});
  cases.push_back(
      {"delta of five bytes", Smf({0x00, 0x90, 60, 100, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x80, 60, 0}), 1, 1, 0});
  cases.push_back({"data with no status", Smf({0x00, 60, 100, 0x00, 0x90, 60, 100}), 1, 0, 0});
  {
    std::vector<uint8_t> f = ChordSmf();
    f[18] = 0x7F;  // the track claims far more bytes than there are
    f[19] = 0xFF;
    cases.push_back({"track length past the end", f, 1, 7, 44100});
  }
  {
    std::vector<uint8_t> f = ChordSmf();
    f[3] = 'x';
    cases.push_back({"not a MIDI file", f, 0, 0, 0});
  }
  {
    std::vector<uint8_t> f = ChordSmf();
    f[12] = f[13] = 0;
    cases.push_back({"division 0", f, 0, 0, 0});
  }
  cases.push_back({"header only", Track({'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 1, 0xE0}), 0, 0, 0});
  cases.push_back({"empty", {}, 0, 0, 0});
  return cases;
}

TEST(MidiSequence, ParseTable) {
  for (const SequenceCase& c : SequenceCases()) {
    SCOPED_TRACE(c.what);
    MidiSequence s;
    EXPECT_EQ(s.Parse(c.file.data(), c.file.size()), c.parsed);
    ASSERT_EQ(s.events.size(), c.events);
    if (!s.events.empty()) {
      EXPECT_EQ(s.events.back().frame, c.lastFrame);
    }
  }
}

TEST(MidiSequence, TempoOfOneTrackTimesTheOthers) {
  // Format 1: the tempo track halves the beat from beat 1 on; the note track's
  // events at beats 1 and 3 fall at 0.5 s and 1.0 s.
  std::vector<uint8_t> f = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0x01, 0xE0};
  std::vector<uint8_t> tempo = {0x83, 0x60, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90, 0x00, 0xFF, 0x2F, 0x00};
  std::vector<uint8_t> notes = {0x83, 0x60, 0x90, 60, 100, 0x87, 0x40, 0x80, 60, 0};
  for (auto* t : {&tempo, &notes}) {
    f.insert(f.end(), {'M', 'T', 'r', 'k'});
    PutBe32(f, static_cast<uint32_t>(t->size()));
    f.insert(f.end(), t->begin(), t->end());
  }
  MidiSequence s;
  ASSERT_EQ(s.Parse(f.data(), f.size()), 1);
  ASSERT_EQ(s.events.size(), 2u);
  EXPECT_EQ(s.events[0].frame, 22050u);
  EXPECT_EQ(s.events[1].frame, 44100u);
}

// The synthesizer with the real sound font; its loading runs on a thread of
// the library, so these suites are threaded.
class MidiThreaded : public testing::Test {
 protected:
  static void SetUpTestSuite() { fontLoaded = synth.Open(AudioDefaultSoundFont()) == 1; }
  static void TearDownTestSuite() { synth.Close(); }
  void SetUp() override {
    if (!fontLoaded) GTEST_SKIP() << "no General MIDI sound font";
    player.synth = &synth;
  }
  std::vector<int16_t> Render(int32_t frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    for (int32_t done = 0; done < frames; done += 512)
      player.Render(out.data() + done * 2, std::min(512, frames - done));
    return out;
  }
  static MidiSequence Parsed(const std::vector<uint8_t>& file) {
    MidiSequence s;
    s.Parse(file.data(), file.size());
    return s;
  }
  static AudioSynth synth;
  static bool fontLoaded;
  MidiPlayer player;
};
AudioSynth MidiThreaded::synth;
bool MidiThreaded::fontLoaded = false;

TEST_F(MidiThreaded, PlaysLoopsAndStops) {
  player.Start(Parsed(ChordSmf()), MidiPlayer::kGm, 10);
  EXPECT_GT(Rms(Render(22050)), 300.0);
  Render(44100);  // past the end: round again
  EXPECT_GE(player.loops, 1u);
  EXPECT_GT(Rms(Render(22050)), 300.0);
  player.Stop();
  EXPECT_EQ(Rms(Render(4410)), 0.0);
  EXPECT_FALSE(player.Playing());
}

TEST_F(MidiThreaded, FadeReachesSilenceInAboutTwoSeconds) {
  player.Start(Parsed(ChordSmf()), MidiPlayer::kGm, 10);
  Render(4410);
  player.Fade();
  double early = Rms(Render(22050));
  double late = Rms(Render(2 * 44100 - 22050 + 100));
  EXPECT_GT(early, late * 2);
  EXPECT_FALSE(player.Playing());
  EXPECT_EQ(Rms(Render(4410)), 0.0);
}

TEST_F(MidiThreaded, EventsStartAtTheStepOfTheInterval) {
  // A note due at 25 ms starts with the step that holds it: at 20 ms with
  // steps of 10 ms, at 16 ms with steps of 16 ms, at 24 ms with steps of 2 ms.
  const std::pair<uint32_t, uint32_t> cases[] = {{10, 882}, {16, 705}, {2, 1056}};
  for (const auto& [interval, startFrame] : cases) {
    SCOPED_TRACE(interval);
    // 25 ms at 120 bpm and 480 ticks a beat: 24 ticks.
    player.Start(Parsed(Smf({24, 0x90, 60, 127, 0x83, 0x60, 0x80, 60, 0})), MidiPlayer::kGm, interval);
    std::vector<int16_t> out = Render(2205);
    size_t first = 0;
    while (first < out.size() && std::abs(out[first]) < 1000) ++first;
    // The attack takes some frames to rise above the threshold (which lies above
    // the reverb tail of the case before).
    EXPECT_GE(first / 2, startFrame);
    EXPECT_LT(first / 2, startFrame + 250);
    player.Stop();
  }
}

TEST_F(MidiThreaded, BankSelectFollowsTheModuleConvention) {
  struct Case {
    MidiPlayer::Convention convention;
    uint8_t msb;
    int32_t bank;
  } cases[] = {
      {MidiPlayer::kGm, 127, 0},    // GM ignores bank select
      {MidiPlayer::kXg, 127, 128},  // XG: 127 is a drum kit
      {MidiPlayer::kGs, 127, 0},    // GS: no such bank in the font, bank 0
      {MidiPlayer::kXg, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.convention << " " << int(c.msb));
    player.Start(Parsed(Smf({0x00, 0xB0, 0, c.msb, 0x00, 0xC0, 0, 0x00, 0xFF, 0x2F, 0x00})), c.convention, 10);
    Render(1000);
    int32_t bank = -1, program = -1;
    ASSERT_TRUE(synth.ProgramOf(0, &bank, &program));
    EXPECT_EQ(bank, c.bank);
    ASSERT_TRUE(synth.ProgramOf(9, &bank, &program));
    EXPECT_EQ(bank, 128);  // channel 10 is the drum channel in every module
    player.Stop();
  }
}

TEST_F(MidiThreaded, LibraryReadsTheFileAtPlayAndRendersIntoTheMixer) {
  TempDir dir;
  OpenTestAudio();
  SASAMI_OPEN(0xFFFFFFFFu, 100);
  SASAMI_SET(2);
  std::string path = dir.File("m.mpw2", ChordSmf());
  SASAMI_PLAY(path.c_str(), 0xFFFFFFFFu, 100);
  std::remove(path.c_str());  // the caller deletes the file right after
  EXPECT_GT(Rms(MixFrames(22050)), 300.0);
  SASAMI_STOP();
  EXPECT_EQ(Rms(MixFrames(2205)), 0.0);
  // A damaged file plays nothing and harms nothing.
  std::string bad = dir.File("bad.mpw2", {'M', 'T', 'h', 'd', 0xFF});
  SASAMI_PLAY(bad.c_str(), 0xFFFFFFFFu, 100);
  EXPECT_EQ(Rms(MixFrames(2205)), 0.0);
  SASAMI_PLAY((dir.path + "/missing.mpw2").c_str(), 0xFFFFFFFFu, 100);
  SASAMI_CLOSE();
  SASAMI_STOP();  // harmless once closed
  AudioClose();
}

}  // namespace
