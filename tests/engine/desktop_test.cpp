// The desktop host: its options, the no-display fallback, and the game in a real window on a
// virtual X server (Xvfb with Mesa's software GL) — screenshots, scripted and real pointer drags,
// a clean quit on SIGTERM.
#include "engine/host/desktop.h"
#include "engine/host/sdl_input.h"

#include "support/child_process.h"
#include "support/png_image.h"
#include "support/spawn.h"
#include "support/xvfb.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

// Event structs only, to feed the window input source (no SDL call is made).
#include <SDL2/SDL_events.h>

#include <link.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace eng {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test_support::read_file;
using test_support::TempDir;
using namespace std::chrono_literals;

using test_support::Child;
using test_support::Xvfb;

// ---------------------------------------------------------------- fixtures

json read_json(const fs::path& p) {
  std::ifstream f(p);
  return json::parse(f, nullptr, false);
}

const json* find_object(const json& objects, const std::string& path) {
  for (const json& o : objects) {
    if (o.value("path", "") == path) return &o;
    if (o.contains("children"))
      if (const json* c = find_object(o["children"], path)) return c;
  }
  return nullptr;
}

// The player's x and its controller's fields from a dump written at exit.
struct PlayerState {
  double x = NAN;
  json fields;
};
PlayerState player_of(const fs::path& dump) {
  const json d = read_json(dump);
  PlayerState s;
  if (!d.is_object() || !d.contains("objects")) return s;
  const json* p = find_object(d["objects"], "Player");
  if (!p) return s;
  s.x = (*p)["position"][0].get<double>();
  for (const json& c : (*p)["components"])
    if (c.value("type", "") == "PlayerController") s.fields = c["fields"];
  return s;
}

// Paths of the objects named `name` anywhere in the tree.
void paths_named(const json& objects, const std::string& name, std::vector<std::string>& out) {
  for (const json& o : objects) {
    const std::string path = o.value("path", "");
    if (path == name || (path.size() > name.size() && path.ends_with("/" + name))) out.push_back(path);
    if (o.contains("children")) paths_named(o["children"], name, out);
  }
}

// The stickmen the track's gates added (or took) by the end of a run, from a dump: a panel that
// acted wears its gate's "used" material. Gates are found by name, wherever the level puts them.
int gate_gain(const fs::path& dump) {
  const json d = read_json(dump);
  if (!d.is_object() || !d.contains("objects")) return 0;
  std::vector<std::string> gates;
  for (const char* gate : {"gate_0", "gate_1", "gate_2"}) paths_named(d["objects"], gate, gates);
  int gain = 0;
  for (const std::string& gate : gates)
    for (const char* side : {"left", "right"}) {
      const json* panel = find_object(d["objects"], gate + "/" + side);
      const json* mesh = find_object(d["objects"], gate + "/" + side + "/panel");
      if (!panel || !mesh) continue;
      const json& fields = (*panel)["components"][0]["fields"];
      const json& materials = (*mesh)["components"][0]["fields"]["materials"];
      if (materials.empty() || materials[0].value("name", "") != "used") continue;
      const int n = fields.value("nbr_opeartion", 0);
      gain += fields.value("op_type", "") == "addition" ? n : -n;
    }
  return gain;
}

using Png = test_support::PngImage;
std::optional<Png> read_png(const fs::path& p) { return test_support::read_png(p, 4); }

void write_text(const fs::path& p, const std::string& text) {
  std::ofstream f(p, std::ios::trunc);
  f << text;
}

// A run on the level scene: the script starts the run at once, then drags right from the
// screen's middle at 1 s, 20 px a step, and lets go at 1.6 s.
constexpr const char* drag_script = R"({"steps": [
  {"at": 0.1, "set": {"object": "Player", "component": "PlayerController", "field": "game_run", "value": true}},
  {"at": 1.0, "press": [135, 300]},
  {"at": 1.1, "move": [155, 300]},
  {"at": 1.2, "move": [175, 300]},
  {"at": 1.3, "move": [195, 300]},
  {"at": 1.4, "move": [215, 300]},
  {"at": 1.6, "release": true}
]})";
constexpr const char* run_script = R"({"steps": [
  {"at": 0.1, "set": {"object": "Player", "component": "PlayerController", "field": "game_run", "value": true}}
]})";

