// The sound player, the settings panel and the haptic pulse, on the shipped sound player template
// and the shipped sounds, in a small two-scene project around them.
#include "ui/setting_ui.h"
#include "ui/sound_manager.h"
#include "ui/ui_manager.h"

#include "engine/audio/audio.h"
#include "engine/haptics/haptics.h"
#include "game/game_hooks.h"
#include "game/game_manager.h"
#include "support/content_fixture.h"
#include "support/game_fixture.h"
#include "support/game_runtime.h"
#include "support/spawn.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace crewgun {
namespace {

namespace fs = std::filesystem;
// One simulated frame. Tests count time in frames of this length, so 6 frames are 0.1 s and 5 are
// about 0.083 s.
constexpr double dt = 1.0 / 60.0;
// The order is part of the contract: the first test compares these names with the player's entries
// index by index, and later tests reach "win" as sounds[5]. A name inserted ahead of "win" needs
// those indexes changed too.
const char* const sound_names[] = {"breakable", "stickman", "coin",   "upgrade",   "deploy",
                                   "win",       "lose",     "click",  "button",    "openskin",
                                   "shot",      "crunch",   "gate_gain", "gate_loss", "stickman_lost"};

/// The sound player's sources: one per entry and one per take.
std::size_t sources_of(const SoundManager& sm) {
  // An entry without takes adds 1, one with four takes adds 5. Compared with the number of sources
  // in the whole world, the total shows whether a removed copy left some behind.
  std::size_t n = 0;
  for (const Sounds& s : sm.sounds) n += 1 + s.takes.size();
  return n;
}

// Both scenes hold the progress store, the screen controller, the settings panel and an instance
// of the shipped sound player template.
const char* const scene = R"({"objects": [
  {"name": "GameManager", "components": [{"type": "GameManager"}]},
  {"name": "UiManager", "components": [{"type": "UiManager"}]},
  {"name": "Canvas", "children": [
    {"name": "setting", "components": [{"type": "SettingUi", "fields": {
        "btn_vibra": {"ref": "Canvas/setting/vibra"}, "btn_snd": {"ref": "Canvas/setting/snd"}}}],
     "children": [
       {"name": "vibra", "children": [{"name": "on"}, {"name": "off"}]},
       {"name": "snd", "children": [{"name": "on"}, {"name": "off"}]}]}]},
  {"template": "sound_manager"}
]})";

// Runs the game in process on a temporary project, with recording backends in place of real sound
// and haptics. A test calls start(), acts on the panel or the player, then reads what the backends
// and the store recorded. A test that starts several times resets rt_ in between: the assignment
// in start() builds the new runtime before it destroys the old one, so without the reset two would
// be alive at once.
class SoundSettings : public testing::Test {
 protected:
  void SetUp() override {
    const fs::path real = CREWGUN_CONTENT_DIR;
    // The parent directory has to exist first, since fs::copy creates the target itself but not
    // the directories above it.
    fs::create_directories(content_.content() / "resources");
    fs::copy(real / "resources/sound_manager.json", content_.content() / "resources/sound_manager.json");
    fs::copy(real / "resources/sounds", content_.content() / "resources/sounds", fs::copy_options::recursive);
    // Both scenes are written from the same text, so loading "second" brings another instance of
    // the sound player template while the first may still be alive.
    content_.write({{"project.json", R"({"scenes": ["first", "second"]})"},
                    {"scenes/first.json", scene},
                    {"scenes/second.json", scene}});
  }

  /// Starts the project on a fresh store; `stored` values are written after the first-start
  /// defaults and before the panel's first frame.
  void start(std::vector<std::pair<const char*, int>> stored = {}, bool haptic_engine = true) {
    // Counted up before prefs_file() is called, so that each start gets a store of its own
    // (prefs-1.db, then prefs-2.db) and no value leaks from one case into the next.
    ++runs_;
    eng::RuntimeOptions o = test_support::runtime_options(prefs_file(), {}, content_.content());
    // The flag is captured by value, so the factory stays valid however long the options keep it.
    // It decides whether the recorded backend claims a haptic engine, which selects between a
    // heavy impact and a plain vibration.
    o.haptics_backend = [haptic_engine](const eng::Time& clock) {
      auto b = std::make_unique<eng::RecordingHapticsBackend>(&clock);
      b->haptic_engine = haptic_engine;
      return b;
    };
    rt_ = test_support::game_runtime(o, lines);
    ASSERT_TRUE(rt_->ok() && rt_->start("first"));
    for (auto& [key, value] : stored) rt_->prefs().set_int(key, value);
    frames(1);  // the panel's first frame reads the store
    ASSERT_TRUE(SoundManager::instance && UiManager::instance && GameManager::instance);
    // Drops whatever the start itself recorded, so the counts in a test cover only what the test
    // did.
    sounds().clear();
    pulses().clear();
  }

