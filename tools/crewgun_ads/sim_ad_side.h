// SimAdSide: the Java side of a session simulation — present (the game believes it runs on
// Android), recording every call with the unscaled time it came at, and answering as the
// desktop test activity (java/src/com/crewgun/test/TestActivity.java) does by default, so that
// a simulated session and the game run with --java see the same answers at the same times:
// rewarded videos report ready after their initialisation and complete (then close) 1 s after a
// show; interstitials, full videos and waterfall interstitials close 1 s after a show; banners,
// icons and the rest only report onAdShow; showing an ad never initialised fails.
// Time is the engine's: tick() (each frame, before the frame's messages are delivered) moves
// the clock, and every answer goes out at the first tick at or after it is due.
// Depends on: the engine's Java backend contract.
#pragma once

#include "engine/java/java.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <queue>
#include <set>
#include <string>
#include <vector>

namespace crewgun::ads_tool {

class SimAdSide final : public eng::JavaBackend {
 public:
  struct Call {
    double time = 0;  ///< unscaled seconds since start, at the call
    std::string method;
    std::vector<eng::JavaArg> args;
    /// "method(arg, ...)", texts unquoted.
    std::string shown() const;
  };

  /// How long a show takes to answer (close, complete), milliseconds.
  explicit SimAdSide(int answer_millis = 1000);

  /// The engine's unscaled clock; sends what is due.
  void tick(double unscaled_seconds);

  const std::vector<Call>& calls() const { return calls_; }

  bool present() const override { return true; }
  Token find_class(std::string_view name) override;
  Token static_object(Token cls, std::string_view field) override;
  [[nodiscard]] bool call(Token target, bool is_static, std::string_view method, eng::JavaArgs args,
                          std::string* text_result) override;
  void release(Token) override {}
  void set_inbox(Inbox inbox) override;

 private:
  struct Kind {
    std::string code;            ///< the callback type code; empty: answers only onAdShow
    bool ready_on_init = false;  ///< rewarded videos
    enum class OnShow { none, close, complete } on_show = OnShow::none;
    std::set<int> initialised;
  };
  struct Pending {
    std::int64_t due;
    std::uint64_t seq;
    std::string handler;
    eng::MessageArg arg;
    bool operator>(const Pending& o) const { return due != o.due ? due > o.due : seq > o.seq; }
  };
  void schedule(std::int64_t delay, std::string handler, eng::MessageArg arg);

  int answer_millis_;
  std::map<std::string, Kind, std::less<>> kinds_;
  std::vector<Call> calls_;
  std::priority_queue<Pending, std::vector<Pending>, std::greater<>> pending_;
  std::int64_t now_ = 0;
  std::uint64_t seq_ = 0;
  double clock_ = 0;
  std::mutex inbox_mutex_;
  Inbox inbox_;
};

}  // namespace crewgun::ads_tool
