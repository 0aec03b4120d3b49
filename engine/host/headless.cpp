/*
 * Runs the game without a window at a fixed frame time, and plays timed script steps into a
 * runtime for this host and the desktop one. Arguments become HeadlessOptions, then a
 * RuntimeOptions and the script's steps; the loop lets ScriptPlayer run the steps that are due and
 * then steps the runtime once. Callbacks hooked to the runtime's log, scenes, audio, haptics and
 * Java calls turn events into trace lines on the way. Inputs are read and outputs checked before
 * the trace file is opened, and the preferences are flushed before the trace is, so that a failed
 * save is still traced.
 */
#include "engine/host/headless.h"

#include "engine/device/system_language.h"
#include "engine/host/arg_parse.h"
#include "engine/host/desktop.h"
#include "engine/host/host_run.h"
#include "engine/host/script.h"
#include "engine/input/screen_locator.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

namespace eng {
namespace {

// JSON-lines writer for the trace; stdout or a file.
class Trace {
 public:
  explicit Trace(double dt) : dt_(dt) {}
  // An empty name leaves out_ null, which is how the trace is off: on() is then false and write,
  // flush and failed do nothing. A file is truncated here, so the check that it names none of the
  // run's inputs has to come first.
  Result<> open(const std::string& where) {
    where_ = where;
    if (where.empty()) return {};
    if (where == "-") {
      out_ = &std::cout;
      return {};
    }
    file_.open(where, std::ios::trunc);
    if (!file_) return Error{"cannot write the trace file " + where};
    out_ = &file_;
    return {};
  }
  bool on() const { return out_ != nullptr; }
  void write(const World& w, const char* kind, Json fields) {
    if (!out_) return;
    // frame × dt, not the world's running sum, which drifts (300 frames of 1/60 s sum to 4.999999999999988).
    Json line = {{"frame", w.time().frame}, {"time", double(w.time().frame) * dt_}, {"kind", kind}};
    // update overwrites keys that are already there, so an event's own fields must not be called
    // frame, time or kind.
    line.update(fields);
    *out_ << line.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
  }
  void flush() {
    if (out_) out_->flush();
  }
  /// A write or a flush failed (a full disk): lines are lost from here on.
  bool failed() const { return out_ && out_->fail(); }
  std::string fault() const {
    return where_ == "-" ? "cannot write the trace to standard output" : "cannot write the trace file " + where_;
  }