// A live game's clock, as its log shows it. The script gets a step every clock_step seconds of
// game time that sends the Player a message it has no handler for, which the game logs as
// "message 'clock T' has no handler on 'Player'"; a test that waits on these waits on frames the
// game ran, however slowly it runs.
constexpr double clock_step = 0.1;
constexpr double clock_end = 600.0;
std::string with_clock(const char* script) {
  json j = json::parse(script);
  for (int i = 2; i * clock_step <= clock_end; ++i) {
    char handler[32];
    std::snprintf(handler, sizeof handler, "clock %.1f", i * clock_step);
    j["steps"].push_back({{"at", i * clock_step}, {"message", {{"object", "Player"}, {"handler", handler}}}});
  }
  return j.dump();
}
// The latest game time in the log, or -1 before the first.
double clock_of(const std::string& log) {
  static constexpr std::string_view mark = "message 'clock ", tail = "' has no handler on 'Player'";
  double latest = -1.0;
  for (std::size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1)) {
    const char* number = log.c_str() + at + mark.size();
    char* end = nullptr;
    const double t = std::strtod(number, &end);
    if (end != number && std::string_view(end).substr(0, tail.size()) == tail) latest = std::max(latest, t);
  }
  return latest;
}

// Under AddressSanitizer the leak check runs at exit, after Mesa has unloaded its driver, whose
// allocations then cannot be named (so not suppressed either): the game gets the driver
// preloaded, after the sanitizer's runtime, which must come first.
std::string leak_check_preload() {
#if defined(__SANITIZE_ADDRESS__)
  std::string runtime;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* out) {
        const std::string name = info->dlpi_name ? info->dlpi_name : "";
        if (name.find("libasan.so") == std::string::npos) return 0;
        *static_cast<std::string*>(out) = name;
        return 1;
      },
      &runtime);
  for (const char* dir : {"/usr/lib/x86_64-linux-gnu/dri", "/usr/lib/aarch64-linux-gnu/dri", "/usr/lib64/dri", "/usr/lib/dri"}) {
    const fs::path driver = fs::path(dir) / "swrast_dri.so";
    std::error_code ec;
    if (!runtime.empty() && fs::exists(driver, ec)) return runtime + " " + driver.string();
  }
#endif
  return {};
}

// Each test gets its own X server; every game it runs goes to that display, with software GL
// and, under AddressSanitizer, a leak suppression list for the GL driver's own allocations.
class DesktopWindow : public testing::Test {
 protected:
  void SetUp() override {
    display_ = std::make_unique<Xvfb>(dir_.path(), "1080x1920x24");
    ASSERT_FALSE(display_->display().empty()) << display_->error();
  }

  std::vector<std::string> env() const {
    auto e = test_support::window_environment(*display_, dir_.path(), true);
    e.push_back("CREWGUN_PREFS=" + (dir_.path() / "prefs.db").string());
    return e;
  }

  std::unique_ptr<Child> start_game(std::vector<std::string> args, const std::string& stem = "game") {
    args.insert(args.begin(), CREWGUN_BINARY);
    auto e = env();
    if (const std::string preload = leak_check_preload(); !preload.empty()) e.push_back("LD_PRELOAD=" + preload);
    return std::make_unique<Child>(args, e, dir_.path(), stem);
  }

  /// Runs the game to its end (a minute at most); its exit code.
  int run_game(const std::vector<std::string>& args, const std::string& stem = "game") {
    auto g = start_game(args, stem);
    EXPECT_TRUE(g->started()) << g->spawn_error();
    const auto code = g->wait_for(60s);
    EXPECT_TRUE(code) << "the game did not end within a minute";
    last_err_ = g->err();
    return code.value_or(-999);
  }

  /// xdotool with `args` (waiting for it at most `limit`); its standard output.
  std::string xdotool(const std::vector<std::string>& args, std::chrono::milliseconds limit = 30s) {
    std::vector<std::string> all = {"xdotool"};
    all.insert(all.end(), args.begin(), args.end());
    Child x(all, env(), dir_.path(), "xdotool");
    EXPECT_TRUE(x.started()) << "xdotool cannot be started (" << x.spawn_error() << "); install xdotool (scripts/deps.sh)";
    const auto code = x.wait_for(limit);
    EXPECT_EQ(code.value_or(-999), 0) << "xdotool " << args.front() << ": " << x.err();
    return x.out();
  }

