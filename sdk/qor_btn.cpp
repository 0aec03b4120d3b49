/*
 * Turns a press on an object into a message to the tools object, an ad request or the more-games
 * call. Presses come from a button listener added in on_start or, for COLLISION use, from a ray
 * cast in on_update, and both paths end in OnPress, which chooses by btnType. ACCOMPANYING
 * differs: on_enable makes its request and a press does nothing.
 */
#include "sdk/qor_btn.h"

#include "engine/content/registry.h"
#include "engine/core/world.h"
#include "engine/device/device.h"
#include "engine/gui/button.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "sdk/qor_global.h"

namespace crewgun {

namespace {
constexpr const char* tools_name = "QorTools";
}

// reflect hands this table to the btnType field, pairing each text with its value. A new BtnType
// needs a row here and a case in OnPress.
const std::vector<std::pair<std::string, QorBtn::BtnType>>& QorBtn::BtnTypeNames() {
  static const std::vector<std::pair<std::string, BtnType>> names{{"AGE", BtnType::AGE},
                                                                  {"PRIVACY", BtnType::PRIVACY},
                                                                  {"AD_CLICK_EVENT", BtnType::AD_CLICK_EVENT},
                                                                  {"ACCOMPANYING", BtnType::ACCOMPANYING},
                                                                  {"MORE_GAME", BtnType::MORE_GAME}};
  return names;
}

const std::vector<std::pair<std::string, QorBtn::UseType>>& QorBtn::UseTypeNames() {
  static const std::vector<std::pair<std::string, UseType>> names{{"SCREEN", UseType::SCREEN},
                                                                  {"COLLISION", UseType::COLLISION}};
  return names;
}

void QorBtn::reflect(eng::Registry& registry) {
  registry.component<QorBtn>("QorBtn")
      .field("channel", &QorBtn::channel, QorType::ChannelNames())
      .field("isActive", &QorBtn::isActive)
      .field("btnType", &QorBtn::btnType, BtnTypeNames())
      .field("useType", &QorBtn::useType, UseTypeNames())
      .field("key", &QorBtn::key)
      .field("callBack", &QorBtn::callBack);
}

// NONE matches whatever channel is running.
bool QorBtn::OnItsChannel() { return channel == QorType::Channel::NONE || channel == QorGlobal::GetChannel(world()); }

void QorBtn::on_start() {
  if (!OnItsChannel()) {
    // On another channel isActive decides whether the object stays active; either way it gets no
    // listener here.
    object().set_active(isActive);
    return;
  }
  if (useType == UseType::COLLISION) return;  // presses are found each frame
  auto* button = object().get<eng::Button>();
  // An existing button is reused, so its own settings stay in force.
  if (!button) button = &object().add<eng::Button>();
  button->add_listener([this] { OnPress(); });  // the button lives and dies with this object
}

void QorBtn::on_enable() {
  // Runs at each enabling, so hiding and showing the object again makes another request.
  if (btnType == BtnType::ACCOMPANYING && OnItsChannel()) Request();
}

void QorBtn::on_update() {
  if (useType != UseType::COLLISION) return;
  const auto* input = services().get<eng::Input>();
  // Only the frame in which the pointer goes down counts, so holding it gives one press.
  if (!input || !input->pointer_went_down()) return;
  const eng::Camera* camera = eng::Camera::main(world());
  const auto* physics = services().get<eng::Physics>();
  if (!camera || !physics) return;
  const auto* device = services().get<eng::Device>();
  // Without a device service, the screen size of a default-constructed Device maps the pointer to
  // the ray.
  const glm::vec2 screen = device ? glm::vec2(device->screen) : glm::vec2(eng::Device{}.screen);
  const eng::Ray ray = camera->screen_point_to_ray(input->pointer_position(), screen);
  const auto hit = physics->raycast(ray.origin, ray.direction);
  // The ray must report this very object; a hit on another one is no press.
  if (hit && hit->object == object().id()) OnPress();
}

void QorBtn::Request() {
  // The follow-up may run after this button is gone: it holds the world and the key only.
  Action followUp;
  // Chains a second request to the first one's success: with key "a" and callBack "b", "b" is
  // requested once "a" succeeds. An empty callBack leaves followUp empty.
  if (!callBack.empty()) followUp = [w = &world(), next = callBack] { QorGlobal::StartAds(*w).CallAds(next); };
  QorGlobal::StartAds(world()).CallAds(key, std::move(followUp));
}

void QorBtn::OnPress() {
  switch (btnType) {
    case BtnType::AGE:
    case BtnType::PRIVACY: {
      const char* message = btnType == BtnType::AGE ? "ShowAgeAppropriateTips" : "ShowPrivacyPolicy";
      // The tools object is looked up by name at each press, so it may be created after this
      // button; if it is absent, the press only logs a warning.
      if (eng::GameObject* tools = world().find(tools_name))
        world().send_message(*tools, message);
      else
        log().warn(std::string("QorBtn \"") + object().name + "\": no \"QorTools\" object; " + message + " not sent");
      break;
    }
    case BtnType::AD_CLICK_EVENT:
      Request();
      break;
    case BtnType::ACCOMPANYING:
      break;
    case BtnType::MORE_GAME:
      QorGlobal::MoreGame(world());
      break;
  }
}

}  // namespace crewgun
