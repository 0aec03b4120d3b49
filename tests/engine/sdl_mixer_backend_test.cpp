// The SDL device backends for sound and haptics, on SDL's "dummy" audio driver (no sound card
// needed) and with every real gamepad hidden from SDL.
#include "engine/audio/audio_source.h"
#include "engine/audio/sdl_mixer_backend.h"
#include "engine/haptics/sdl_rumble_backend.h"
#include "engine/content/folder_source.h"
#include "engine/host/runtime.h"
#include "support/content_fixture.h"
#include "support/content_runtime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace eng {
namespace {

const std::filesystem::path sounds = std::filesystem::path(CREWGUN_CONTENT_DIR) / "resources" / "sounds";

ClipInfo real_clip(const char* name) {
  auto info = read_clip(FolderSource(CREWGUN_CONTENT_DIR), "resources/sounds/" + std::string(name) + ".wav");
  EXPECT_TRUE(info) << info.error();
  return info ? *info : ClipInfo{};
}

std::string file_text(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Log lines written while the fixture lives.
class Lines {
 public:
  Lines() : log_(false) {
    log_.add_sink([this](LogLevel, std::string_view t) { lines_.emplace_back(t); });
  }
  Log& log() { return log_; }
  std::size_t with(const std::string& text) const {
    std::size_t n = 0;
    for (auto& l : lines_) n += l.find(text) != std::string::npos;
    return n;
  }
  std::size_t size() const { return lines_.size(); }
  const std::vector<std::string>& all() const { return lines_; }

 private:
  Log log_;
  std::vector<std::string> lines_;
};

class SdlMixer : public testing::Test {
 protected:
  void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
  void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }
  Lines lines;
};

// The device mixes in real time on its own thread, so a clip played once may end at any moment
// of a slow run: the plays that must still sound while the test looks are looping ones.
TEST_F(SdlMixer, PlaysEachVoiceOnItsOwnChannelAndReplayingRestartsIt) {
  SdlMixerBackend b({}, &lines.log());
  EXPECT_FALSE(b.is_open()) << "the device opens at the first play, not before";
  const ClipInfo win = real_clip("win");
  const ClipInfo lose = real_clip("lose");

  b.play({.voice = 1, .clip = &win, .source = "Speaker", .loop = true});
  ASSERT_TRUE(b.is_open()) << (lines.size() ? lines.all().front() : "");
  EXPECT_EQ(b.channel_of(1), 0);
  EXPECT_TRUE(b.is_playing(1));
  EXPECT_EQ(b.playing_channels(), 1);

  // Again on the same voice: the channel restarts, nothing layers, the file is not reloaded.
  b.play({.voice = 1, .clip = &win, .source = "Speaker", .loop = true});
  b.play({.voice = 1, .clip = &win, .source = "Speaker", .loop = true});
  EXPECT_EQ(b.playing_channels(), 1);
  EXPECT_EQ(b.cached_clips(), 1u);

  // Another voice sounds beside it, on the next channel, even a voice beyond the first batch.
  b.play({.voice = 2, .clip = &lose, .source = "Other", .loop = true});
  b.play({.voice = 40, .clip = &win, .source = "Far", .loop = true});
  EXPECT_EQ(b.channel_of(40), 39);
  EXPECT_EQ(b.playing_channels(), 3);
  EXPECT_EQ(b.cached_clips(), 2u);

  b.stop(1);
  EXPECT_FALSE(b.is_playing(1));
  EXPECT_TRUE(b.is_playing(2));

  // Played once, a clip frees its channel by itself at its end (waited for, not timed).
  const ClipInfo click = real_clip("click");  // 0.1 s
  b.play({.voice = 2, .clip = &click, .source = "Other"});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (b.is_playing(2) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(b.is_playing(2)) << "a clip of 0.1 s still sounds after 30 s";
  EXPECT_TRUE(b.is_playing(40));
  EXPECT_EQ(lines.size(), 0u);
}

TEST_F(SdlMixer, AFileThatCannotLoadIsLoggedOnceAndPlaysNothing) {
  const std::string text = "RIFF....WAVE but nothing else";
  ClipInfo missing{.path = "sounds/missing.wav", .name = "missing"};  // no bytes
  ClipInfo garbage{.path = "sounds/garbage.wav", .name = "garbage",
                   .bytes = std::make_shared<const ContentBytes>(text.begin(), text.end())};
  const ClipInfo coin = real_clip("coin");

  SdlMixerBackend b({}, &lines.log());
  for (const ClipInfo* bad : {&missing, &garbage}) {
    SCOPED_TRACE(bad->name);
    b.play({.voice = 1, .clip = &coin});
    b.play({.voice = 1, .clip = bad});  // cuts off what the voice played
    b.play({.voice = 1, .clip = bad});
    EXPECT_FALSE(b.is_playing(1));
    EXPECT_EQ(lines.with("cannot load \"" + bad->path + "\""), 1u);
  }
  EXPECT_EQ(b.playing_channels(), 0);
  EXPECT_EQ(b.cached_clips(), 1u);
}

TEST_F(SdlMixer, WithoutAnAudioDeviceLogsOneLineAndStaysSilent) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  SdlMixerBackend b({}, &lines.log());
  const ClipInfo coin = real_clip("coin");
  for (VoiceId v : {1u, 2u, 1u}) b.play({.voice = v, .clip = &coin});
  b.stop(1);
  EXPECT_TRUE(b.failed());
  EXPECT_FALSE(b.open());
  EXPECT_EQ(b.playing_channels(), 0);
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines.with("no sound device"), 1u);
}