  /// Waits (a minute at most) until the game's clock (with_clock) reads `seconds` or more; false
  /// when it ends or stalls before.
  bool wait_for_clock(Child& game, double seconds) {
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (clock_of(game.err()) < seconds) {
      if (!game.running() || std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(20ms);
    }
    return true;
  }
  /// Waits until the game has polled the window and run a whole frame after this call, so the
  /// input sent before it has had its effect. With the log showing clock C now, only the frame
  /// under way may have polled before and not logged yet; it starts before C + one step + one
  /// longest frame, so the frame after it starts before C + one step + two longest frames: a
  /// marker past that comes from a later frame still. A step more leaves the X server time to
  /// hand the input over.
  bool settle(Child& game) {
    return wait_for_clock(game, std::max(clock_of(game.err()), 0.0) + 2 * (clock_step + max_frame_seconds));
  }

  fs::path path(const std::string& name) const { return dir_.path() / name; }

  TempDir dir_{"crewgun-desktop"};
  std::unique_ptr<Xvfb> display_;
  std::string last_err_;
};

// ---------------------------------------------------------------- options

// The fault rows of both hosts' option readers, and bad command lines through the binary, are
// in arg_parse_test.cpp.

TEST(DesktopArgs, FillsTheOptionsOverTheirDefaults) {
  auto d = parse_desktop_args({});
  ASSERT_TRUE(d) << d.error();
  EXPECT_EQ(d->width, 540);
  EXPECT_EQ(d->height, 960);
  EXPECT_EQ(d->seed, Random::default_seed);
  EXPECT_TRUE(d->screenshot.empty() && d->dump.empty() && d->script.empty() && !d->java);
  EXPECT_EQ(d->quit_after, 0.0);

  auto o = parse_desktop_args({"--size", "300x600", "--seed", "7", "--prefs", "p.db", "--content", "c", "--scene", "levels",
                               "--script", "s.json", "--channel", "FENDRA", "--java", "--language", "Chinese", "--dump",
                               "-", "--quit-after", "2.5", "--screenshot", "x.png", "--at", "1.5"});
  ASSERT_TRUE(o) << o.error();
  EXPECT_EQ(o->width, 300);
  EXPECT_EQ(o->height, 600);
  EXPECT_EQ(o->seed, 7u);
  EXPECT_EQ(o->prefs, "p.db");
  EXPECT_EQ(o->content, "c");
  EXPECT_EQ(o->scene, "levels");
  EXPECT_EQ(o->script, "s.json");
  EXPECT_EQ(o->channel, "FENDRA");
  EXPECT_TRUE(o->java);
  EXPECT_EQ(o->language, "Chinese");
  EXPECT_EQ(o->dump, "-");
  EXPECT_EQ(o->quit_after, 2.5);
  EXPECT_EQ(o->screenshot, "x.png");
  EXPECT_EQ(o->at, 1.5);
}

TEST(DesktopMain, WithoutADisplayNoArgumentsRunHeadlessAndWindowOptionsFail) {
  TempDir dir;
  const std::vector<std::string> no_display = {"DISPLAY", "WAYLAND_DISPLAY",
                                               "CREWGUN_PREFS=" + (dir.path() / "prefs.db").string(),
                                               "XDG_DATA_HOME=" + (dir.path() / "data").string()};
  {
    Child g({CREWGUN_BINARY}, no_display, dir.path(), "default");
    ASSERT_EQ(g.wait_for(120s).value_or(-999), 0) << g.err();
    const std::string out = g.out();
    EXPECT_EQ(out.rfind("crewgun: no display: running headless instead", 0), 0u) << out.substr(0, 300);
    EXPECT_NE(out.find(R"("kind":"scene")"), std::string::npos) << "the headless run's trace is missing";
    EXPECT_TRUE(fs::exists(dir.path() / "prefs.db"));
  }
  {
    Child g({CREWGUN_BINARY, "--scene", "levels"}, no_display, dir.path(), "window");
    EXPECT_EQ(g.wait_for(60s).value_or(-999), exit_no_display) << g.err();
    EXPECT_NE(g.err().find("no display"), std::string::npos) << g.err();
  }
}

// ---------------------------------------------------------------- window input

SDL_Event button(Uint32 type, int x, int y, Uint32 which = 0, Uint8 which_button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = type;
  e.button.which = which;
  e.button.button = which_button;
  e.button.x = x;
  e.button.y = y;
  return e;
}
SDL_Event motion(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = which;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}
SDL_Event key_down(SDL_Keycode sym, bool repeat = false) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = sym;
  e.key.repeat = repeat;
  return e;
}
SDL_Event focus_lost() {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  return e;
}

