// The gun shop on the real shop scene and content: opening, purchases, selection and the
// turntable, the video reward with its cool-down, and the way back to the game. Clicks are real
// pointer presses at the centre of the shown UI objects, so a covered or hidden control cannot
// be clicked. Ads run on the store channel FENDRA with a recording Java side (the video's
// completion is sent as the Java side sends it), or on NONE, where every request is granted.
#include "ui/manageskin.h"
#include "ui/shop_guns.h"

#include "ads/qor_ad_manager.h"
#include "bridge/qor_toast.h"
#include "engine/audio/audio.h"
#include "engine/gui/image.h"
#include "engine/host/runtime.h"
#include "engine/java/recording_java.h"
#include "engine/render/mesh_renderer.h"
#include "game/game_hooks.h"
#include "game/game_manager.h"
#include "game/gun_controller.h"
#include "game/player_controller.h"
#include "support/game_runtime.h"
#include "support/spawn.h"
#include "support/temp_dir.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace crewgun {
namespace {

constexpr double dt = 1.0 / 60.0;
constexpr int video_param = 102;  // FENDRA's "video" placement

struct ShopOptions {
  std::string channel = "FENDRA";  ///< "NONE": a build without ads
  /// Saved progress, written after the first-start defaults and before the shop opens.
  std::function<void(GameManager&)> progress;
};

/// The shop scene opened on a fresh store, one frame in, with the sound record cleared.
class ShopRun {
 public:
  explicit ShopRun(const ShopOptions& options = {}) {
    eng::RuntimeOptions o = test_support::runtime_options(dir_.path() / "prefs.db", options.channel);
    if (options.channel != "NONE")
      test_support::record_java(o, java_);
    rt_ = test_support::game_runtime(o, lines);
    rt_->world().scenes().on_loaded({}, [this](const std::string& name, int) { scenes.push_back(name); });
    started_ = rt_->ok() && rt_->start("shop");
    if (started_ && options.progress && GameManager::instance) options.progress(*GameManager::instance);
    frames(1);  // the shop opens from the store before its first frame
    sounds().clear();
  }

  bool started() const { return started_ && shop_() != nullptr; }
  void frames(int n) {
    for (int i = 0; i < n; ++i) rt_->step(dt);
  }
  void seconds(double s) { frames(int(std::lround(s / dt))); }

  eng::World& world() { return rt_->world(); }
  manageskin& shop() { return *shop_(); }
  GameManager& store() { return *GameManager::instance; }
  eng::RecordingAudioBackend& sounds() { return dynamic_cast<eng::RecordingAudioBackend&>(rt_->audio().backend()); }
  QorAdManager& ads() { return *world().find_by_type<QorAdManager>(); }
  /// The key has been requested from the ad manager (on a channel with ads).
  bool requested(const std::string& key) { return ads().adParamPool.contains(key); }
  int java_calls(std::string_view method) const {
    int n = 0;
    if (java_)
      for (const auto& c : java_->calls) n += c.method == method;
    return n;
  }
  /// The Java side reports the rewarded video of FENDRA's "video" placement as watched.
  void video_completed() {
    java_->send("SDKManager", "onAdComplete", "{\"type\": \"40\", \"param\": \"" + std::to_string(video_param) + "\"}");
    frames(1);
  }

