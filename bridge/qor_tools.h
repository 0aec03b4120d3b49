// QorTools: the ad layer's general-purpose component, on the root of the "QorTools" UI canvas
// that the ad manager creates once and that survives scene loads. It offers
//   - a pool of keyed timed events: an action run after a delay and then every interval,
//     repeatedly or once (game code reaches it through QorGlobal::Schedule / ScheduleOnce /
//     CancelSchedule);
//   - toasts: short texts made from the `Toast` template on its canvas (ShowToast);
//   - the privacy-policy and age-rating panels (named messages "ShowPrivacyPolicy" and
//     "ShowAgeAppropriateTips"): each made from its template under this canvas at its first
//     request, filling it, and shown again after that (sdk/qor_panel.h).
// Depends on: engine core (routines, time), content (templates), gui (canvas scaler, text label).
// Traps:
//   - The delay before an entry enters the pool is scaled game time (it stands still at time
//     scale 0); the interval count is real, unscaled time, so entries keep firing while an ad
//     pause holds the time scale at 0.
//   - An entry still in its delay is not in the pool: RemoveKey cannot cancel it.
//   - Actions may add and remove entries, their own included, while the pool is walked: the
//     walk goes over a snapshot of the keys.
//   - The object must not be authored under the name "QorTools": the creation check looks for an
//     existing object of that name to tell a second copy.
#pragma once

#include "bridge/qor_action.h"
#include "engine/content/refs.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/world.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace eng {
class Registry;
}

namespace crewgun {

class QorTools : public eng::Component {
 public:
  /// One scheduled key.
  struct QorEventPool {
    float time = 0.0f;          ///< real seconds accumulated since inserted or last fired
    float intervalTime = 0.0f;  ///< seconds; the entry fires when `time` reaches this
    bool isOnce = false;        ///< removed after its first firing
    Action action;              ///< what runs when the entry fires; may be absent
  };

  static void reflect(eng::Registry& registry);

  eng::TemplateRef privacyPolicy;       ///< privacy-policy panel template
  eng::TemplateRef AgeAppropriateTips;  ///< age-rating tips panel template
  eng::TemplateRef Toast;               ///< one toast: a UI text label carrying a QorToast

  /// The timed routine that adds `key` after `dealyTime` seconds of game time, unless the pool
  /// already holds it (then nothing changes). A delay of 0 adds it in the next frame.
  /// Start it on this component: start_routine(AddEvent(...)), or call Execute.
  eng::Routine AddEvent(Action action, float intervalTime, std::string key, bool isOnce, float dealyTime);
  /// Starts AddEvent with these arguments on this component.
  void Execute(Action action, float intervalTime, std::string key, bool isOnce, float dealyTime);
  /// Removes the entry of `key`, if any.
  void RemoveKey(const std::string& key);

  /// Creates one toast from `Toast` under this object: its label shows `msg` at `fontSize`, with
  /// the line spacing set to the same number. The toast template ends its own life (DestroySelf).
  void ShowToast(const std::string& msg, int fontSize);

  /// Shows the privacy-policy panel, making it from `privacyPolicy` at the first request.
  void ShowPrivacyPolicy();
  /// Shows the age-rating panel, making it from `AgeAppropriateTips` at the first request.
  void ShowAgeAppropriateTips();

  // ---- read-only views of the pool (tests, tools)
  /// The entry of `key`, or nullptr.
  const QorEventPool* Find(const std::string& key) const;
  std::size_t EventCount() const { return eventPool.size(); }

  /// Canvas scaler match factor for a screen whose longer side is `longer_side` pixels.
  static float MatchFactor(int longer_side);

 protected:
  void on_create() override;
  void on_update() override;

 private:
  QorEventPool* find_entry(const std::string& key);
  void ShowPanel(const eng::TemplateRef& panel, eng::ObjectRef& live, const char* field);

  eng::ObjectRef privacyPolicyObj;       ///< the live privacy-policy panel, once created
  eng::ObjectRef AgeAppropriateTipsObj;  ///< the live age-rating panel, once created
  /// The scheduled events in insertion order, at most one per key (exact text).
  std::vector<std::pair<std::string, QorEventPool>> eventPool;
  std::vector<std::string> keys_;  ///< per-frame snapshot of the keys, reused
};

}  // namespace crewgun