 private:
  double dt_;
  std::string where_;
  std::ofstream file_;
  std::ostream* out_ = nullptr;
};

// A number as a person would write it: "0.001", "1e+10".
std::string shown(double v) {
  // Ten significant digits with sign, point and exponent stay well below 32 characters.
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", v);
  return text;
}

}  // namespace

ScriptPlayer::ScriptPlayer(std::vector<ScriptStep> steps, Runtime& rt, const std::vector<ScriptAction>& game_actions)
    : steps_(std::move(steps)), rt_(rt), game_actions_(game_actions) {}

// Runs the steps that are due, in list order, and stops at the first that is not; the steps must
// therefore be sorted by time. The 1e-9 absorbs rounding in a summed clock: after 300 frames of
// 1/60 s the sum is 4.999999999999988, and a step at 5 still runs on that frame.
void ScriptPlayer::before_frame(double elapsed) {
  // A click pressed before the previous frame is let go first, so the game has had one whole step
  // with the pointer down, and a new press due now is not released along with it.
  if (release_pending_) {
    rt_.scripted_input().release();
    release_pending_ = false;
  }
  while (next_ < steps_.size() && steps_[next_].at <= elapsed + 1e-9) run(steps_[next_++]);
}

// Call it once the loop has ended. next_ is then the first step that was not reached, so the
// warning names its time and counts it with all those after it.
void ScriptPlayer::finish(double elapsed) {
  if (next_ == steps_.size()) return;
  rt_.log().warn("script: " + std::to_string(steps_.size() - next_) + " step(s) from " +
                 std::to_string(steps_[next_].at) + " s on not run: the run ended at " + std::to_string(elapsed) +
                 " s");
}

// next_ was already advanced when run was entered, so the step at fault is the one before it. This
// holds only while a step is running. The fault is logged and the script carries on with the next
// step.
void ScriptPlayer::fail(const std::string& what) {
  rt_.log().error("script at " + std::to_string(steps_[next_ - 1].at) + " s: " + what);
}

void ScriptPlayer::run(const ScriptStep& s) {
  World& w = rt_.world();
  ScriptedInput& in = rt_.scripted_input();
  switch (s.action) {
    case ScriptStep::Action::key: in.key(s.key); break;
    case ScriptStep::Action::press: in.press(s.position); break;
    case ScriptStep::Action::move: in.move(s.position); break;
    case ScriptStep::Action::release: in.release(); break;
    case ScriptStep::Action::message:
      w.queue_external(s.object, s.handler, s.arg ? MessageArg(*s.arg) : MessageArg());
      break;
    case ScriptStep::Action::click: {
      GameObject* o = w.find_path(s.object);
      if (!o || !o->active_in_hierarchy()) return fail("click: no active object \"" + s.object + "\"");
      auto* locator = w.services().get<ScreenLocator>();
      auto centre = locator ? locator->screen_centre(*o) : std::nullopt;
      if (!centre) return fail("click: \"" + s.object + "\" has no rectangle on the screen");
      in.press(*centre);
      // The release waits for the next before_frame; sent here, press and release would both fall
      // before the same step.
      release_pending_ = true;
      break;
    }
    case ScriptStep::Action::disk:
      if (DiskSwitch* d = rt_.disk()) d->state = s.disk_full ? DiskSwitch::State::full : DiskSwitch::State::ok;
      else fail("disk: the store was opened without a disk switch");
      break;
    case ScriptStep::Action::game: {
      // game_action is an index into the list the script was parsed with, so the player must be
      // given that same list; both hosts pass game.script_actions to each.
      const ScriptAction& a = game_actions_[s.game_action];
      // An action without a function is accepted in a script and does nothing.
      if (!a.run) return;
      if (auto ran = a.run(w, s.value); !ran) fail(a.name + ": " + ran.error());
      break;
    }
    case ScriptStep::Action::set: {
      GameObject* o = w.find_path(s.object);
      if (!o) return fail("set: no object \"" + s.object + "\"");
      const Registry& reg = rt_.registry();
      const TypeInfo* t = reg.find(s.component);
      Component* c = reg.component_of(*o, t);
      if (!c) return fail("set: \"" + s.object + "\" has no component \"" + s.component + "\"");
      // A field that refers to an object is given as a path and looked up in the world when the
      // step runs, so it can name an object created during play. A path that finds nothing makes
      // the lookup return false.
      ReadContext ctx = rt_.content().read_context([&w](std::string_view path, GameObject*& out) {
        out = w.find_path(path);
        return out != nullptr;
      });
      std::vector<std::string> errors;
      // The value is wrapped as an object with one key, the field's name, so a single field goes
      // through the registry's ordinary reader.
      reg.read_fields(*c, *t, Json{{s.field, s.value}}, ctx, errors);
      for (auto& e : errors) fail("set: " + s.object + ": " + s.component + ": " + e);
      break;
    }
  }
}

Result<std::vector<ScriptStep>> read_script_file(const std::string& path,
                                                 const std::vector<ScriptAction>& game_actions) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return Error{"cannot read the script " + path};
  std::stringstream ss;
  ss << f.rdbuf();
  auto parsed = parse_script(ss.str(), game_actions);
  if (!parsed) return Error{"bad script " + path + ": " + parsed.error()};
  return parsed;
}

std::string headless_usage() {
  return "usage: crewgun --headless [--frames N | --seconds S] [--dt SECONDS] [--seed N] [--screen WxH]\n"
         "                         [--prefs FILE] [--content DIR | --content-pack FILE] [--scene NAME]\n"
         "                         [--script FILE] [--trace FILE|-] [--dump FILE|-] [--channel NAME]\n"
         "                         [--java] [--language NAME] [--timing]";
}

// A frame count that was given wins over seconds. With --dt 0.1, --seconds 0.26 is 2.6 and rounds
// to 3 frames, while 0.01 is 0.1, rounds to 0 and is raised to 1.
std::uint64_t HeadlessOptions::frame_count() const {
  if (frames) return frames;
  // --seconds shorter than a frame still runs one. The bounds keep seconds / dt below 1e13.
  if (seconds > 0.0) return std::max<std::uint64_t>(1, std::uint64_t(std::llround(seconds / dt)));
  return default_frames;
}