std::string describe(const std::vector<InputEvent>& events) {
  std::string s;
  for (const InputEvent& e : events) {
    switch (e.kind) {
      case InputEvent::Kind::press: s += "press "; break;
      case InputEvent::Kind::move: s += "move "; break;
      case InputEvent::Kind::release: s += "release"; break;
      case InputEvent::Kind::key: s += "key " + std::string(key_name(e.key)); break;
    }
    if (e.kind == InputEvent::Kind::press || e.kind == InputEvent::Kind::move)
      s += std::to_string(int(e.position.x)) + "," + std::to_string(int(e.position.y));
    s += "; ";
  }
  return s;
}

TEST(SdlInput, MouseAndTheFirstFingerShareOnePointerInDrawablePixels) {
  SdlInput in;
  in.set_sizes({100, 200}, {200, 400});  // a high-DPI window: two pixels a unit
  const SDL_Event events[] = {
      button(SDL_MOUSEBUTTONDOWN, 10, 20),                 // the mouse takes the pointer
      finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f),               // ignored: the mouse owns it
      motion(12, 20), motion(15, 20),                      // moves in a row: one, at the last position
      motion(90, 90, SDL_TOUCH_MOUSEID),                   // synthesised from a touch: ignored
      button(SDL_MOUSEBUTTONDOWN, 15, 20, 0, SDL_BUTTON_RIGHT),  // not the primary button
      button(SDL_MOUSEBUTTONUP, 16, 20),
      finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f),              // now the finger takes it
      finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f),               // a second finger: ignored
      finger(SDL_FINGERMOTION, 8, 0.2f, 0.1f),
      motion(50, 50),                                      // the mouse hovering: ignored now
      finger(SDL_FINGERMOTION, 7, 0.6f, 0.25f),
      focus_lost(),                                        // lets go, so the drag cannot stick
      finger(SDL_FINGERUP, 7, 0.6f, 0.25f),                // already released
      motion(40, 40),                                      // hovering again reports a position
  };
  for (const SDL_Event& e : events) in.handle(e);
  std::vector<InputEvent> out;
  in.poll(out);
  EXPECT_EQ(describe(out),
            "press 20,40; move 32,40; release; press 100,100; move 120,100; release; move 80,80; ");
  EXPECT_FALSE(in.pointer_held());
  out.clear();
  in.poll(out);
  EXPECT_TRUE(out.empty()) << "a poll hands each event over once";
}

TEST(SdlInput, EachKeyPressCountsOnceAndTheScriptRunsOnTopOfTheWindow) {
  ScriptedInput script;
  SdlInput in(&script);
  // W pressed twice, the key's auto-repeat in between not counted; Escape and the back key are
  // the same key; F1 is none of the game's.
  for (const SDL_Event& e : {key_down(SDLK_w), key_down(SDLK_w, true), key_down(SDLK_w), key_down(SDLK_ESCAPE),
                             key_down(SDLK_AC_BACK), key_down(SDLK_BACKSPACE), key_down(SDLK_F1), key_down(SDLK_7),
                             key_down(SDLK_KP_7)})
    in.handle(e);
  script.key(Key::U);
  script.key(Key::W);
  script.press({5, 6});
  Input input(&in);
  input.snapshot();
  const std::pair<Key, int> presses[] = {{Key::W, 3}, {Key::Escape, 2}, {Key::Backspace, 1}, {Key::Num7, 2},
                                         {Key::U, 1},  {Key::C, 0}};
  for (auto [k, n] : presses) EXPECT_EQ(input.key_presses(k), n) << key_name(k);
  EXPECT_TRUE(input.pointer_went_down());
  EXPECT_EQ(input.pointer_position(), glm::vec2(5, 6));
}