  // Lies beside the content directory, not in it. The name stays the same until the next start();
  // a test that never calls start() gets prefs-0.db.
  fs::path prefs_file() const { return content_.content() / ("../prefs-" + std::to_string(runs_) + ".db"); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) rt_->step(dt);
  }
  eng::World& world() { return rt_->world(); }
  // A cast to a reference throws std::bad_cast if the runtime was given another backend, so a
  // wrong setup fails the test at once.
  eng::RecordingAudioBackend& sounds() { return dynamic_cast<eng::RecordingAudioBackend&>(rt_->audio().backend()); }
  eng::RecordingHapticsBackend& pulses() {
    return dynamic_cast<eng::RecordingHapticsBackend&>(rt_->haptics().backend());
  }
  SettingUi& panel() { return *world().find_path("Canvas/setting")->get<SettingUi>(); }
  /// "on" or "off" when exactly one look of the toggle is shown, else what is shown.
  std::string look(const char* toggle) {
    eng::GameObject* t = world().find_path(std::string("Canvas/setting/") + toggle);
    // Child 0 is "on" and child 1 is "off", in the order the scene text lists them. Reordering
    // them there would swap every answer.
    const bool on = t->child(0)->active_self(), off = t->child(1)->active_self();
    return on && !off ? "on" : off && !on ? "off" : on ? "both" : "none";
  }
  int stored(const char* key) { return rt_->prefs().get_int(key); }

  // Declared ahead of rt_, so it is destroyed after it: the content directory outlives the runtime
  // that was started on it.
  test_support::ContentDir content_;
  std::unique_ptr<eng::Runtime> rt_;
  std::vector<std::string> lines;
  int runs_ = 0;
};

TEST_F(SoundSettings, TheShippedSoundPlayerHasEveryNameEachOnShortMonoClips) {
  start();
  SoundManager& sm = *SoundManager::instance;
  ASSERT_EQ(sm.sounds.size(), std::size(sound_names));
  std::vector<const eng::AudioSource*> sources;
  for (std::size_t i = 0; i < sm.sounds.size(); ++i) {
    SCOPED_TRACE(sound_names[i]);
    const Sounds& s = sm.sounds[i];
    EXPECT_EQ(s.name, sound_names[i]);
    // The clip and each take own a source on the player's object, silent until asked.
    ASSERT_EQ(s.take_audio.size(), s.takes.size());
    // Pairs every clip of the entry with the source that should voice it: the entry's own clip
    // with audio, take k with take_audio[k]. The size check above keeps that indexing in range.
    std::vector<std::pair<const eng::AudioClip*, const eng::AudioSource*>> voiced{{&s.clip, s.audio.get()}};
    for (std::size_t k = 0; k < s.takes.size(); ++k) voiced.emplace_back(&s.takes[k], s.take_audio[k].get());
    for (const auto& [clip_ref, source] : voiced) {
      SCOPED_TRACE(clip_ref->path);
      ASSERT_TRUE(source);
      sources.push_back(source);
      EXPECT_EQ(&source->object(), &sm.object());
      EXPECT_FALSE(source->play_on_awake);
      EXPECT_EQ(source->clip, *clip_ref);
      EXPECT_EQ(source->volume, s.volume);
      const eng::ClipInfo* clip = rt_->audio().clip(*clip_ref);
      ASSERT_TRUE(clip);
      // A prefix match, since takes carry a suffix: "shot_2" belongs to the entry "shot".
      EXPECT_EQ(clip->name.substr(0, s.name.size()), s.name);
      EXPECT_EQ(clip->sample_rate, 22050);
      EXPECT_EQ(clip->channels, 1);
      EXPECT_EQ(clip->bits, 16);
      EXPECT_GE(clip->seconds, 0.1);
      EXPECT_LE(clip->seconds, 0.8);
    }
  }
  // Once sorted, a source used for two clips would sit next to itself, and adjacent_find would
  // report it. The list spans all entries, so sharing between two different sounds is caught as
  // well.
  std::sort(sources.begin(), sources.end());
  EXPECT_EQ(std::adjacent_find(sources.begin(), sources.end()), sources.end()) << "no two share a source";
  EXPECT_TRUE(sounds().plays().empty());  // nothing played at creation
}

