/*
 * Stands in for native ads with ordinary UI objects that are switched on and off. Each show
 * operation resolves its object reference and hands it to show_with_picture, which hides the
 * object, swaps in a picture from draw_picture and shows it again. A missing object or image is
 * logged and does not stop the game. The interstitial also remembers its placement number between
 * show and close, because the close message to the manager has to carry it.
 */
#include "ads/qor_test_ads.h"

#include "ads/qor_ad_manager.h"
#include "engine/content/content.h"
#include "engine/content/registry.h"
#include "engine/device/device.h"
#include "engine/gui/image.h"
#include "engine/gui/rect.h"

#include <string>

namespace crewgun {

namespace {
// An object name, looked up in the world by on_start; template_path has the same text but is a
// resource path, so the two can change independently.
constexpr const char* taken_name = "QorTestAds";
}

void QorTestAds::reflect(eng::Registry& registry) {
  registry.component<QorTestAds>("QorTestAds")
      .field("nativeBanner", &QorTestAds::nativeBanner)
      .field("nativeInterstitial", &QorTestAds::nativeInterstitial)
      .field("nativePatch", &QorTestAds::nativePatch)
      .field("fullVideo", &QorTestAds::fullVideo)
      .field("ads", &QorTestAds::ads)
      .handler("ShowNativeBanner", &QorTestAds::ShowNativeBanner)
      .handler("ShowNativeInterstitial", &QorTestAds::ShowNativeInterstitial)
      .handler("ShowNativePatch", &QorTestAds::ShowNativePatch)
      .handler("ShowFullVideo", &QorTestAds::ShowFullVideo)
      .handler("CloseNativeBanner", &QorTestAds::CloseNativeBanner)
      .handler("CloseNativePatch", &QorTestAds::CloseNativePatch)
      .handler("CloseNativeInterstitial", &QorTestAds::CloseNativeInterstitial)
      .handler("PlayVideo", &QorTestAds::PlayVideo);
}

eng::GameObject* QorTestAds::CreateWhenNotOnAndroid(eng::World& world) {
  const auto* device = world.services().get<eng::Device>();
  // A world without a Device service counts as not Android, so the simulated ads are created there
  // too.
  if (device && device->is_android) return nullptr;
  auto* content = world.services().get<eng::Content>();
  if (!content) return nullptr;
  eng::GameObject* o = content->instantiate(template_path, world);
  // Persistent at once: the first scene's build would otherwise sweep it before its first frame.
  if (o) world.keep_across_loads(*o);
  return o;
}

void QorTestAds::on_start() {
  if (world().find(taken_name)) world().destroy(object());
  world().keep_across_loads(object());
}

// The result points into `ads`, so use it before that vector changes; the caller copies the
// picture at once.
const eng::AssetRef* QorTestAds::draw_picture() {
  const int present = int(ads.size());
  if (present == 0) {
    // One flag serves both warnings, so a component logs at most one of them in its lifetime.
    if (!warned_few_pictures_) log().warn("QorTestAds: no pictures in `ads`; the simulated ads keep their picture");
    warned_few_pictures_ = true;
    return nullptr;
  }
  if (present < picture_choices && !warned_few_pictures_) {
    log().warn("QorTestAds: `ads` holds " + std::to_string(present) + " picture(s), fewer than " +
               std::to_string(picture_choices) + "; drawing among those");
    warned_few_pictures_ = true;
  }
  // Caps the draw at the pictures present: 2 pictures give 2 choices, 6 give 4, leaving entries 4
  // and 5 unused.
  const int choices = present < picture_choices ? present : picture_choices;
  return &ads[std::size_t(random().range(0, choices))];
}

void QorTestAds::show_with_picture(eng::GameObject* target, eng::GameObject* image_holder, const char* what) {
  if (!target) {
    log().warn(std::string("QorTestAds: no ") + what + " object; nothing shown");
    return;
  }
  target->set_active(false);
  eng::Image* image = image_holder ? image_holder->get<eng::Image>() : nullptr;
  if (!image) log().warn(std::string("QorTestAds: the ") + what + " has no image; its picture stays");
  // The draw happens even when there is no image, so a show with a target and pictures takes a
  // number from the world's random sequence either way.
  if (const eng::AssetRef* picture = draw_picture(); picture && image) image->picture = *picture;
  target->set_active(true);
}

void QorTestAds::ShowNativeBanner() {
  eng::GameObject* banner = nativeBanner.get();
  if (banner) {
    banner->set_active(false);
    const auto* device = services().get<eng::Device>();
    const glm::ivec2 screen = device ? device->screen : eng::Device{}.screen;
    // Only a screen wider than it is high changes the layout: 1920x1080 does, 1080x1920 or a
    // square one keeps the rectangle as it is.
    if (auto* rect = banner->get<eng::Rect>(); rect && screen.x > screen.y) {
      rect->anchor_min = {0.5f, 0.0f};
      rect->anchor_max = {0.5f, 0.0f};
      rect->size_delta = {1000.0f, 150.0f};  // anchors collapsed to a point: the size itself
    }
  }
  show_with_picture(banner, banner, "native banner");
}

void QorTestAds::ShowNativeInterstitial(int param) {
  // Stored before the object is looked up, so a later close reports this number even if nothing
  // could be shown.
  nowNativeInterstitialParam = param;
  eng::GameObject* interstitial = nativeInterstitial.get();
  show_with_picture(interstitial, interstitial ? interstitial->find_child("Panel") : nullptr, "native interstitial");
}

void QorTestAds::ShowNativePatch() { show_with_picture(nativePatch.get(), nativePatch.get(), "native patch"); }

void QorTestAds::ShowFullVideo() { show_with_picture(fullVideo.get(), fullVideo.get(), "full video"); }

void QorTestAds::CloseNativeBanner() {
  if (auto* o = nativeBanner.get()) o->set_active(false);
}

void QorTestAds::CloseNativePatch() {
  if (auto* o = nativePatch.get()) o->set_active(false);
}

void QorTestAds::CloseNativeInterstitial() {
  if (auto* o = nativeInterstitial.get()) o->set_active(false);
  // Sent whether or not the interstitial object exists, so the manager can still finish the close;
  // placement 7 goes out as "7".
  if (auto* manager = world().find_by_type<QorAdManager>())
    world().send_message(manager->object(), "NativeInterstitialClose", std::to_string(nowNativeInterstitialParam));
}

void QorTestAds::PlayVideo() { log().info("播放"); }

}  // namespace crewgun
