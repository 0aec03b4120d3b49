/*
 * Checks how WAV headers are read and how sound sources behave when a whole runtime drives them.
 * The header tests build files in memory with wav(), good or bent in one chosen way, and pass them
 * to read_clip() or read_wav_header(). The AudioRun tests write a small project to disk, start a
 * runtime on it, call play() or stop() on its sources, move time on with seconds(), and compare
 * is_playing() with what the recording backend noted. Starting the scene already plays one clip,
 * so tests that count plays have to allow for it.
 */
#include "engine/audio/audio_source.h"

#include "engine/content/folder_source.h"
#include "engine/host/runtime.h"
#include "support/content_fixture.h"
#include "support/content_runtime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {
namespace {

using test_support::ContentDir;
using test_support::Files;

constexpr double dt = 1.0 / 60.0;

void put32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xff);
}
void put16(std::string& s, std::uint16_t v) {
  s += char(v & 0xff);
  s += char(v >> 8);
}

// The defaults describe a valid file: 11025 frames of 16-bit mono, 22050 bytes of samples. A test
// sets only the fields it is about, so a refusal can be put down to that change.
struct Wav {
  double seconds = 0.5;
  std::uint32_t rate = 22050;
  std::uint16_t bits = 16, channels = 1, format = 1;
  std::string before_data{};   ///< extra chunks between fmt and data
  std::int64_t data_extra = 0;  ///< declared data size minus the bytes present
};

/// A WAV file of silence as its header describes it.
std::string wav(const Wav& w = {}) {
  // Bytes per frame, all channels together: two channels of 8 bits give 2, and so does the default
  // single channel of 16 bits.
  const std::uint16_t align = std::uint16_t(w.channels * w.bits / 8);
  // The cast drops any part of a frame; 1.5 s at 44100 Hz is exactly 66150 frames, the count the
  // header test expects.
  const std::uint32_t frames = std::uint32_t(w.seconds * w.rate);
  const std::uint32_t bytes = frames * align;
  std::string s = "RIFF";
  put32(s, 0);  // patched below
  s += "WAVEfmt ";
  put32(s, 16);
  put16(s, w.format);
  put16(s, w.channels);
  put32(s, w.rate);
  put32(s, w.rate * align);
  put16(s, align);
  put16(s, w.bits);
  s += w.before_data;
  s += "data";
  // Summed in signed 64 bits, so data_extra may also be negative. With the default file and 1000
  // extra, the chunk declares 23050 bytes while 22050 follow.
  put32(s, std::uint32_t(std::int64_t(bytes) + w.data_extra));
  s += std::string(bytes, '\0');
  // The RIFF size leaves out its own tag and size field, eight bytes, and is known only once all
  // chunks are in place.
  const std::uint32_t riff = std::uint32_t(s.size() - 8);
  for (int i = 0; i < 4; ++i) s[std::size_t(4 + i)] = char((riff >> (8 * i)) & 0xff);
  return s;
}

// ---------------------------------------------------------------- WAV headers

TEST(WavHeader, ReadsFormatAndLengthPastOtherChunks) {
  test_support::TempDir dir;
  std::string list = "LIST";
  // Declares three bytes while four follow, so a reader that skips by the declared size alone
  // lands on the pad byte and misses the data chunk.
  put32(list, 3);
  list += "abc";
  list += '\0';  // odd chunk sizes are padded
  const std::string file = wav({.seconds = 1.5, .rate = 44100, .bits = 8, .channels = 2, .before_data = list});
  // The stream is a temporary, closed at the end of this statement, so the bytes have left its
  // buffer before read_clip() opens the file.
  std::ofstream(dir.path() / "a.wav", std::ios::binary) << file;
  auto info = read_clip(FolderSource(dir.path()), "a.wav");
  ASSERT_TRUE(info) << info.error();
  EXPECT_EQ(info->name, "a");
  EXPECT_EQ(info->path, "a.wav");
  ASSERT_TRUE(info->bytes);
  EXPECT_EQ(as_text(*info->bytes), file) << "the whole file, for the device";
  EXPECT_EQ(info->sample_rate, 44100);
  EXPECT_EQ(info->channels, 2);
  EXPECT_EQ(info->bits, 8);
  EXPECT_EQ(info->frames, 66150u);
  EXPECT_DOUBLE_EQ(info->seconds, 1.5);
}