TEST_F(SoundSettings, AShotPicksItsTakesAtRandomTheSameEachRunWithoutShiftingTheGamesDraws) {
  // The shot's takes, 40 shots 0.1 s apart (past its minimum interval), and the World's next draw.
  auto shots = [&](bool fire) {
    start();
    std::vector<std::string> clips;
    // With fire false the loop never runs, which gives a run that differs only in having no shots.
    // Six frames are 0.1 s, beyond the shot's 0.08 s, so none of the 40 plays is dropped.
    for (int i = 0; fire && i < 40; ++i) {
      SoundManager::instance->Play("shot");
      frames(6);
    }
    for (const auto& p : sounds().plays()) clips.push_back(p.clip);
    // Drawn after the shots on purpose: had the picks used the World's generator, 40 of them would
    // have moved it on and this number would differ from that of the run without shots.
    const int next_draw = world().random().range(0, 1 << 30);
    rt_.reset();
    return std::pair{clips, next_draw};
  };
  const auto [clips, draw] = shots(true);
  ASSERT_EQ(clips.size(), 40u);
  // Reduces the 40 picks to the distinct clips, in sorted order, to show that every variant turns
  // up. The fixed seed keeps this from failing by chance.
  std::vector<std::string> takes = clips;
  std::sort(takes.begin(), takes.end());
  takes.erase(std::unique(takes.begin(), takes.end()), takes.end());
  EXPECT_EQ(takes, (std::vector<std::string>{"shot", "shot_2", "shot_3", "shot_4", "shot_5"}));
  EXPECT_EQ(shots(true).first, clips) << "the same seed picks the same takes";
  EXPECT_EQ(shots(false).second, draw) << "the picks come from a stream of their own";
}

TEST_F(SoundSettings, AMinimumIntervalDropsPlaysTooSoonAfterTheLastOne) {
  struct Case {
    const char* name;  // "shot": 0.08 s apart at least; "coin": no interval, restarts
    int gap_frames;
    std::size_t plays;
  };
  // Four frames are about 0.067 s, still under 0.08 s, so the second shot is dropped; five are
  // about 0.083 s and it plays. The coin plays twice even within one frame.
  for (const Case& c : {Case{"shot", 0, 1}, Case{"shot", 4, 1}, Case{"shot", 5, 2}, Case{"coin", 0, 2}}) {
    SCOPED_TRACE(testing::Message() << c.name << " " << c.gap_frames);
    start();
    SoundManager::instance->Play(c.name);
    frames(c.gap_frames);
    SoundManager::instance->Play(c.name);
    EXPECT_EQ(sounds().plays().size(), c.plays);
    rt_.reset();
  }
}

TEST_F(SoundSettings, PlayByNameRestartsASoundAndKeepsOthersApart) {
  start();
  SoundManager& sm = *SoundManager::instance;
  sm.Play("coin");
  frames(3);
  sm.Play("coin");
  sm.Play("win");
  ASSERT_EQ(sounds().plays().size(), 3u);
  EXPECT_EQ(sounds().plays()[0].clip, "coin");
  EXPECT_EQ(sounds().plays()[0].source, "SoundManager");
  // Three plays were recorded, yet each sound has a single voice: the second coin took over the
  // source of the first, while "win" has its own.
  EXPECT_EQ(sounds().voices_on("coin"), 1u);  // restarted, not layered
  EXPECT_EQ(sounds().voices_on("win"), 1u);

  // Names are exact: other spellings play nothing and say nothing.
  const std::size_t logged = lines.size();
  for (const char* name : {"Coin", "coin ", "", "nope"}) sm.Play(name);
  EXPECT_EQ(sounds().plays().size(), 3u);
  EXPECT_EQ(lines.size(), logged);
}

TEST_F(SoundSettings, WithSoundOffNothingPlaysNotEvenTheToggleSwitchingItBackOn) {
  start({{"sound", 0}});
  ASSERT_EQ(look("snd"), "off");
  for (const char* name : sound_names) SoundManager::instance->Play(name);
  // The click is silent because the sound setting is still 0 when it is asked for; the toggle
  // stores 1 all the same. The coin below then proves that playing works again.
  panel().btn_sound();
  EXPECT_TRUE(sounds().plays().empty());
  EXPECT_EQ(stored("sound"), 1);
  EXPECT_EQ(look("snd"), "on");

  SoundManager::instance->Play("coin");
  EXPECT_EQ(sounds().count("coin"), 1u);
}

