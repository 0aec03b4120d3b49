/*
 * Watches for F9 or a held corner on every frame and toggles a panel made from a template; while
 * the panel is open, each frame rebuilds one text from the ad manager's records and the bridge's
 * journals. The text goes from Refresh and WriteKey through Line into body_, and from there to the
 * label. panel_ alone says whether the console is open. selected_ may exceed the list, so its
 * readers reduce it modulo the list's size.
 */
#include "sdk/qor_ad_console.h"

#include "ads/qor_ad_manager.h"
#include "bridge/qor_bridge.h"
#include "engine/content/content.h"
#include "engine/content/registry.h"
#include "engine/device/device.h"
#include "engine/gui/text.h"
#include "engine/input/input.h"
#include "sdk/qor_global.h"

#include <cstdarg>
#include <cstdio>

namespace crewgun {
namespace {

constexpr std::size_t kBodyCapacity = 16 * 1024;
// SelectedKey returns a reference, so its empty answer needs a string that outlives the call.
const std::string kNoKey;

const char* yes_no(bool b) { return b ? "yes" : "no"; }

}  // namespace

void QorAdConsole::reflect(eng::Registry& registry) {
  registry.component<QorAdConsole>("QorAdConsole")
      .field("hold_seconds", &QorAdConsole::hold_seconds)
      .field("corner", &QorAdConsole::corner)
      .handler("PrevKey", &QorAdConsole::PrevKey)
      .handler("NextKey", &QorAdConsole::NextKey)
      .handler("RequestKey", &QorAdConsole::RequestKey)
      .handler("Close", &QorAdConsole::Close);
}

bool QorAdConsole::InBuild() {
#if defined(CREWGUN_AD_CONSOLE) && CREWGUN_AD_CONSOLE
  return true;
#else
  return false;
#endif
}

void QorAdConsole::Create(eng::World& world) {
  // The search by name makes a repeated call harmless: a second console is not created.
  if (!InBuild() || world.find("QorAdConsole")) return;
  auto* content = world.services().get<eng::Content>();
  // Persistent at once: the first scene's build would otherwise sweep it.
  if (eng::GameObject* o = content ? content->instantiate("QorAdConsole", world) : nullptr) world.keep_across_loads(*o);
}

// Line drops whatever exceeds the capacity instead of growing the string, so without this reserve
// nearly all the text would be lost.
void QorAdConsole::on_create() { body_.reserve(kBodyCapacity); }

void QorAdConsole::on_update() {
  const auto* input = services().get<eng::Input>();
  if (!input) return;
  if (input->key_went_down(eng::Key::F9)) Toggle();

  // The phone's gesture: a finger held still in the top-right corner.
  if (!input->pointer_held()) {
    // Letting go clears both fields, which arms the gesture for the next press.
    held_since_ = -1;
    hold_done_ = false;
  } else if (!hold_done_) {
    const auto* device = services().get<eng::Device>();
    const glm::vec2 screen = device ? glm::vec2(device->screen) : glm::vec2(1080, 1920);
    const glm::vec2 p = input->pointer_position();
    // With corner 0.12 on a screen 1080 wide the side is 129.6 pixels, so the square covers x from
    // 950.4 and y up to 129.6. The height uses the width too, which keeps it square.
    const float side = corner * screen.x;
    const bool in_corner = p.x >= screen.x - side && p.y <= side;  // pixels, top-left origin
    const double now = time().unscaled_time;
    // A new press inside the corner starts the clock and leaving the corner stops it. A finger
    // that slides in from elsewhere leaves held_since_ at -1, so only a hold that began in the
    // corner counts. Unscaled time keeps the gesture working while the game's time scale is 0.
    if (!in_corner || input->pointer_went_down()) held_since_ = in_corner ? now : -1;
    if (held_since_ >= 0 && now - held_since_ >= hold_seconds) {
      // Set before toggling so that a finger still down does not toggle again on the next frame.
      hold_done_ = true;
      Toggle();
    }
  }
  if (IsOpen()) Refresh();
}

void QorAdConsole::Open() {
  if (IsOpen()) return;
  auto* content = services().get<eng::Content>();
  eng::GameObject* panel = content ? content->instantiate("QorAdConsolePanel", world()) : nullptr;
  if (!panel) {
    log().warn("QorAdConsole: no panel template \"QorAdConsolePanel\"");
    return;
  }
  world().keep_across_loads(*panel);
  panel_ = panel;
  eng::GameObject* body = panel->find_child("Panel/Body");
  // A template without "Panel/Body" still opens: text_ stays empty and Refresh fills body_ without
  // showing it.
  text_ = body ? body->get<eng::Text>() : nullptr;
  if (text_.get()) text_.get()->text.reserve(kBodyCapacity);
  Refresh();
}

void QorAdConsole::Close() {
  if (eng::GameObject* p = panel_.get()) world().destroy(*p);
  // Emptying the reference makes IsOpen false at once, whenever the destruction itself takes
  // effect.
  panel_ = {};
  text_ = {};
  body_.clear();
}

const std::string& QorAdConsole::SelectedKey() const {
  const auto* m = world().find_by_type<QorAdManager>();
  if (!m || m->showAdList.empty()) return kNoKey;
  // With 3 records a selected_ of 5 picks index 2.
  return m->showAdList[selected_ % m->showAdList.size()].key;
}

void QorAdConsole::NextKey() { ++selected_; }

void QorAdConsole::PrevKey() {
  const auto* m = world().find_by_type<QorAdManager>();
  const std::size_t n = m ? m->showAdList.size() : 0;
  // Adding n before taking 1 away keeps the unsigned value from wrapping: with 3 records, 0
  // becomes (0 + 3 - 1) % 3 = 2.
  if (n) selected_ = (selected_ % n + n - 1) % n;
}

void QorAdConsole::RequestKey() {
  // A copy, because SelectedKey refers into the manager's list. The grant callback captures the
  // world and this key but not the console, so it can still log after the console is gone.
  const std::string key = SelectedKey();
  if (key.empty()) return;
  log().info("QorAdConsole: requesting \"" + key + "\"");
  eng::World* w = &world();
  QorGlobal::StartAds(world()).CallAds(key, [w, key] { w->log().info("QorAdConsole: \"" + key + "\" granted"); });
}

void QorAdConsole::Line(const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (n <= 0) return;
  // vsnprintf returns the length it wanted, not the length it wrote: a 300-character line reports
  // 300 but leaves 255 in the buffer, so the append must be cut to that.
  const std::size_t len = std::size_t(n) < sizeof line ? std::size_t(n) : sizeof line - 1;
  if (body_.size() + len + 1 > body_.capacity()) return;  // never grow while open
  body_.append(line, len);
  body_ += '\n';
}

void QorAdConsole::WriteKey(const QorAdManager& m, std::size_t index) {
  const QorShowAD& r = m.showAdList[index];
  const bool selected = index == selected_ % m.showAdList.size();
  Line("%s %-6s %s #%d%s", selected ? ">" : " ", r.key.c_str(), QorType::ShowAdTypeName(r.showAdType).data(), r.param,
       r.isClose ? " (close key)" : "");
  // The record's gates, as authored.
  char gates[192];
  int at = 0;
  auto put = [&](const char* format, auto... v) {
    // at grows by the wanted length, so after an overflow it lies past the buffer and later calls
    // write nothing. The text that did fit stays terminated.
    if (at < int(sizeof gates)) at += std::snprintf(gates + at, sizeof gates - std::size_t(at), format, v...);
  };
  // This flag reads the other way round from those below: the gate is listed when isFirst is
  // false.
  if (!r.isFirst) put(" first-lock");
  if (r.isInterval) put(" interval %d%s", r.interval, r.stopInterval ? " (stops)" : "");
  if (r.isCD) put(" cool-down %ds%s", r.CDTime, r.stopCDTime ? " (stops)" : "");
  if (r.isDealyTime) put(" delay %ds", r.delayTime);
  if (r.isPause) put(" pause");
  if (r.isRefresh) put(" refresh %ds", r.refreshTime);
  if (r.isRemoveKey) put(" stops %s", r.removeKey.c_str());
  if (r.isBannerRefreshForScene) put(" scene %s", r.sceneName.c_str());
  Line("         gates:%s", at ? gates : " none");
  if (r.isClose) return;
  // Its live state.
  const AdGateState s = m.GateState(r.key);
  // A dash stays wherever the gate state holds no value, which keeps "none" apart from a real 0.
  char skips[16] = "-", cd[16] = "-", refresh[16] = "-";
  if (s.skips_left) std::snprintf(skips, sizeof skips, "%d", *s.skips_left);
  if (s.cool_down_left) std::snprintf(cd, sizeof cd, "%.1f s", double(*s.cool_down_left));
  if (s.refresh_left) std::snprintf(refresh, sizeof refresh, "%.1f s", double(*s.refresh_left));
  const bool reward = r.showAdType == QorType::ShowAdType::showRewardVideo ||
                      r.showAdType == QorType::ShowAdType::showFallsRewardVideo;
  // Readiness is looked up by placement number, not by key, so records with the same param share
  // it. A number without an entry shows as "no".
  const auto ready = m.rewardReadyDict.find(r.param);
  Line("         requested %s  first lock done %s  skips left %s  cool-down %s  refresh %s%s%s", yes_no(s.requested),
       yes_no(s.first_done), skips, cd, refresh, reward ? "  ready " : "",
       reward ? yes_no(ready != m.rewardReadyDict.end() && ready->second) : "");
}

void QorAdConsole::Refresh() {
  body_.clear();
  const auto* m = world().find_by_type<QorAdManager>();
  if (!m) {
    Line("AD CONSOLE  no ad manager");
  } else {
    Line("AD CONSOLE  channel %s  t %.1f s  time scale %g  pause held %s", QorType::ChannelName(m->channel).c_str(),
         time().unscaled_time, double(world().time().time_scale), yes_no(m->isPause));
    const auto& [bkey, wanted] = m->showBannerAble;
    Line("banner: switch %s %s, current %s, re-request every %g s (%.1f s since)", bkey.empty() ? "-" : bkey.c_str(),
         wanted ? "on" : "off", m->bannerParam ? m->bannerParam->key.c_str() : "-", double(m->setBannerIntervalTime),
         double(m->timer));
    if (m->showAdList.empty()) Line("no placement records on this channel");
    for (std::size_t i = 0; i < m->showAdList.size(); ++i) WriteKey(*m, i);
    if (const QorBridge* b = m->qorBridge.get()) {
      Line("bridge calls, newest first%s", b->ao ? "" : " (no Java side: skipped)");
      // The journal texts go to %s through data(), so each stored entry has to be null-terminated.
      for (std::size_t i = 0; i < b->calls().size(); ++i)
        Line("  %8.2f %s", b->calls().newest(i).time, b->calls().newest(i).view().data());
      Line("messages, newest first");
      for (std::size_t i = 0; i < b->messages().size(); ++i)
        Line("  %8.2f %s", b->messages().newest(i).time, b->messages().newest(i).view().data());
    }
  }
  if (eng::Text* t = text_.get()) t->set_text(body_);
}

}  // namespace crewgun