  eng::GameObject& at(const std::string& path) {
    eng::GameObject* o = world().find_path(path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
  }
  eng::GameObject& slot(int k) { return at("Canvas/grid/slots/slot_" + std::to_string(k)); }
  /// A press and a release at the centre of the UI object, as a finger would, and one frame more
  /// (an ad request made by the click reaches the Java side there).
  void click(const std::string& path) {
    const auto centre = rt_->gui().screen_centre(at(path));
    ASSERT_TRUE(centre) << path << " is not on the screen";
    rt_->scripted_input().press(*centre);
    frames(1);
    rt_->scripted_input().release();
    frames(2);
  }
  void click_slot(int k) { click("Canvas/grid/slots/slot_" + std::to_string(k)); }
  void click_buy(int k) { click("Canvas/grid/slots/slot_" + std::to_string(k) + "/buy"); }
  void click_reward() { click("Canvas/reward"); }

  std::string text(const eng::Ref<eng::Text>& t) { return t.get() ? t.get()->text : "<none>"; }
  /// Texts of the toasts on the screen.
  std::vector<std::string> toasts() {
    std::vector<std::string> out;
    for (QorToast* t : world().find_all_by_type<QorToast>()) {
      std::vector<eng::Text*> labels;
      t->object().get_in_children(labels, true);
      if (!labels.empty()) out.push_back(labels.front()->text);
    }
    return out;
  }
  std::size_t logged(const std::string& line) const {
    std::size_t n = 0;
    for (const auto& l : lines) n += l == line;
    return n;
  }

  std::vector<std::string> lines;
  std::vector<std::string> scenes;

 private:
  manageskin* shop_() const { return rt_ ? rt_->world().find_by_type<manageskin>() : nullptr; }

  test_support::TempDir dir_;
  std::unique_ptr<eng::Runtime> rt_;
  eng::RecordingJava* java_ = nullptr;
  bool started_ = false;
};

/// The slot's look: "owned", "sale" (buy control shown), "locked" (neither), or what is odd.
std::string look(eng::GameObject& slot) {
  const bool locked = slot.child(1)->active_self(), owned = slot.child(2)->active_self(),
             buy = slot.child(3)->active_self();
  if (owned && !locked && !buy) return "owned";
  if (buy && !owned) return "sale";
  if (locked && !owned && !buy) return "locked";
  std::ostringstream s;
  s << "locked=" << locked << " owned=" << owned << " buy=" << buy;
  return s.str();
}

std::string price_shown(eng::GameObject& slot) { return slot.child(3)->child(0)->get<eng::Text>()->text; }

/// Indices of the shown objects of a list.
std::vector<int> shown(const std::vector<eng::ObjectRef>& list) {
  std::vector<int> out;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].get() && list[i].get()->active_self()) out.push_back(int(i));
  return out;
}

// ---------------------------------------------------------------- opening

TEST(ShopOpening, ShowsGunZeroHighlightedTheStoredCoinsAndEachSlotFromTheStore) {
  ShopRun s({.progress = [](GameManager& gm) {
    gm.setcoin(1234);
    gm.setskin(1, 1);  // the first win's grant
    gm.setskin(4, 1);
    gm.setactivSkin(7);  // left from an earlier visit
  }});
  ASSERT_TRUE(s.started());
  manageskin& shop = s.shop();

  EXPECT_EQ(s.store().getactivSkin(), 0) << "every opening starts on slot 0";
  EXPECT_EQ(shown(shop.activebackground), std::vector<int>{0});
  ASSERT_EQ(shop.guns_model.size(), 14u);
  EXPECT_EQ(shown(shop.guns_model), std::vector<int>{0});
  EXPECT_EQ(shop.current_gun_active, 0);
  EXPECT_EQ(s.text(shop.coin_constant), "1234");
  s.seconds(1.1);
  EXPECT_EQ(s.text(shop.text_gun), shop.guns_name[0]);

  ASSERT_EQ(shop.Guns_list.size(), 14u);
  ASSERT_EQ(shop.price.size(), 13u);
  const std::vector<std::string> expected = {"owned", "owned", "locked", "sale", "owned", "sale", "sale",
                                             "sale",  "sale",  "sale",   "sale", "sale",  "sale", "sale"};
  for (int k = 0; k < 14; ++k) {
    SCOPED_TRACE("slot " + std::to_string(k));
    EXPECT_EQ(look(s.slot(k)), expected[std::size_t(k)]);
    if (k > 0) {
      EXPECT_EQ(price_shown(s.slot(k)), std::to_string(shop.price[std::size_t(k - 1)]));
    }
  }
  // The opening's log: the template's child count, each model taken, each owned slot from 3 on.
  EXPECT_EQ(s.logged("14"), 1u);
  EXPECT_EQ(s.logged("13"), 1u);
  EXPECT_EQ(s.logged("slot_4"), 1u);
  EXPECT_EQ(s.logged("slot_1"), 0u);
}

TEST(ShopContent, FourteenDistinctGunModelsANameAndAPriceForEachAndEverySpriteLoads) {
  ShopRun s;
  ASSERT_TRUE(s.started());
  manageskin& shop = s.shop();
  std::set<std::string> looks, names(shop.guns_name.begin(), shop.guns_name.end());
  for (int k = 0; k < 14; ++k) {
    eng::GameObject* model = shop.guns_model[std::size_t(k)].get();
    ASSERT_NE(model, nullptr) << k;
    EXPECT_NE(model->get<ShopGuns>(), nullptr) << k;
    std::vector<eng::MeshRenderer*> parts;
    model->get_in_children(parts, true);
    std::ostringstream look;
    for (const eng::MeshRenderer* p : parts) {
      const auto& t = p->object().transform;
      look << int(p->mesh) << ' ' << p->colour.r << ',' << p->colour.g << ',' << p->colour.b << ' '
           << t.local_scale.x << ',' << t.local_scale.y << ',' << t.local_scale.z << ';';
    }
    EXPECT_GE(parts.size(), 5u) << "gun " << k << " has a body, a barrel, a muzzle and wheels at least";
    looks.insert(look.str());
  }
  EXPECT_EQ(looks.size(), 14u) << "no two models share their parts";
  EXPECT_EQ(names.size(), 14u);
  EXPECT_EQ(names.count(""), 0u);
  for (std::size_t k = 1; k < shop.price.size(); ++k) EXPECT_GT(shop.price[k], shop.price[k - 1]) << "gun " << k + 1;

  std::vector<eng::Image*> images;
  s.at("Canvas").get_in_children(images, true);
  ASSERT_GT(images.size(), 50u);
  for (const eng::Image* i : images) EXPECT_NE(i->picture_data(), nullptr) << i->object().name << ": " << i->picture.path;
}