TEST_F(SoundSettings, SwitchingSoundOffClicksOnceAndLetsAPlayingSoundFinish) {
  start();
  ASSERT_EQ(look("snd"), "on");
  SoundManager::instance->Play("win");
  // The mirror case: the setting is still 1 when the click is asked for, so it is heard once
  // before the stored value becomes 0. Switching off blocks new plays and stops no voice.
  panel().btn_sound();
  EXPECT_EQ(sounds().count("button"), 1u);
  EXPECT_EQ(stored("sound"), 0);
  EXPECT_EQ(look("snd"), "off");
  EXPECT_TRUE(SoundManager::instance->sounds[5].audio->is_playing());  // "win" plays on
  EXPECT_EQ(sounds().stops(), 0u);
  // The sound toggle also pulses, since vibration is on.
  EXPECT_EQ(pulses().pulses().size(), 1u);
}

TEST_F(SoundSettings, VibrationToggleGivesOneLastPulseGoingOffAndNoneGoingOn) {
  struct Case {
    int stored;
    std::size_t pulses;
    int after;
    const char* look_before;
  };
  // Any stored value other than 1 counts as off for the pulse, and toggles to 1.
  const Case cases[] = {{1, 1, 0, "on"}, {0, 0, 1, "off"}, {2, 0, 1, "on"}, {-1, 0, 1, "on"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    start({{"vibration", c.stored}});
    EXPECT_EQ(look("vibra"), c.look_before);
    panel().btn_vibration();
    // Fatal on a mismatch, so that the first pulse is read only when there is one.
    ASSERT_EQ(pulses().pulses().size(), c.pulses);
    if (c.pulses) {
      EXPECT_EQ(pulses().pulses()[0].what, eng::HapticPulse::heavy_impact);
    }
    EXPECT_EQ(stored("vibration"), c.after);
    EXPECT_EQ(look("vibra"), c.after == 1 ? "on" : "off");
    EXPECT_EQ(sounds().count("button"), 1u);  // the click does not depend on vibration
    rt_.reset();
  }
}

TEST_F(SoundSettings, PulseOnlyWhenVibrationIsExactlyOneFallingBackToVibrateWithoutHapticEngine) {
  struct Case {
    int stored;
    bool engine;
    std::vector<eng::HapticPulse> expected;
  };
  using P = eng::HapticPulse;
  // The haptic engine only changes the kind of pulse; whether there is one depends on the stored
  // value alone, so 0 and 3 give none even with an engine.
  const Case cases[] = {{1, true, {P::heavy_impact}}, {1, false, {P::vibrate}}, {0, true, {}}, {3, true, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stored << (c.engine ? " with" : " without") << " haptic engine");
    start({{"vibration", c.stored}}, c.engine);
    UiManager::instance->_vibrate();
    std::vector<P> got;
    for (auto& p : pulses().pulses()) got.push_back(p.what);
    EXPECT_EQ(got, c.expected);
    rt_.reset();
  }
}

TEST_F(SoundSettings, ThePanelReadsTheStoreOnlyTheFirstTimeItIsShown) {
  start({{"sound", 5}, {"vibration", 0}});
  // Not 0 shows the on look, though only 1 lets sounds play.
  EXPECT_EQ(look("snd"), "on");
  EXPECT_EQ(look("vibra"), "off");
  SoundManager::instance->Play("coin");
  EXPECT_TRUE(sounds().plays().empty());

  panel().btn_close();
  EXPECT_FALSE(world().find_path("Canvas/setting")->active_self());
  // Changes the store behind the closed panel. Shown again, the panel keeps its old "on" look
  // through a frame, and only the explicit load_details() turns it to "off".
  GameManager::instance->set_sound(0);
  world().find_path("Canvas/setting")->set_active(true);
  frames(1);
  EXPECT_EQ(look("snd"), "on");
  panel().load_details();
  EXPECT_EQ(look("snd"), "off");
}

TEST_F(SoundSettings, ASecondSoundPlayerFromALaterSceneRemovesItselfAndTheFirstPlaysOn) {
  start();
  SoundManager* first = SoundManager::instance;
  eng::GameObject& player = first->object();
  first->Play("win");
  (void)world().scenes().load("second");  // a scene of the build order
  // Two frames are about 0.033 s, less than the 0.1 s every shipped clip lasts at least, so "win"
  // cannot have ended by itself when is_playing() is checked.
  frames(2);  // the load, then the removal of the copy
  ASSERT_EQ(world().scenes().active_name(), "second");
  EXPECT_EQ(SoundManager::instance, first);
  EXPECT_TRUE(world().alive(player.id()));
  EXPECT_TRUE(first->sounds[5].audio->is_playing());  // "win" crossed the load
  EXPECT_EQ(sounds().stops(), 0u);
  // Counts the players among the root objects, where the template places them, so a copy that had
  // failed to remove itself would make this 2.
  std::size_t players = 0;
  for (eng::ObjectId r : world().roots())
    if (auto* o = world().resolve(r); o && o->get<SoundManager>()) ++players;
  EXPECT_EQ(players, 1u);

  SoundManager::instance->Play("coin");
  // The "win" from before the load and this coin: the recording runs on across the scene change,
  // and the coin is entry 1.
  ASSERT_EQ(sounds().plays().size(), 2u);
  EXPECT_EQ(sounds().plays()[1].source, "SoundManager");
  EXPECT_EQ(world().find_all_by_type<eng::AudioSource>().size(), sources_of(*first));  // none of the copy
}

// The same on the game scene as shipped: its reload brings the next copy of the sound player.
TEST(SoundPlayerInTheGame, SurvivesTheGameSceneReloadWhileItsCopyRemovesItself) {
  // Created before the run and so destroyed after it, which keeps the directory of the store in
  // place while the game is alive.
  test_support::TempDir dir;
  test_support::GameRun run(dir.path() / "prefs.db", "levels");
  ASSERT_TRUE(run.started);
  ASSERT_TRUE(SoundManager::instance);
  SoundManager* first = SoundManager::instance;
  EXPECT_EQ(first->sounds.size(), std::size(sound_names));
  auto& sounds = dynamic_cast<eng::RecordingAudioBackend&>(run.rt().audio().backend());
  sounds.clear();
  first->Play("win");
  (void)run.world().scenes().reload_active();  // the run is in a scene
  run.frames(2);
  EXPECT_EQ(run.scenes, (std::vector<std::string>{"levels", "levels"}));
  EXPECT_EQ(SoundManager::instance, first);
  EXPECT_TRUE(first->sounds[5].audio->is_playing());
  EXPECT_EQ(run.world().find_all_by_type<SoundManager>().size(), 1u);
  // A lower bound, as the shipped scene may play sounds of its own after the reload. "win" was
  // asked for right after the clear, so it has to come first.
  ASSERT_GE(sounds.plays().size(), 1u);
  EXPECT_EQ(sounds.plays()[0].clip, "win");
  EXPECT_EQ(sounds.stops(), 0u);
}

// Runs the real game as a separate process, so start() is not used and the store is a new one. On
// the first-start defaults, sound and vibration are both on, and one scripted press has to give
// both events.
TEST_F(SoundSettings, TheHeadlessTraceShowsTheToggleClickAndPulse) {
  const fs::path dir = content_.content() / "..";
  // The stream is a temporary, closed at the end of this statement, so the script is complete on
  // disk before the game is spawned.
  std::ofstream(dir / "script.json")
      << R"({"steps": [{"at": 0.1, "message": {"object": "setting", "handler": "btn_sound"}}]})";
  const auto e = test_support::spawn_game({"--headless", "--content", content_.content().string(), "--scene", "first",
                                           "--prefs", prefs_file().string(), "--frames", "12", "--script",
                                           (dir / "script.json").string(), "--trace", (dir / "trace.jsonl").string()},
                                          dir);
  ASSERT_EQ(e.code, 0) << e.err;
  std::istringstream trace(test_support::read_file(dir / "trace.jsonl"));
  std::vector<nlohmann::json> events;
  // The trace holds one JSON object per line. Other kinds of event are skipped, so the checks
  // below do not depend on what else is traced.
  for (std::string line; std::getline(trace, line);) {
    auto j = nlohmann::json::parse(line);
    if (j["kind"] == "sound" || j["kind"] == "haptic") events.push_back(j);
  }
  ASSERT_EQ(events.size(), 2u) << test_support::read_file(dir / "trace.jsonl");
  // The order in the trace matters here: the pulse comes before the click, and both fall in the
  // same frame.
  EXPECT_EQ(events[0]["kind"], "haptic");
  EXPECT_EQ(events[0]["pulse"], "heavy_impact");
  EXPECT_EQ(events[1]["kind"], "sound");
  EXPECT_EQ(events[1]["name"], "button");
  EXPECT_EQ(events[1]["source"], "SoundManager");
  EXPECT_EQ(events[1]["frame"], events[0]["frame"]);
}

}  // namespace
}  // namespace crewgun
