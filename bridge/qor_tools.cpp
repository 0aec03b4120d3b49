#include "bridge/qor_tools.h"

#include "engine/content/content.h"
#include "engine/content/registry.h"
#include "engine/device/device.h"
#include "engine/gui/canvas.h"
#include "engine/gui/rect.h"
#include "engine/gui/text.h"

#include <algorithm>

namespace crewgun {

namespace {
constexpr const char* tools_name = "QorTools";
}

void QorTools::reflect(eng::Registry& registry) {
  registry.component<QorTools>("QorTools")
      .field("privacyPolicy", &QorTools::privacyPolicy)
      .field("AgeAppropriateTips", &QorTools::AgeAppropriateTips)
      .field("Toast", &QorTools::Toast)
      .handler("ShowPrivacyPolicy", &QorTools::ShowPrivacyPolicy)
      .handler("ShowAgeAppropriateTips", &QorTools::ShowAgeAppropriateTips);
}

float QorTools::MatchFactor(int longer_side) {
  if (longer_side <= 0) return 0.0f;
  return 1.0f - 1920.0f / float(longer_side);
}

void QorTools::on_create() {
  if (eng::GameObject* other = world().find(tools_name); other && other != &object()) world().destroy(object());
  object().name = tools_name;
  if (auto* scaler = object().get<eng::CanvasScaler>()) {
    const auto* device = services().get<eng::Device>();
    const glm::ivec2 screen = device ? device->screen : eng::Device{}.screen;
    // Negative on screens whose longer side is under 1920 px; the scaler clamps it to 0.
    scaler->match = MatchFactor(std::max(screen.x, screen.y));
  }
  world().keep_across_loads(object());
}

eng::Routine QorTools::AddEvent(Action action, float intervalTime, std::string key, bool isOnce, float dealyTime) {
  co_await eng::wait_seconds(dealyTime);
  if (find_entry(key)) co_return;  // the existing entry keeps its action, interval and time
  eventPool.emplace_back(std::move(key), QorEventPool{0.0f, intervalTime, isOnce, std::move(action)});
}

void QorTools::Execute(Action action, float intervalTime, std::string key, bool isOnce, float dealyTime) {
  start_routine(AddEvent(std::move(action), intervalTime, std::move(key), isOnce, dealyTime));
}

void QorTools::RemoveKey(const std::string& key) {
  std::erase_if(eventPool, [&](const auto& e) { return e.first == key; });
}

QorTools::QorEventPool* QorTools::find_entry(const std::string& key) {
  for (auto& [k, e] : eventPool)
    if (k == key) return &e;
  return nullptr;
}

const QorTools::QorEventPool* QorTools::Find(const std::string& key) const {
  return const_cast<QorTools*>(this)->find_entry(key);
}

void QorTools::on_update() {
  // Snapshot of the keys: actions may remove entries (their own included) while this runs.
  // Assigning into the kept strings reuses their storage, so steady frames do not allocate.
  const std::size_t n = eventPool.size();
  if (keys_.size() < n) keys_.resize(n);
  for (std::size_t i = 0; i < n; ++i) keys_[i] = eventPool[i].first;
  const float dt = time().unscaled_delta;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& key = keys_[i];
    QorEventPool* e = find_entry(key);
    if (!e) continue;
    e->time += dt;
    if (e->time < e->intervalTime) continue;
    if (e->action) {
      // Moved out while it runs: the action may remove its own entry, destroying the stored one.
      Action running = std::move(e->action);
      running();
      // Nothing inserts into the pool synchronously (AddEvent always waits at least a frame),
      // so an entry found under the key now is the one that fired.
      e = find_entry(key);
      if (!e) continue;
      e->action = std::move(running);
    }
    e->time = 0.0f;  // the remainder above the interval is dropped
    if (e->isOnce) RemoveKey(key);
  }
}

void QorTools::ShowToast(const std::string& msg, int fontSize) {
  auto* content = services().get<eng::Content>();
  if (!content || !Toast) {
    log().warn("QorTools: no toast template; toast \"" + msg + "\" not shown");
    return;
  }
  eng::GameObject* toast = content->instantiate(Toast, world());
  if (!toast) return;  // the loader has logged why
  toast->set_parent(&object(), true);
  std::vector<eng::Text*> labels;
  toast->get_in_children(labels, true);
  if (labels.empty()) {
    log().warn("QorTools: the toast template \"" + Toast.path + "\" has no text label; toast \"" + msg + "\" is blank");
    return;
  }
  eng::Text& label = *labels.front();
  label.set_text(msg);
  label.font_size = float(fontSize);
  label.line_spacing = float(fontSize);
}

void QorTools::ShowPrivacyPolicy() { ShowPanel(privacyPolicy, privacyPolicyObj, "privacyPolicy"); }

void QorTools::ShowAgeAppropriateTips() { ShowPanel(AgeAppropriateTips, AgeAppropriateTipsObj, "AgeAppropriateTips"); }

void QorTools::ShowPanel(const eng::TemplateRef& panel, eng::ObjectRef& live, const char* field) {
  eng::GameObject* obj = live.get();
  if (obj && obj->is_destroyed()) obj = nullptr;  // going at the end of this frame: make another
  if (!obj) {
    auto* content = services().get<eng::Content>();
    if (!content || !panel) {
      log().warn(std::string("QorTools: no ") + field + " template; the panel is not shown");
      return;
    }
    obj = content->instantiate(panel, world());  // the panel adapts to the channel in here
    if (!obj) return;                             // the loader has logged why
    live = obj;
    obj->set_parent(&object(), true);
    if (auto* rect = obj->get<eng::Rect>()) {  // fills the tools canvas
      rect->set_offset_min({0.0f, 0.0f});
      rect->set_offset_max({0.0f, 0.0f});
    }
  }
  obj->transform.local_scale = glm::vec3(1.0f);
  obj->set_active(true);
}

}  // namespace crewgun