TEST(ShopContent, TheSceneAndTheGunModelsAreWhatTheirGeneratorWrites) {
  if (!std::filesystem::exists(test_support::system_python())) GTEST_SKIP() << "no /usr/bin/python3";
  test_support::TempDir out("crewgun-shop");
  const test_support::Exit e = test_support::check_generator("make_guns.py", out.path());
  EXPECT_EQ(e.code, 0) << e.err;
}

// ---------------------------------------------------------------- purchase

TEST(ShopPurchase, WithEnoughCoinsChargesThePriceGrantsTheGunAndRequestsTheInterstitial) {
  struct Case {
    int coins, gun, left;
  };
  for (const Case c : {Case{5000, 3, 4000}, Case{1000, 3, 0}, Case{12000, 13, 0}, Case{INT_MAX, 7, INT_MAX - 3600}}) {
    SCOPED_TRACE("coins " + std::to_string(c.coins) + ", gun " + std::to_string(c.gun));
    ShopRun s({.progress = [&](GameManager& gm) { gm.setcoin(c.coins); }});
    ASSERT_TRUE(s.started());
    ASSERT_FALSE(s.requested("ins1"));
    s.click_buy(c.gun);
    EXPECT_EQ(s.store().getcoin(), c.left);
    EXPECT_EQ(s.store().getskin(c.gun), 1);
    EXPECT_EQ(s.store().getcountActive(), 2);
    EXPECT_EQ(look(s.slot(c.gun)), "owned");
    EXPECT_EQ(s.text(s.shop().coin_constant), std::to_string(c.left));
    EXPECT_EQ(s.sounds().count("openskin"), 1u);
    EXPECT_TRUE(s.requested("ins1"));
    EXPECT_EQ(s.logged("in"), 1u);
    EXPECT_TRUE(s.toasts().empty());
    // The highlight stays where it was; buying does not select.
    EXPECT_EQ(shown(s.shop().activebackground), std::vector<int>{0});
  }
}

TEST(ShopPurchase, TooFewCoinsShowsTheToastAndChangesNothing) {
  ShopRun s({.progress = [](GameManager& gm) { gm.setcoin(999); }});
  ASSERT_TRUE(s.started());
  s.click_buy(3);  // costs 1000
  EXPECT_EQ(s.toasts(), std::vector<std::string>{"金币不足"});
  EXPECT_EQ(s.store().getcoin(), 999);
  EXPECT_EQ(s.store().getskin(3), 0);
  EXPECT_EQ(s.store().getcountActive(), 1);
  EXPECT_EQ(look(s.slot(3)), "sale");
  EXPECT_EQ(s.text(s.shop().coin_constant), "999");
  EXPECT_EQ(s.sounds().count("openskin"), 0u);
  EXPECT_FALSE(s.requested("ins1"));
}

TEST(ShopPurchase, APurchaseThatCannotGrantChargesNothing) {
  // Gun 4 is owned; 0 is owned from the start and has no price; 14 and -1 have no slot.
  for (const int gun : {4, 0, 14, -1}) {
    SCOPED_TRACE("gun " + std::to_string(gun));
    ShopRun s({.progress = [](GameManager& gm) {
      gm.setcoin(50000);
      gm.setskin(4, 1);
      gm.setcountActive(2);
    }});
    ASSERT_TRUE(s.started());
    s.shop().btn_buy(gun);
    EXPECT_EQ(s.store().getcoin(), 50000);
    EXPECT_EQ(s.store().getcountActive(), 2);
    EXPECT_FALSE(s.requested("ins1"));
    EXPECT_EQ(s.sounds().count("openskin"), 0u);
    EXPECT_EQ(s.store().getskin(14), 0);
  }
}