// The game reads a key's presses, not only that it went down: two presses of W that land in one
// frame (a quick double tap, a slow frame) add two stickmen. Headless, so both are in one frame.
TEST(DeveloperKeys, TwoPressesOfWInOneFrameAddTwoStickmen) {
  TempDir dir;
  write_text(dir.path() / "keys.json", R"({"steps": [{"at": 0.1, "key": "W"}, {"at": 0.1, "key": "W"}]})");
  Child g({CREWGUN_BINARY, "--headless", "--scene", "levels", "--seconds", "0.3", "--script",
           (dir.path() / "keys.json").string(), "--dump", (dir.path() / "dump.json").string()},
          {"CREWGUN_PREFS=" + (dir.path() / "prefs.db").string(), "XDG_DATA_HOME=" + (dir.path() / "data").string()},
          dir.path(), "game");
  ASSERT_EQ(g.wait_for(60s).value_or(-999), 0) << g.err();
  const PlayerState p = player_of(dir.path() / "dump.json");
  ASSERT_FALSE(std::isnan(p.x)) << "no Player in the dump";
  EXPECT_EQ(p.fields.value("count_stickman", 0) - gate_gain(dir.path() / "dump.json"), 3);
}

// ---------------------------------------------------------------- in a window

TEST_F(DesktopWindow, ScreenshotIsAReproduciblePictureOfTheRequestedSize) {
  for (const char* name : {"a.png", "b.png"})
    ASSERT_EQ(run_game({"--scene", "levels", "--size", "270x480", "--screenshot", path(name).string(), "--at", "1"}, name), 0)
        << last_err_;
  const auto a = read_png(path("a.png")), b = read_png(path("b.png"));
  ASSERT_TRUE(a && b) << "no PNG written";
  EXPECT_EQ(a->w, 270);
  EXPECT_EQ(a->h, 480);
  EXPECT_TRUE(a->pixels == b->pixels) << "two runs to the same moment drew different pictures";

  // A drawn scene, not a cleared window: many colours, and its top and bottom differ.
  std::set<std::uint32_t> colours;
  for (int y = 0; y < a->h; y += 3)
    for (int x = 0; x < a->w; x += 3) {
      const std::uint8_t* p = a->at(x, y);
      colours.insert(std::uint32_t(p[0] >> 3) << 10 | std::uint32_t(p[1] >> 3) << 5 | std::uint32_t(p[2] >> 3));
    }
  EXPECT_GT(colours.size(), 20u);
  auto band_mean = [&](int y0, int y1) {
    double sum = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < a->w; ++x) sum += a->at(x, y)[0] + a->at(x, y)[1] + a->at(x, y)[2];
    return sum / double((y1 - y0) * a->w * 3);
  };
  EXPECT_GT(std::abs(band_mean(0, 40) - band_mean(a->h - 40, a->h)), 8.0);
}

TEST_F(DesktopWindow, AChineseToastShowsItsTextOnTheScreenshot) {
  // A rewarded video that fails shows the failure toast; in Chinese it is "广告加载失败".
  const char* with_failure = R"({"steps": [
      {"at": 0.5, "ads": {"call": "video"}},
      {"at": 1.0, "message": {"object": "SDKManager", "handler": "onAdFailed",
                              "arg": "{\"type\": \"40\", \"param\": \"102\"}"}}]})";
  const char* without = R"({"steps": [{"at": 0.5, "ads": {"call": "video"}}]})";
  write_text(path("fail.json"), with_failure);
  write_text(path("plain.json"), without);
  for (auto [script, png] : {std::pair{"fail.json", "toast.png"}, std::pair{"plain.json", "plain.png"}})
    ASSERT_EQ(run_game({"--scene", "levels", "--size", "270x480", "--channel", "FENDRA", "--java", "--language",
                        "Chinese", "--script", path(script).string(), "--screenshot", path(png).string(), "--at", "1.5"},
                       png),
              0)
        << last_err_;
  const auto toast = read_png(path("toast.png")), plain = read_png(path("plain.png"));
  ASSERT_TRUE(toast && plain) << "no PNG written";

  // The toast is a dark box across the lower screen with light glyph pixels inside it.
  int changed = 0, light_in_dark_rows = 0;
  for (int y = 0; y < toast->h; ++y) {
    int dark = 0, light = 0;
    for (int x = 0; x < toast->w; ++x) {
      const std::uint8_t *a = toast->at(x, y), *b = plain->at(x, y);
      changed += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 60;
      const int lum = a[0] + a[1] + a[2];
      dark += lum < 200;
      light += lum > 600;
    }
    if (dark > toast->w / 2) light_in_dark_rows += light;
  }
  EXPECT_GT(changed, toast->w * 10) << "the toast did not show";
  EXPECT_GT(light_in_dark_rows, 40) << "no text drawn inside the toast";
}

