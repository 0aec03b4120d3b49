package com.crewgun.engine;

/**
 * The ad bridge's wire: every method the engine calls on the current activity
 * ({@link Player#currentActivity}), and every message the engine accepts back. The desktop test
 * activity implements it; the device activity implements it over the ad network's SDK.
 *
 * <p>Calls arrive on the engine's main thread (on a device, the GL thread, not the UI thread):
 * an implementation posts SDK work to its UI thread and returns at once. Arguments: {@code adId}
 * and {@code openId} are the placement's network ids, {@code param} the engine's slot number of
 * the placement (echoed back in every answer), {@code limit} the network's show limit.
 *
 * <p>Answers go back with the static methods below, from any thread; each carries a record
 * {@code {"type": code, "param": "<param>", "msg": text}} where {@code code} is the kind's type
 * code: interstitial and full video "30", rewarded video "40", native banner "60", native
 * interstitial "61", native and waterfall patch "80", waterfall interstitial "120", waterfall
 * rewarded video "140". {@link #onAdShow} and {@link #onAdClick} carry no record; banners,
 * waterfall banners, icons and special ads answer only {@link #onAdShow}.
 */
public interface AdWire {
    /** The engine object that receives the answers. */
    String ENGINE_OBJECT = "SDKManager";

    void initBanner(String adId, String openId, int param, int limit);
    void showBanner(int param);
    void closeBanner(int param);

    void initInterstitialAd(String adId, String openId, int param, int limit);
    void showInterstitialAd(int param);

    void initRewardVideo(String adId, String openId, int param, int limit);
    void showRewardVideo(int param);

    void initNativeBanner(String adId, String openId, int param, int limit);
    void showNativeBanner(int param);
    void closeNativeBanner(int param);

    void initNativeInterstitialAd(String adId, String openId, int param, int limit);
    void showNativeInterstitialAd(int param);
    void closeNativeInterstitialAd(int param);

    void initNativePatch(String adId, String openId, int param, int limit);
    void showNativePatch(int param);
    void closeNativePatch(int param);

    void initSpecAd(String adId, String openId, int param, int limit);
    void showSpecAd(int param);

    void initFullVideo(String adId, String openId, int param, int limit);
    void showFullVideo(int param);

    void initWaterFallBannerAd(String adId, String openId, int param, int limit);
    void initWaterFallInterstitialAd(String adId, String openId, int param, int limit);
    void initWaterFallFloatIconAd(String adId, String openId, int param, int limit);
    void initWaterFallRewardAd(String adId, String openId, int param, int limit);
    void initWaterFallPatchAd(String adId, String openId, int param, int limit);
    void showWaterFallBannerAd(int param);
    void closeWaterFallBannerAd(int param);
    void showWaterFallInterstitialAd(int param);
    void showWaterFallRewardAd(int param);
    void showWaterFallFloatIconAd(int param);
    void closeWaterFallFloatIconAd(int param);
    void showWaterFallPatchAd(int param);
    void closeWaterFallPatchAd(int param);

    /** The player asked to leave the game (the back key). */
    void onQuitGame();

    /** The SDK's cross-promotion call; the engine passes 3 (more games). */
    void jump(int which);

    /** A waterfall setting: {@code selector} 0 answers the ad id, 1 the open id, for a waterfall type. */
    String getWaterFallSetting(int selector, int type);

    // ---------------------------------------------------------------- answers to the engine

    /** An ad is loaded and can be shown. False when no engine listens. */
    static boolean onAdReady(String record) {
        return NativeBridge.sendMessage(ENGINE_OBJECT, "onAdReady", record);
    }

    /** An ad was closed by the player. */
    static boolean onAdClose(String record) {
        return NativeBridge.sendMessage(ENGINE_OBJECT, "onAdClose", record);
    }

    /** An ad failed to load or to show. */
    static boolean onAdFailed(String record) {
        return NativeBridge.sendMessage(ENGINE_OBJECT, "onAdFailed", record);
    }

    /** A rewarded video was watched to the end: the engine grants its reward. */
    static boolean onAdComplete(String record) {
        return NativeBridge.sendMessage(ENGINE_OBJECT, "onAdComplete", record);
    }

    /** An ad is on screen (no record). */
    static boolean onAdShow() {
        return NativeBridge.sendMessage(ENGINE_OBJECT, "onAdShow", null);
    }

    /** The player clicked an ad (no record). */
    static boolean onAdClick() {
        return NativeBridge.sendMessage(ENGINE_OBJECT, "onAdClick", null);
    }
}