TEST(ShopPurchase, AfterAPurchaseTheWinGunsAreForSaleAtTheirShownPriceAndABoughtGunServesTheNextRun) {
  ShopRun s({.progress = [](GameManager& gm) { gm.setcoin(1300); }});
  ASSERT_TRUE(s.started());
  EXPECT_EQ(look(s.slot(1)), "locked") << "before any win or purchase";
  s.click_buy(3);
  ASSERT_EQ(look(s.slot(1)), "sale");
  EXPECT_EQ(look(s.slot(2)), "sale");
  EXPECT_EQ(price_shown(s.slot(1)), std::to_string(s.shop().price[0]));
  s.click_buy(1);
  EXPECT_EQ(s.store().getcoin(), 1300 - 1000 - s.shop().price[0]);
  EXPECT_EQ(look(s.slot(1)), "owned");

  // The run's crew moves up to gun 1 once it fills it, now that skin 1 is owned.
  s.click("Canvas/back");
  ASSERT_EQ(s.world().scenes().active_name(), "levels");
  PlayerController* player = PlayerController::instance;
  ASSERT_NE(player, nullptr);
  s.frames(1);
  const GunController* gun1 = player->gun(1);
  ASSERT_NE(gun1, nullptr);
  while (player->count_stickman < gun1->capacity()) player->increase_stickman_gun();
  EXPECT_EQ(player->current_gun_index, 1);
}

// ---------------------------------------------------------------- selection and the turntable

TEST(ShopSelection, ASlotShowsItsModelTypesItsNameAndStoresTheHighlightOwnedOrNot) {
  ShopRun s({.progress = [](GameManager& gm) { gm.setskin(5, 1); }});
  ASSERT_TRUE(s.started());
  manageskin& shop = s.shop();
  for (const int k : {5, 9}) {  // owned, then for sale
    SCOPED_TRACE("gun " + std::to_string(k));
    s.sounds().clear();
    s.click_slot(k);
    EXPECT_EQ(s.sounds().count("click"), 1u);
    EXPECT_EQ(shown(shop.guns_model), std::vector<int>{k});
    EXPECT_EQ(shop.current_gun_active, k);
    EXPECT_EQ(s.store().getactivSkin(), k);
    EXPECT_EQ(shown(shop.activebackground), std::vector<int>{k});
    s.seconds(0.4);
    EXPECT_NE(s.text(shop.text_gun), shop.guns_name[std::size_t(k)]) << "still typing";
    s.seconds(0.7);
    EXPECT_EQ(s.text(shop.text_gun), shop.guns_name[std::size_t(k)]);
  }
  EXPECT_EQ(s.store().getskin(9), 0) << "selecting does not grant";
}

TEST(ShopTurntable, AShownModelDropsTwoUnitsAndTurnsAndIsPutBackWhenHidden) {
  ShopRun s;
  ASSERT_TRUE(s.started());
  manageskin& shop = s.shop();
  eng::GameObject& model = *shop.guns_model[1].get();
  const ShopGuns& turn = *model.get<ShopGuns>();
  const float rest = model.transform.local_position.y;

  s.click_slot(1);
  const glm::quat before = model.transform.local_rotation;
  s.seconds(1.0);
  EXPECT_NEAR(turn.origin_pos.y, rest, 1e-5f);
  EXPECT_NEAR(model.transform.local_position.y, rest - ShopGuns::drop_height, 1e-4f);
  const float turned = glm::degrees(glm::angle(glm::inverse(before) * model.transform.local_rotation));
  EXPECT_NEAR(turned, turn.speed_rotate * 1.0f, 2.0f);

  // Hidden in the middle of a drop and shown again: it still lands 2 units below its rest.
  s.click_slot(0);
  EXPECT_NEAR(model.transform.local_position.y, rest, 1e-5f);
  s.click_slot(1);
  s.seconds(0.15);
  s.click_slot(2);
  s.seconds(0.2);
  s.click_slot(1);
  s.seconds(1.0);
  EXPECT_NEAR(model.transform.local_position.y, rest - ShopGuns::drop_height, 1e-4f);
}

// ---------------------------------------------------------------- the video reward