TEST(WavHeader, RejectsEachBadFileNamingTheFault) {
  struct Case {
    std::string bytes;
    const char* fault;
  };
  const std::string good = wav();
  // The two cuts follow from the layout wav() writes: the fmt chunk ends at byte 36, so 36 bytes
  // leave a header with no data chunk, and 30 bytes hold only 10 of the 16 that fmt declares.
  const Case cases[] = {
      {"", "not a WAV file"},
      {"RIFFxxxxAVI LIST", "not a WAV file"},
      {"ID3 just some mp3 bytes", "not a WAV file"},
      {wav({.bits = 32, .format = 3}), "only PCM"},
      {wav({.bits = 24}), "24 bits"},
      {wav({.channels = 6}), "channel count 6"},
      {wav({.rate = 0}), "sample rate 0"},
      {wav({.data_extra = 1000}), "data chunk declares"},
      {good.substr(0, 36), "no data chunk"},  // header cut before the data chunk
      {good.substr(0, 30), "runs past the end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    const auto header = read_wav_header({reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()});
    const std::string& error = header.error();
    EXPECT_FALSE(header);
    EXPECT_NE(error.find(c.fault), std::string::npos) << error;
  }
  test_support::TempDir dir;
  const auto missing = read_clip(FolderSource(dir.path()), "missing.wav");
  const std::string& error = missing.error();
  EXPECT_FALSE(missing);
  EXPECT_NE(error.find("no such file"), std::string::npos) << error;
}

// ---------------------------------------------------------------- sources, through a runtime

// A one-scene project: "Speaker" with a coin clip (0.5 s), "Jingle" that plays on awake,
// "Broken" whose file is not a WAV file.
class AudioRun : public testing::Test {
 protected:
  void SetUp() override {
    content_.write(Files{
        {"project.json", R"({"scenes": ["main"]})"},
        {"resources/sounds/coin.wav", wav({.seconds = 0.5})},
        {"resources/sounds/jingle.wav", wav({.seconds = 0.25})},
        {"resources/sounds/broken.wav", "this is not a sound"},
        {"scenes/main.json", R"({"objects": [
          {"name": "Speaker", "components": [{"type": "AudioSource", "fields": {
            "clip": {"asset": "resources/sounds/coin.wav"}, "play_on_awake": false}}]},
          {"name": "Jingle", "components": [{"type": "AudioSource", "fields": {
            "clip": {"asset": "resources/sounds/jingle.wav"}, "volume": 0.5}}]},
          {"name": "Broken", "components": [{"type": "AudioSource", "fields": {
            "clip": {"asset": "resources/sounds/broken.wav"}, "play_on_awake": false}}]}
        ]})"},
    });
    rt_ = test_support::runtime_on(content_);
    // Attached before the scene starts, so that lines logged during start() are kept too.
    rt_->log().add_sink([this](LogLevel, std::string_view text) { lines.emplace_back(text); });
    ASSERT_TRUE(rt_->ok() && rt_->start("main"));
  }

  // The object must exist and hold an AudioSource, since both lookups are dereferenced at once.
  AudioSource& source(const char* name) { return *world().find(name)->get<AudioSource>(); }
  World& world() { return rt_->world(); }
  // The cast to a reference throws std::bad_cast if the runtime runs on another backend, so a
  // wrong setup cannot pass for a silent one.
  RecordingAudioBackend& recorded() { return dynamic_cast<RecordingAudioBackend&>(rt_->audio().backend()); }
  // Rounds to whole steps, because the quotient may fall just under a whole number: 0.3 s is 18
  // steps, and 5 * dt stays 5 where truncation alone could give 4.
  void seconds(double s) {
    for (int i = 0, n = int(s / dt + 0.5); i < n; ++i) rt_->step(dt);
  }
  std::size_t lines_with(const std::string& text) const {
    std::size_t n = 0;
    for (auto& l : lines) n += l.find(text) != std::string::npos;
    return n;
  }

  ContentDir content_;
  std::unique_ptr<Runtime> rt_;
  std::vector<std::string> lines;
};