TEST_F(DesktopWindow, ScriptedDragSteersThePlayerAsInTheHeadlessRun) {
  write_text(path("drag.json"), drag_script);
  ASSERT_EQ(run_game({"--scene", "levels", "--size", "270x480", "--script", path("drag.json").string(), "--dump",
                      path("window.json").string(), "--screenshot", path("shot.png").string(), "--at", "2"}),
            0)
      << last_err_;
  const PlayerState window = player_of(path("window.json"));
  ASSERT_FALSE(std::isnan(window.x)) << "no Player in the dump";
  EXPECT_GT(window.x, 0.3) << "a drag to the right moves the player right";
  EXPECT_EQ(window.fields.value("game_run", false), true);

  // Fixed frame time: the same frames as a headless run of the same length on the same screen.
  ASSERT_EQ(run_game({"--headless", "--scene", "levels", "--screen", "270x480", "--seconds", "2", "--script",
                      path("drag.json").string(), "--dump", path("headless.json").string()}),
            0)
      << last_err_;
  EXPECT_NEAR(window.x, player_of(path("headless.json")).x, 1e-4);
}

TEST_F(DesktopWindow, QuitAfterEndsALiveRunWhoseGameTimeFollowsTheClock) {
  write_text(path("run.json"), run_script);
  ASSERT_EQ(run_game({"--scene", "levels", "--script", path("run.json").string(), "--dump", path("dump.json").string(),
                      "--quit-after", "0.5"}),
            0)
      << last_err_;
  // The run starts at 0.1 s of measured time and ends at 0.5 s: the player went forward for
  // about 0.4 s at its speed (frames of up to 0.1 s either side).
  const json d = read_json(path("dump.json"));
  ASSERT_TRUE(d.is_object()) << "no dump written at exit";
  const json* p = find_object(d["objects"], "Player");
  ASSERT_TRUE(p);
  const double z = (*p)["position"][2].get<double>();
  const double speed = player_of(path("dump.json")).fields.value("speed_player", 0.0);
  ASSERT_GT(speed, 0.0);
  EXPECT_GT(z, speed * 0.25);
  EXPECT_LT(z, speed * 0.55);
  EXPECT_TRUE(fs::exists(path("prefs.db")));
}

TEST_F(DesktopWindow, RealPointerDragAndKeysSteerTheLiveGameAndSigtermQuitsCleanly) {
  write_text(path("run.json"), with_clock(run_script));
  auto game = start_game({"--scene", "levels", "--size", "540x960", "--script", path("run.json").string(), "--dump",
                          path("dump.json").string()});
  ASSERT_TRUE(game->started()) << game->spawn_error();
  // The window shows once its first frame is drawn, after the level is built.
  const std::string found = xdotool({"search", "--sync", "--onlyvisible", "--name", "^crewgun$"}, 60s);
  const std::string window = found.substr(0, found.find('\n'));
  ASSERT_FALSE(window.empty()) << "no window named crewgun\n" << game->err();
  // The script starts the run at 0.1 s of game time.
  ASSERT_TRUE(wait_for_clock(*game, 0.3)) << "the game's clock did not reach 0.3 s\n" << game->err();

  // Each edge of the drag lands in a frame of its own, the moves between them in any number.
  xdotool({"mousemove", "--window", window, "270", "700"});
  xdotool({"mousedown", "1"});
  ASSERT_TRUE(settle(*game)) << game->err();
  for (int x = 290; x <= 390; x += 20) xdotool({"mousemove", "--window", window, std::to_string(x), "700"});
  ASSERT_TRUE(settle(*game)) << game->err();
  xdotool({"mouseup", "1"});
  // The developer key W adds a stickman per press, also two presses within one frame; the window
  // under the pointer has the keyboard.
  xdotool({"key", "w"});
  xdotool({"key", "w"});
  ASSERT_TRUE(settle(*game)) << game->err();

  game->signal(SIGTERM);
  const auto code = game->wait_for(60s);
  ASSERT_TRUE(code) << "SIGTERM did not end the game";
  EXPECT_EQ(*code, 0) << game->err();
  const PlayerState p = player_of(path("dump.json"));
  ASSERT_FALSE(std::isnan(p.x)) << "no dump written at exit\n" << game->err();
  EXPECT_GT(p.x, 0.3) << "the drag to the right did not steer the player";
  EXPECT_EQ(p.fields.value("count_stickman", 0) - gate_gain(path("dump.json")), 3)
      << "each W adds one stickman to the one at the start (besides what a gate gave)\n" << p.fields.dump();
  EXPECT_TRUE(fs::exists(path("prefs.db")));
}