TEST(ShopReward, AWatchedVideoPays350AtOnceTheCounterFollowsAndTheCoolDownBlocksASecondReward) {
  ShopRun s({.progress = [](GameManager& gm) { gm.setcoin(100); }});
  ASSERT_TRUE(s.started());
  manageskin& shop = s.shop();

  s.click_reward();
  EXPECT_EQ(s.sounds().count("deploy"), 1u);
  EXPECT_EQ(s.java_calls("showRewardVideo"), 1);
  EXPECT_TRUE(shop.can_click) << "ready while the video is pending";
  EXPECT_EQ(s.store().getcoin(), 100);

  s.video_completed();
  EXPECT_EQ(s.store().getcoin(), 450);
  EXPECT_EQ(s.logged("Closed rewarded from:  -> Completed True"), 1u);
  EXPECT_FALSE(shop.can_click);
  EXPECT_EQ(s.text(shop.coin_constant), "100") << "the counter waits for the burst";
  for (const auto& c : shop.coins) EXPECT_TRUE(c.get()->object().active_self());
  s.seconds(1.0);
  EXPECT_EQ(s.text(shop.coin_constant), "450");

  // During the cool-down a press shows the no-video message for 1.5 s; presses meanwhile do nothing.
  s.click_reward();
  EXPECT_TRUE(s.at("Canvas/msg_reward_video").active_self());
  s.click_reward();
  EXPECT_EQ(s.logged("reward video not available"), 1u);
  EXPECT_EQ(s.java_calls("showRewardVideo"), 1);
  s.seconds(1.6);
  EXPECT_FALSE(s.at("Canvas/msg_reward_video").active_self());
  s.seconds(1.0);
  for (std::size_t i = 0; i < shop.coins.size(); ++i) {
    const eng::Rect* c = shop.coins[i].get();
    EXPECT_FALSE(c->object().active_self());
    EXPECT_EQ(c->anchored_position, glm::vec2(shop.coin_pos[i]));
  }

  // A repeated completion of the same video pays nothing.
  s.video_completed();
  EXPECT_EQ(s.store().getcoin(), 450);

  // Ready again about time_max_ads after the reward; the next reward is a new video.
  s.seconds(shop.time_max_ads - 4.5);
  EXPECT_FALSE(shop.can_click);
  s.seconds(1.0);
  ASSERT_TRUE(shop.can_click);
  s.click_reward();
  EXPECT_EQ(s.java_calls("showRewardVideo"), 2);
  s.video_completed();
  EXPECT_EQ(s.store().getcoin(), 800);
}

TEST(ShopReward, OneRewardPerCoolDownWhateverGrantsArrive) {
  // Two presses while the first video is pending: two requests, one reward.
  {
    ShopRun s;
    ASSERT_TRUE(s.started());
    s.click_reward();
    s.click_reward();
    EXPECT_EQ(s.java_calls("showRewardVideo"), 2);
    s.video_completed();
    s.video_completed();
    EXPECT_EQ(s.store().getcoin(), 350);
  }
  // A second grant within one cool-down (a late or repeated one) pays nothing; coins saturate.
  for (const int coins : {1000, INT_MAX - 100}) {
    ShopRun s({.channel = "NONE", .progress = [&](GameManager& gm) { gm.setcoin(coins); }});
    ASSERT_TRUE(s.started());
    s.shop().CompleteMethod(false, "x");
    EXPECT_EQ(s.logged("Closed rewarded from: x -> Completed False"), 1u);
    EXPECT_EQ(s.store().getcoin(), coins) << "a video not completed pays nothing";
    s.shop().CompleteMethod(true, "late");
    s.shop().CompleteMethod(true, "late");
    EXPECT_EQ(s.store().getcoin(), coins == 1000 ? 1350 : INT_MAX);
  }
  // A video that completes after the shop was left reaches nothing.
  {
    ShopRun s;
    ASSERT_TRUE(s.started());
    s.click_reward();
    s.click("Canvas/back");
    ASSERT_EQ(s.world().scenes().active_name(), "levels");
    s.video_completed();
    EXPECT_EQ(s.store().getcoin(), 0);
  }
}

TEST(ShopReward, InABuildWithoutAdsTheRewardIsGrantedAtThePressAndCoolsDownInRealTime) {
  ShopRun s({.channel = "NONE", .progress = {}});
  ASSERT_TRUE(s.started());
  s.click_reward();
  EXPECT_EQ(s.store().getcoin(), 350);
  EXPECT_FALSE(s.shop().can_click);
  // An interstitial's pause holds game time; the cool-down runs on.
  s.world().time().time_scale = 0.0f;
  s.seconds(s.shop().time_max_ads + 0.5);
  EXPECT_TRUE(s.shop().can_click);
}

// ---------------------------------------------------------------- leaving

TEST(ShopBack, ClicksRequestsTheInterstitialAndLoadsTheGameScene) {
  ShopRun s;
  ASSERT_TRUE(s.started());
  s.click("Canvas/back");
  EXPECT_EQ(s.sounds().count("click"), 1u);
  EXPECT_TRUE(s.requested("ins1"));
  EXPECT_EQ(s.scenes.back(), "levels");
  EXPECT_EQ(s.world().scenes().active_index(), 1);
}

}  // namespace
}  // namespace crewgun