TEST_F(AudioRun, PlayingAgainRestartsTheClipInsteadOfLayeringIt) {
  recorded().clear();
  AudioSource& s = source("Speaker");
  s.play();
  seconds(0.3);
  s.play();
  EXPECT_EQ(recorded().count("coin"), 2u);
  EXPECT_EQ(recorded().voices_on("coin"), 1u);
  // The length counts from the restart: 0.6 s after the first play it still sounds.
  seconds(0.3);
  EXPECT_TRUE(s.is_playing());
  // Now 0.55 s after the restart, past the 0.5 s clip.
  seconds(0.25);
  EXPECT_FALSE(s.is_playing());

  // Two sources of one clip do layer.
  auto& other = world().create_object("Other").add<AudioSource>();
  other.clip = s.clip;
  other.play();
  // Speaker's own sound has ended by now, so it has to start again for the two voices to overlap.
  s.play();
  EXPECT_EQ(recorded().voices_on("coin"), 2u);
}

TEST_F(AudioRun, RecordsEachPlayWithClipSourceVolumeAndFrame) {
  // Jingle played on awake when the scene was built, at frame 0.
  ASSERT_EQ(recorded().plays().size(), 1u);
  const auto& awake = recorded().plays()[0];
  EXPECT_EQ(awake.clip, "jingle");
  EXPECT_EQ(awake.source, "Jingle");
  EXPECT_FLOAT_EQ(awake.volume, 0.5f);
  EXPECT_EQ(awake.frame, 0u);

  // Five steps move the frame number away from 0, so the record must hold the frame of the play
  // and not a default.
  seconds(5 * dt);
  AudioSource& s = source("Speaker");
  s.volume = 3.0f;  // clamped
  s.play();
  const auto& p = recorded().plays().back();
  EXPECT_EQ(p.clip, "coin");
  EXPECT_EQ(p.source, "Speaker");
  EXPECT_FLOAT_EQ(p.volume, 1.0f);
  EXPECT_EQ(p.frame, 5u);
}

TEST_F(AudioRun, StopDisableAndDestroyEndTheSound) {
  AudioSource& s = source("Speaker");
  s.play();
  ASSERT_TRUE(s.is_playing());
  s.stop();
  EXPECT_FALSE(s.is_playing());
  EXPECT_EQ(recorded().voices_on("coin"), 0u);

  // Stopped just above, the source must sound again, or disabling it would prove nothing.
  s.play();
  GameObject& speaker = s.object();
  speaker.set_active(false);
  EXPECT_FALSE(s.is_playing());
  EXPECT_EQ(recorded().voices_on("coin"), 0u);

  // Re-enabling plays on awake only where asked: Jingle restarts, Speaker stays silent.
  speaker.set_active(true);
  EXPECT_FALSE(s.is_playing());
  GameObject* jingle = world().find("Jingle");
  jingle->set_active(false);
  jingle->set_active(true);
  EXPECT_TRUE(jingle->get<AudioSource>()->is_playing());

  const std::size_t open = rt_->audio().open_voices();
  world().destroy(*jingle);
  // One step passes before the count is read, so the voice need not close inside destroy() itself.
  seconds(dt);
  EXPECT_EQ(rt_->audio().open_voices(), open - 1);
  EXPECT_EQ(recorded().voices_on("jingle"), 0u);
}

TEST_F(AudioRun, AddedAtRunTimeItPlaysOnceGivenItsClip) {
  GameObject& o = world().create_object("Late");
  auto& s = o.add<AudioSource>();  // play on awake with no clip yet: nothing
  s.play();
  EXPECT_FALSE(s.is_playing());
  // A baseline rather than zero, because Jingle's play at scene start is already on record.
  const std::size_t before = recorded().plays().size();
  s.clip.path = "resources/sounds/coin.wav";
  s.play();
  EXPECT_TRUE(s.is_playing());
  ASSERT_EQ(recorded().plays().size(), before + 1);
  EXPECT_EQ(recorded().plays().back().source, "Late");
}