Result<HeadlessOptions> parse_headless_args(const std::vector<std::string>& args) {
  using H = HeadlessOptions;
  H o;
  const ArgOption options[] = {
      {"--frames", "a whole number from 1 to 600000000",
       [&](const std::string& v) { return parse_number(v, o.frames) && o.frames != 0 && o.frames <= H::max_frames; }},
      {"--seconds", "a number of seconds above 0 and at most 10000000", seconds_to(o.seconds, H::max_seconds)},
      {"--dt", "seconds per frame from 0.000001 to 1",
       [&](const std::string& v) { return parse_double(v, o.dt) && o.dt >= H::min_dt && o.dt <= H::max_dt; }},
      seed_option(o.seed),
      {"--screen", "WIDTHxHEIGHT in pixels",
       [&](const std::string& v) { return parse_size(v, 1, 16384, o.screen_w, o.screen_h); }},
      text_option("--prefs", o.prefs),
      text_option("--content", o.content),
      text_option("--content-pack", o.content_pack),
      text_option("--scene", o.scene),
      text_option("--script", o.script),
      text_option("--trace", o.trace),
      text_option("--dump", o.dump),
      text_option("--channel", o.channel),
      flag_option("--java", o.java),
      text_option("--language", o.language),
      flag_option("--timing", o.timing),
  };
  if (auto read = parse_args(args, options); !read) return Error{read.error()};
  // Valid values are above 0, so 0 is "not given".
  if (o.frames != 0 && o.seconds != 0.0) return Error{"--frames and --seconds exclude each other"};
  // Each bound holds however the run's length is asked for (--seconds rounds to whole frames).
  if (o.frame_count() > H::max_frames) {
    // Reached by values that are each valid alone: --seconds 10000000 with --dt 0.001 makes
    // 10000000000 frames.
    return Error{"--seconds " + shown(o.seconds) + " in frames of --dt " + shown(o.dt) + " is " +
                 std::to_string(o.frame_count()) + " frames; a run is at most 600000000"};
  }
  // The same from the other side: 600000000 frames of 1 s would be 600000000 s, far over the
  // limit.
  if (o.frames != 0 && double(o.frames) * o.dt > H::max_seconds) {
    return Error{"--frames " + std::to_string(o.frames) + " of --dt " + shown(o.dt) + " is " +
                 shown(double(o.frames) * o.dt) + " s of game time; a run is at most 10000000 s"};
  }
  return o;
}

