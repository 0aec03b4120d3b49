// AdSession: a session of ad requests played through the real game's ad layer on virtual time —
// fixed frames, no wall clock — with a simulated ad side (sim_ad_side.h) answering the Java calls.
//   a session file  a headless script (engine/host/script.h) of request steps: "ads" steps
//                   ({"call": KEY}, {"banner": [KEY, on]}, {"schedule": ...}, {"cancel": KEY}) and
//                   Java-side "message" steps; played on the shop scene, which requests nothing of
//                   its own, exactly as `crewgun --headless --scene shop --java --script FILE` plays it
//   a campaign      the autoplayer (tools/autoplay/) playing N levels from a fresh store through
//                   the whole game: every request the game makes
// Every gate decision of the manager (QorAdManager::on_request) is kept with its time, and every
// call the ad side received.
// Depends on: the game's runtime and hooks, the ad manager, the autoplayer's campaign.
#pragma once

#include "ads/qor_ad_manager.h"
#include "tools/crewgun_ads/sim_ad_side.h"

#include <filesystem>
#include <string>
#include <vector>

namespace crewgun::ads_tool {

struct SessionOptions {
  std::filesystem::path content;  ///< empty: the build's content
  std::string channel;            ///< empty: the settings record's
  std::filesystem::path session;  ///< a session file, or
  int campaign_levels = 0;        ///< the campaign's levels 1..N (with no session file)
  bool campaign_ads = true;       ///< the autoplayer takes the offers by video and claims the spin
  double seconds = 0;             ///< session length; 0: the last step + 5 s (a session file)
  double dt = 1.0 / 60.0;
  int answer_millis = 1000;       ///< the ad side's close and completion delay
};

/// One gate decision, at unscaled `time` seconds.
struct SessionEvent {
  double time = 0;
  std::string key;
  AdRequestOutcome outcome = AdRequestOutcome::requested;
  AdRequestSource source = AdRequestSource::call;
  bool closing = false;
  bool called = false;
  bool full_screen = false;  ///< an interstitial, a rewarded or full-screen video
  float cool_down_left = 0;
  std::string call;          ///< dispatched with a call: the Java call, "showInterstitialAd(101)"
};

/// Per key: what became of its requests.
struct KeyTally {
  std::string key;
  int requests = 0, shown = 0, closed = 0, no_call = 0, granted = 0;
  int first_lock = 0, interval = 0, cool_down = 0, no_record = 0;
  /// Accepted requests still waiting for their delay at the end.
  int pending() const {
    return requests - shown - closed - no_call - granted - first_lock - interval - cool_down - no_record;
  }
};

struct SessionResult {
  std::string error;  ///< non-empty: the session could not be played
  std::string channel;
  double seconds = 0;  ///< unscaled seconds played
  std::uint64_t frames = 0;
  std::vector<SessionEvent> events;
  std::vector<SimAdSide::Call> calls;  ///< every Java call but the initialisations
  std::vector<KeyTally> keys;          ///< in the order first requested
  int shows() const;
  int full_screen_shows() const;
};

SessionResult run_session(const SessionOptions& options);

}  // namespace crewgun::ads_tool