TEST_F(AudioRun, SoundsRunInRealTimeWhileGameTimeStandsStill) {
  AudioSource& s = source("Speaker");
  s.play();
  // Scaled game time now stands still while seconds() goes on stepping; the clip must still end
  // between 0.4 s and 0.55 s.
  world().time().time_scale = 0.0f;
  seconds(0.4);
  EXPECT_TRUE(s.is_playing());
  seconds(0.15);
  EXPECT_FALSE(s.is_playing());
}

TEST_F(AudioRun, ALoopingSourceSoundsUntilStoppedAndAPlainPlayAfterItEnds) {
  AudioSource& s = source("Speaker");
  s.loop = true;
  s.play();
  seconds(2.0);  // four times the clip's length
  EXPECT_TRUE(s.is_playing());
  ASSERT_FALSE(recorded().plays().empty());
  EXPECT_TRUE(recorded().plays().back().loop);
  s.stop();
  EXPECT_FALSE(s.is_playing());

  // The same voice played once again ends with its clip.
  s.loop = false;
  s.play();
  EXPECT_FALSE(recorded().plays().back().loop);
  seconds(0.55);
  EXPECT_FALSE(s.is_playing());
}

TEST_F(AudioRun, ABadClipIsLoggedOnceByPathAndPlaysNothing) {
  AudioSource& s = source("Broken");
  const std::size_t before = recorded().plays().size();
  s.play();
  // The second attempt fails in the same way but must add no second line to the log.
  s.play();
  EXPECT_FALSE(s.is_playing());
  EXPECT_EQ(recorded().plays().size(), before);
  EXPECT_EQ(lines_with("resources/sounds/broken.wav"), 1u);
  EXPECT_EQ(lines_with("not a WAV file"), 1u);

  // A bad clip given later also stops what the source played.
  AudioSource& speaker = source("Speaker");
  speaker.play();
  // Changed while the coin still sounds: the failed play() below has to silence the old clip too,
  // not just refuse the new one.
  speaker.clip.path = "resources/sounds/none.wav";
  speaker.play();
  EXPECT_FALSE(speaker.is_playing());
  EXPECT_EQ(recorded().voices_on("coin"), 0u);
  EXPECT_EQ(lines_with("resources/sounds/none.wav"), 1u);
  // Paths leading outside content/ are refused like missing files.
  speaker.clip.path = "../prefs.db";
  speaker.play();
  EXPECT_EQ(lines_with("\"../prefs.db\" cannot play: no such file inside content/"), 1u);
}

TEST_F(AudioRun, ShutdownReportsOnlyVoicesNoSourceClosed) {
  source("Speaker").play();
  world().create_object("Late").add<AudioSource>().clip.path = "resources/sounds/coin.wav";
  world().find("Late")->get<AudioSource>()->play();
  rt_->audio().open_voice();  // opened by hand and never closed
  // Destroys the runtime inside the test, so the shutdown report reaches the lines checked next.
  // The voices of Speaker and Late must not be counted, which leaves 1.
  rt_.reset();
  EXPECT_EQ(lines_with("still open"), 1u);
  EXPECT_EQ(lines_with("audio: 1 voice(s) still open at shutdown"), 1u);
}

TEST_F(AudioRun, AClipNamingNoFileIsAContentError) {
  content_.write(Files{{"scenes/bad.json", R"({"objects": [{"name": "S", "components": [
      {"type": "AudioSource", "fields": {"clip": {"asset": "resources/sounds/nope.wav"}}}]}]})"}});
  // Checked by name, although project.json lists only "main"; the single error has to name the
  // object, the field and the missing path.
  const auto errors = rt_->content().check_scene("bad");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("S"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("clip"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("resources/sounds/nope.wav"), std::string::npos) << errors[0];
}

}  // namespace
}  // namespace eng