int run_headless(const HeadlessOptions& o, const GameHooks& game) {
  auto usage_fault = [](const std::string& what) { return host_fault(what, 2, headless_usage()); };
  std::vector<ScriptStep> steps;
  if (!o.script.empty()) {
    auto parsed = read_script_file(o.script, game.script_actions);
    if (!parsed) return usage_fault(parsed.error());
    steps = std::move(*parsed);
  }
  RuntimeOptions ro;
  ro.prefs_file = o.prefs;
  ro.seed = o.seed;
  ro.device.screen = {o.screen_w, o.screen_h};
  ro.launch.channel = o.channel;
  ro.device.language = o.language.empty() ? system_language() : o.language;
  // With the trace on standard output the console log is off; log lines still reach the trace
  // through the sink added below.
  ro.console_log = o.trace != "-";
  if (auto used = use_content(ro, o.content, o.content_pack); !used) return usage_fault(used.error());
  if (auto used = use_java_side(ro, o.java); !used) return host_fault(used.error(), 2);
  if (auto checked = check_outputs(ro, o.script, {{"--trace", o.trace}, {"--dump", o.dump}}); !checked)
    return usage_fault(checked.error());
  // Needs the steps while they are still here: they are moved into the player further down.
  use_disk_steps(ro, steps);
  // Declared ahead of the runtime, so it outlives the runtime and the callbacks that refer to it.
  Trace trace(o.dt);
  if (auto opened = trace.open(o.trace); !opened) return host_fault(opened.error(), 2);

  std::string scene_fault;  // outlives the runtime, whose teardown may still report a load
  Runtime rt(ro, game);
  World& world = rt.world();
  // The trace sink reads the World; lines written while the runtime shuts down (pool reports
  // after the World is gone) go to the console only.
  struct SinkGuard {
    Log& log;
    // Stays -1 when there is no trace, and the destructor then removes nothing. The guard is
    // declared after the runtime, so it runs while the log still exists.
    Log::SinkId id = -1;
    ~SinkGuard() {
      if (id >= 0) log.remove_sink(id);
    }
  } trace_sink{rt.log()};
  if (trace.on()) {
    trace_sink.id = rt.log().add_sink([&](LogLevel, std::string_view text) { trace.write(world, "log", {{"text", text}}); });
    world.scenes().on_loaded({}, [&](const std::string& name, int index) {
      trace.write(world, "scene", {{"name", name}, {"index", index}});
    });
    world.on_external_delivered = [&](const std::string& obj, const std::string& name, const MessageArg& arg) {
      // Stays null for a message without an argument. A whole number is written as text, so 5
      // appears as "5"; the arguments of outgoing calls keep their numbers.
      Json a = nullptr;
      if (auto* s = std::get_if<std::string>(&arg)) a = *s;
      if (auto* i = std::get_if<int>(&arg)) a = std::to_string(*i);
      trace.write(world, "java", {{"dir", "in"}, {"object", obj}, {"handler", name}, {"arg", a}});
    };
    rt.audio().on_play = [&](const PlayEvent& e) {
      // Only the file name is traced. For a path without a slash rfind gives npos, and npos + 1
      // wraps to 0, so the whole path is kept.
      const std::string& path = e.clip->path;
      trace.write(world, "sound", {{"name", e.clip->name}, {"source", e.source}, {"clip", path.substr(path.rfind('/') + 1)}});
    };
    rt.haptics().on_pulse = [&](HapticPulse p) { trace.write(world, "haptic", {{"pulse", to_string(p)}}); };
    rt.java().on_call = [&](std::string_view method, JavaArgs args) {
      Json a = Json::array();
      for (const JavaArg& v : args) {
        if (auto* s = std::get_if<std::string>(&v)) a.push_back(*s);
        else a.push_back(std::get<std::int32_t>(v));
      }
      trace.write(world, "java", {{"dir", "out"}, {"method", method}, {"args", a}});
    };
  }
  // Set before the start, so that a fault in loading the first scene is caught too.
  watch_scene_faults(world.scenes(), scene_fault);
  if (!rt.ok()) return 1;
  if (!o.scene.empty() && !rt.content().scene_exists(o.scene))
    return usage_fault("--scene: no scene \"" + o.scene + "\"");
  if (!rt.start(o.scene)) return 1;

  const std::uint64_t frames = o.frame_count();
  ScriptPlayer player(std::move(steps), rt, game.script_actions);
  std::uint64_t ran = 0;
  double stepping = 0.0, longest = 0.0;
  // A scene that failed to load, a fault of the world or a lost trace line ends the run early; ran
  // then holds the frames really stepped, which the timing and the script's closing warning use.
  while (ran < frames && scene_fault.empty() && world.fault().empty() && !trace.failed()) {
    // The time is multiplied out, not summed, so it does not drift. It is 0 before the first
    // frame, so steps at 0 run ahead of it.
    player.before_frame(double(ran) * o.dt);
    // The clock starts after the script's steps, so their cost is not counted as the frame's.
    const auto before = std::chrono::steady_clock::now();
    rt.step(o.dt);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count();
    stepping += ms;
    longest = std::max(longest, ms);
    ++ran;
  }
  // Goes to standard error, which keeps a trace on standard output pure JSON lines.
  if (o.timing && ran > 0) std::cerr << step_timing_line("headless", ran, stepping, longest) << '\n';
  player.finish(double(ran) * o.dt);
  // The run's last commit, while the trace still takes the log: what cannot be written now is
  // lost, and the run fails with it.
  rt.prefs().flush();
  const std::size_t unsaved = rt.prefs().unsaved();
  if (unsaved) {
    rt.log().error("prefs: " + std::to_string(unsaved) + " change(s) of the session could not be saved to " +
                   rt.prefs().path().string());
  }
  // Buffered lines may fail only when they are written out, so the flush has to come before
  // failed() is asked.
  trace.flush();
  int rc = 0;
  // These tests are separate, not a chain, so a run with several faults reports each of them.
  if (unsaved) rc = host_fault("progress could not be saved to " + rt.prefs().path().string(), 1);
  if (!scene_fault.empty()) rc = host_fault(scene_fault, 1);
  if (!world.fault().empty()) rc = host_fault(world.fault(), 1);
  if (trace.failed()) rc = host_fault(trace.fault(), 1);
  // Written after a fault as well, showing the world as the run left it.
  if (!o.dump.empty() && !write_dump(o.dump, world, rt.registry())) rc = host_fault("cannot write the dump " + o.dump, 1);
  return rc;
}

// An empty result means the arguments are not for this function and the caller goes on with them.
// --headless and --help count only as the first word.
std::optional<int> run_windowless(std::vector<std::string> args, const GameHooks& game) {
  if (args.empty()) return std::nullopt;
  if (args.front() == "--help" || args.front() == "-h") {
    std::cout << desktop_usage() << '\n' << headless_usage() << '\n';
    return 0;
  }
  if (args.front() != "--headless") return std::nullopt;
  // Taken off because parse_args would refuse it as an unknown argument.
  args.erase(args.begin());
  auto options = parse_headless_args(args);
  if (!options) return host_fault(options.error(), 2, headless_usage());
  return run_headless(*options, game);
}

}  // namespace eng
