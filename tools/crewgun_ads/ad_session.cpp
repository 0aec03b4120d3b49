/*
 * Plays one session of ad requests through the real game runtime and collects what came of them.
 * run_session hooks the ad manager and a SimAdSide into the runtime, then steps fixed frames
 * driven by a script or by the autoplayer. Gate decisions become SessionEvents as they happen, and
 * tally folds them into counts per key at the end. The hooks write into locals of run_session and
 * must be in place before the runtime is built.
 */
#include "tools/crewgun_ads/ad_session.h"

#include "engine/host/headless.h"
#include "engine/host/runtime.h"
#include "game/game_hooks.h"
#include "tools/autoplay/campaign.h"

#include <algorithm>
#include <memory>

namespace crewgun::ads_tool {
namespace fs = std::filesystem;

namespace {

bool full_screen_kind(QorType::ShowAdType t) {
  using enum QorType::ShowAdType;
  return QorAdManager::IsInterstitialKind(t) || t == showRewardVideo || t == showFallsRewardVideo || t == showFullVideo;
}

void tally(SessionResult& r) {
  for (const SessionEvent& e : r.events) {
    // A linear search instead of a map keeps the keys in order of first appearance.
    auto it = std::find_if(r.keys.begin(), r.keys.end(), [&](const KeyTally& k) { return k.key == e.key; });
    if (it == r.keys.end()) it = r.keys.insert(r.keys.end(), KeyTally{e.key});
    using O = AdRequestOutcome;
    switch (e.outcome) {
      case O::requested: ++it->requests; break;
      case O::granted_no_ads: ++it->granted; break;
      case O::no_record: ++it->no_record; break;
      case O::first_lock: ++it->first_lock; break;
      case O::interval_skip: ++it->interval; break;
      case O::cool_down: ++it->cool_down; break;
      // Closing is tested before called, so a close that made a Java call counts as closed and not
      // as shown.
      case O::dispatched: ++(e.closing ? it->closed : e.called ? it->shown : it->no_call); break;
    }
  }
}

}  // namespace

int SessionResult::shows() const {
  return int(std::count_if(events.begin(), events.end(), [](const SessionEvent& e) {
    return e.outcome == AdRequestOutcome::dispatched && e.called && !e.closing;
  }));
}

int SessionResult::full_screen_shows() const {
  return int(std::count_if(events.begin(), events.end(), [](const SessionEvent& e) {
    return e.outcome == AdRequestOutcome::dispatched && e.called && !e.closing && e.full_screen;
  }));
}

SessionResult run_session(const SessionOptions& o) {
  SessionResult out;
  const autoplay::ScratchStore store;
  if (store.prefs().empty()) {
    out.error = "cannot make a temporary folder for the store";
    return out;
  }
  eng::GameHooks hooks = game_hooks();
  std::vector<eng::ScriptStep> steps;
  if (!o.session.empty()) {
    auto read = eng::read_script_file(o.session.string(), hooks.script_actions);
    if (!read) {
      out.error = read.error();
      return out;
    }
    steps = std::move(*read);
  }

  // Owned by the runtime, which gets it from the backend factory below; null until that factory
  // has run.
  SimAdSide* side = nullptr;
  eng::RuntimeOptions ro;
  ro.content_dir = o.content.empty() ? eng::default_content_dir() : o.content;
  ro.prefs_file = store.prefs();
  ro.console_log = false;
  ro.launch.channel = o.channel;
  ro.java.backend = [&side, millis = o.answer_millis](eng::Log&) {
    auto b = std::make_unique<SimAdSide>(millis);
    side = b.get();
    return b;
  };
  // Every gate decision, from the manager's creation on (a start-up hook after the game's).
  QorAdManager* manager = nullptr;
  // Copied before hooks.install is replaced: the new hook runs the game's own first, and going
  // through hooks.install it would call itself without end.
  const auto game_install = hooks.install;
  hooks.install = [&](eng::World& w) {
    game_install(w);
    w.add_startup_hook([&](eng::World& world) {
      manager = world.find_by_type<QorAdManager>();
      if (!manager) return;
      manager->on_request = [&out, &side, &world, manager](const AdRequestNote& n) {
        SessionEvent e;
        e.time = world.time().unscaled_time;
        e.key = n.key;
        e.outcome = n.outcome;
        e.source = n.source;
        e.closing = n.closing;
        e.called = n.called;
        e.cool_down_left = n.cool_down_left;
        if (auto r = manager->SearchAdParam(n.key)) e.full_screen = full_screen_kind(r->showAdType);
        // The ad side records a call as it is made, so the newest record is taken as the call
        // behind this note.
        if (n.outcome == AdRequestOutcome::dispatched && n.called && side && !side->calls().empty())
          e.call = side->calls().back().shown();
        out.events.push_back(std::move(e));
      };
    });
  };
  eng::Runtime rt(ro, hooks);
  if (!rt.ok()) {
    out.error = "the content at " + ro.content_dir.string() + " could not be loaded";
    return out;
  }
  rt.world().add_phase_hook(eng::Phase::external_messages, [&side](eng::World& w) {
    if (side) side->tick(w.time().unscaled_time);
  });

  // Declared after rt so that it is destroyed first, as it plays on rt.
  std::unique_ptr<autoplay::Campaign> campaign;
  if (o.session.empty()) {
    if (!rt.start()) {
      out.error = "the game could not start";
      return out;
    }
    autoplay::CampaignOptions c;
    c.from = 1;
    c.to = o.campaign_levels;
    c.dt = o.dt;
    c.player.watch_ads = o.campaign_ads;
    campaign = std::make_unique<autoplay::Campaign>(c, rt);
    if (!campaign->ok()) {
      out.error = campaign->error();
      return out;
    }
  } else if (!rt.start("shop")) {
    out.error = "the game could not start on the shop scene";
    return out;
  }
  if (manager) out.channel = QorType::ChannelName(manager->channel);

  if (campaign) {
    while (campaign->before_frame(o.dt)) {
      rt.step(o.dt);
      campaign->after_frame(o.dt);
      ++out.frames;
    }
    // A stopped campaign sets the error but does not return, so the events up to the stop are
    // still tallied.
    if (!campaign->finished())
      out.error = "the campaign stopped: " + (campaign->stop_reason().empty() ? campaign->error() : campaign->stop_reason());
  } else {
    double last_step = 0;
    // Must run before steps is moved into the player.
    for (const eng::ScriptStep& s : steps) last_step = std::max(last_step, s.at);
    const double length = o.seconds > 0 ? o.seconds : last_step + 5.0;
    // With a last step at 12 s and no length given, 17 s at 1/60 s make 1020 frames. The quotient
    // may fall just below 1020, so it is rounded; truncation would lose a frame.
    const std::uint64_t frames = std::max<std::uint64_t>(1, std::uint64_t(std::llround(length / o.dt)));
    eng::ScriptPlayer player(std::move(steps), rt, hooks.script_actions);
    for (; out.frames < frames; ++out.frames) {
      player.before_frame(double(out.frames) * o.dt);
      rt.step(o.dt);
    }
    player.finish(double(out.frames) * o.dt);
  }
  out.seconds = rt.world().time().unscaled_time;
  // The callback holds references to locals of this function, so it is detached before they go.
  if (manager) manager->on_request = nullptr;
  if (side)
    for (const SimAdSide::Call& c : side->calls())
      if (!c.method.starts_with("init")) out.calls.push_back(c);
  tally(out);
  return out;
}

}  // namespace crewgun::ads_tool
