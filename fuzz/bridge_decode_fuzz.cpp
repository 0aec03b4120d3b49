// Fuzzes what the Java side may send the ad bridge: the first byte picks the handler (its low two
// bits; its high bit first asks for a rewarded video, so failures meet a pending request), the
// rest is the message text. It goes through the decoder and then through the live bridge (flags,
// events), which must log and go on, never throw or crash.
#include "bridge/qor_bridge.h"
#include "engine/content/registry.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/device/device.h"
#include "engine/java/java.h"
#include "engine/java/recording_java.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

struct Rig {
  eng::Log log{false};
  eng::Registry registry{log};
  eng::RecordingJava* recording = new eng::RecordingJava();  // owned by `java`
  eng::Java java{log, std::unique_ptr<eng::JavaBackend>(recording)};
  eng::Device device;
  eng::World world{log};
  crewgun::QorBridge* bridge = nullptr;
  std::size_t raised = 0;

  Rig() {
    device.is_android = true;
    crewgun::QorBridge::reflect(registry);
    world.set_dispatcher(&registry);
    world.services().set<eng::Java>(&java);
    world.services().set<eng::Device>(&device);
    bridge = &world.create_object("QorAdBridge").add<crewgun::QorBridge>();
    auto count = [this](std::string) { ++raised; };
    bridge->RewardCompleteCallBack.subscribe(count);
    bridge->RewardFailCallBack.subscribe(count);
    bridge->IsRewardAdAvaliable.subscribe(count);
    bridge->NativeBannerCloseCallBack.subscribe(count);
    bridge->NativeInterstitialCloseCallBack.subscribe(count);
    bridge->NativePatchCloseCallBack.subscribe(count);
    bridge->InterstitialCloseCallBack.subscribe(count);
    bridge->ShowToast.subscribe(count);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Rig rig;  // one world for the run: flags carry over between inputs, as in a session
  if (size == 0) return 0;
  static const char* const handlers[] = {"onAdReady", "onAdClose", "onAdFailed", "onAdComplete"};
  const char* handler = handlers[data[0] % 4];
  if (data[0] & 0x80) rig.bridge->ShowRewardVideo(1);  // some inputs arrive with a reward pending
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  if (const auto decoded = crewgun::DecodeCallBackInfo(text); !decoded && decoded.error().empty())
    __builtin_trap();  // a refusal says why

  rig.world.queue_external("SDKManager", handler, eng::MessageArg(text));
  rig.world.step(1.0 / 60.0);
  rig.recording->calls.clear();  // memory stays flat between inputs, so leak checks stay cheap
  return 0;
}