// The level's first numbered block stands straight ahead: before the first shot lands it shows
// its number on its face, and right after that hit its debris bursts around it.
TEST_F(DesktopWindow, TheFirstBlockShowsItsNumberAndBurstsIntoDebrisWhenHit) {
  // Two stickmen join the runner first: a crew of one does not fire.
  write_text(path("hit.json"), R"({"steps": [
    {"at": 0.05, "key": "W"},
    {"at": 0.1, "key": "W"},
    {"at": 0.15, "set": {"object": "Player", "component": "PlayerController", "field": "game_run", "value": true}}
  ]})");
  // In range from about 0.45 s; the first bullet needs a third of a second to get there.
  for (auto [png, at] : {std::pair{"before.png", "0.6"}, std::pair{"after.png", "0.95"}})
    ASSERT_EQ(run_game({"--scene", "levels", "--size", "270x480", "--script", path("hit.json").string(), "--screenshot",
                        path(png).string(), "--at", at},
                       png),
              0)
        << last_err_;
  const auto before = read_png(path("before.png")), after = read_png(path("after.png"));
  ASSERT_TRUE(before && after) << "no PNG written";

  // The blocks are violet: blue over red over green, unlike the sky, the track and the crew.
  auto violet = [](const std::uint8_t* p) { return p[2] > 140 && p[0] > p[1] + 30 && p[2] > p[0] + 20 && p[2] > p[1] + 90; };
  // The number is white, tinted a little by the face where its strokes are thin.
  auto glyph = [](const std::uint8_t* p) { return p[0] > 180 && p[1] > 160 && p[2] > 200; };
  // The breakable effect's red: green and blue at about a third of the red. The rails (more
  // blue), the hazard stripes and the barrels (less of both) fall outside.
  auto debris = [](const std::uint8_t* p) {
    auto third = [&](int c) { return c * 100 >= p[0] * 27 && c * 100 <= p[0] * 43; };
    return p[0] > 140 && third(p[1]) && third(p[2]);
  };

  // The nearest block: its bottom edge is the lowest violet row of the screen's middle third,
  // its width the widest violet run just above that edge, and its face about as high as wide
  // (the blocks further down the track touch it on the screen, so no flood fill).
  const Png& b = *before;
  int bottom = -1;
  for (int y = b.h - 1; y >= 0 && bottom < 0; --y)
    for (int x = b.w / 3; x < 2 * b.w / 3 && bottom < 0; ++x)
      if (violet(b.at(x, y))) bottom = y;
  ASSERT_GE(bottom, 0) << "no block on the screen";
  int x0 = 0, x1 = -1;
  for (int y = std::max(0, bottom - 6); y <= bottom; ++y)
    for (int x = b.w / 3; x < 2 * b.w / 3; ++x) {
      if (!violet(b.at(x, y))) continue;
      int end = x;
      while (end + 1 < b.w && violet(b.at(end + 1, y))) ++end;
      if (end - x > x1 - x0) {
        x0 = x;
        x1 = end;
      }
      x = end;
    }
  const int bw = x1 - x0 + 1, y0 = std::max(0, bottom - bw + 1), bh = bottom - y0 + 1;
  ASSERT_GE(bw, 12) << "the block is too small to read at " << x0 << "," << bottom;

  int lit = 0, face = 0;
  for (int y = y0; y <= bottom; ++y)
    for (int x = x0; x <= x1; ++x) {
      lit += glyph(b.at(x, y));
      face += violet(b.at(x, y));
    }
  EXPECT_GT(lit, 10) << "no number on the block at " << x0 << "," << y0 << " " << bw << "x" << bh;
  EXPECT_GT(face, 2 * lit) << "the block's region is not mostly the violet face";

  // Debris: red pixels around where the block stands, many more than before the hit.
  auto debris_near = [&](const Png& png) {
    int n = 0;
    for (int y = std::max(0, y0 - bh); y <= std::min(png.h - 1, bottom + bh / 2); ++y)
      for (int x = std::max(0, x0 - bw); x <= std::min(png.w - 1, x1 + bw); ++x) n += debris(png.at(x, y));
    return n;
  };
  const int debris_before = debris_near(b), debris_after = debris_near(*after);
  EXPECT_GT(debris_after, debris_before + 15) << "no debris burst around the block (" << debris_before
                                              << " red pixels before, " << debris_after << " after)";
}

}  // namespace
}  // namespace eng
