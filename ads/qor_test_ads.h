// QorTestAds: simulated ads for a build that runs without the Java side (not on Android). It
// imitates a native banner, a native interstitial, a native patch and a full-screen video with
// plain UI objects, each showing a picture drawn from `ads`, and reports the close of a native
// interstitial to the ad manager exactly as the bridge does ("NativeInterstitialClose" with the
// placement number as decimal text).
// Every operation is also a named message of the same name ("CloseNativeBanner" is sent by the
// manager's banner switch).
// Depends on: engine core (World::random, messages), gui (image, rectangle), ads/ (QorAdManager,
// found by type when an interstitial closes).
// Traps:
//   - The object carrying it must not be named "QorTestAds": the first-frame check destroys the
//     component's object when an object of that name exists (that is how a second copy goes).
//   - Pictures are drawn with the World's seeded Random among the first four entries of `ads`;
//     with fewer than four, among those present (logged once per component); with none, the
//     picture is left as it was.
//   - Every show hides the object first, so whatever it does when shown runs again.
#pragma once

#include "engine/content/refs.h"
#include "engine/core/component.h"
#include "engine/core/world.h"

#include <string>
#include <vector>

namespace eng {
class Registry;
}

namespace crewgun {

class QorTestAds : public eng::Component {
 public:
  static void reflect(eng::Registry& registry);

  /// The number of pictures the draw chooses among.
  static constexpr int picture_choices = 4;

  eng::ObjectRef nativeBanner;        ///< the simulated native banner: an image with a rectangle
  eng::ObjectRef nativeInterstitial;  ///< its child "Panel" carries the image
  eng::ObjectRef nativePatch;         ///< an image
  eng::ObjectRef fullVideo;           ///< an image
  std::vector<eng::AssetRef> ads;     ///< the pictures to show; should hold at least four

  void ShowNativeBanner();
  void ShowNativeInterstitial(int param);
  void ShowNativePatch();
  void ShowFullVideo();
  void CloseNativeBanner();
  void CloseNativePatch();
  /// Hides the interstitial and sends "NativeInterstitialClose" with the last shown number.
  void CloseNativeInterstitial();
  /// Writes the log line "播放".
  void PlayVideo();

  /// Resource path of the simulated ads' template (its root object is named "TestAds").
  static constexpr const char* template_path = "QorTestAds";
  /// Start-up: when the device is not Android, creates the simulated ads from `template_path`
  /// beside the ad layer's objects, kept across scene loads. Returns the object, or nullptr.
  static eng::GameObject* CreateWhenNotOnAndroid(eng::World& world);

  /// Placement number given to the last ShowNativeInterstitial; 0 before the first.
  int NowNativeInterstitialParam() const { return nowNativeInterstitialParam; }

 protected:
  void on_start() override;

 private:
  /// A picture drawn from `ads`, or nullptr when there is none.
  const eng::AssetRef* draw_picture();
  /// Hides `target`, puts a drawn picture on the image of `image_holder`, shows `target`.
  void show_with_picture(eng::GameObject* target, eng::GameObject* image_holder, const char* what);

  int nowNativeInterstitialParam = 0;
  bool warned_few_pictures_ = false;
};

}  // namespace crewgun