// The factory as a host hands it in: a source playing through the Audio service reaches the
// device (looping, so it still sounds when the test looks); a clip whose file is gone is refused
// by the service before the device sees it.
TEST_F(SdlMixer, SourcesPlayThroughTheFactoryBackend) {
  test_support::ContentDir content;
  content.write({
      {"project.json", R"({"scenes": ["main"]})"},
      {"resources/sounds/win.wav", file_text(sounds / "win.wav")},
      {"scenes/main.json", R"({"objects": [
        {"name": "Speaker", "components": [{"type": "AudioSource", "fields": {
          "clip": {"asset": "resources/sounds/win.wav"}, "play_on_awake": false, "loop": true}}]}
      ]})"},
  });
  RuntimeOptions o = test_support::runtime_options(content);
  o.audio_backend = sdl_mixer_backend_factory();
  Runtime rt(o, GameHooks{});
  set_sdl_mixer_log(rt.audio().backend(), rt.log());
  std::vector<std::string> log;
  rt.log().add_sink([&](LogLevel, std::string_view t) { log.emplace_back(t); });
  ASSERT_TRUE(rt.ok() && rt.start("main"));
  auto& device = dynamic_cast<SdlMixerBackend&>(rt.audio().backend());

  AudioSource& s = *rt.world().find("Speaker")->get<AudioSource>();
  s.play();
  rt.step(1.0 / 60);
  s.play();
  EXPECT_EQ(device.playing_channels(), 1);

  std::filesystem::remove(content.content() / "resources/sounds/win.wav");
  auto& gone = rt.world().create_object("Gone").add<AudioSource>();
  gone.clip = AudioClip{"resources/sounds/missing.wav"};
  gone.play();
  EXPECT_EQ(device.playing_channels(), 1);
  EXPECT_EQ(device.cached_clips(), 1u);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("missing.wav"), std::string::npos) << log[0];
}

// No gamepad (every real one is hidden from SDL): pulses still reach the service's observer,
// nothing rumbles, nothing fails.
TEST(SdlRumble, WithoutAGamepadPulsesAreOnlyObserved) {
  setenv("SDL_GAMECONTROLLER_IGNORE_DEVICES_EXCEPT", "0x0000/0x0000", 1);
  auto backend = sdl_rumble_backend_factory()(Time{});
  auto* rumble = dynamic_cast<SdlRumbleBackend*>(backend.get());
  ASSERT_NE(rumble, nullptr);
  EXPECT_TRUE(rumble->ready());
  EXPECT_FALSE(rumble->has_gamepad());

  Haptics haptics(std::move(backend));
  std::vector<HapticPulse> seen;
  haptics.on_pulse = [&](HapticPulse p) { seen.push_back(p); };
  haptics.pulse(HapticKind::heavy_impact);
  haptics.pulse(HapticKind::heavy_impact);
  rumble->impact(HapticKind::heavy_impact);
  EXPECT_EQ(seen, (std::vector<HapticPulse>{HapticPulse::vibrate, HapticPulse::vibrate}));
  EXPECT_EQ(rumble->rumbles(), 0);
  unsetenv("SDL_GAMECONTROLLER_IGNORE_DEVICES_EXCEPT");
}

}  // namespace
}  // namespace eng
