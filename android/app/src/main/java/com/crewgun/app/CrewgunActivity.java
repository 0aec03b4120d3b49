// NOT BUILT HERE: a draft of the phone build (docs/android.md); no Android SDK or NDK was used
// to check it.
package com.crewgun.app;

import android.os.Bundle;
import android.util.Log;

import com.crewgun.engine.AdWire;
import com.crewgun.engine.Player;

import org.libsdl.app.SDLActivity;

import java.lang.reflect.Proxy;

/**
 * The game's activity: SDL's activity, which hosts the GL ES 3 surface and runs the engine's
 * {@code SDL_main} (libmain.so) on its own thread, and the ad wire the engine calls by name.
 *
 * <p>Every wire call arrives on the engine's thread (SDL's, not the UI thread); each is posted to
 * the UI thread and handed to {@link #network}, the ad network adapter of the build's channel,
 * which answers with the static {@code AdWire.on...} methods from any thread.
 */
public class CrewgunActivity extends SDLActivity implements AdWire {
    private static final String TAG = "crewgun";

    /** The ad network adapter. Until one is written for a channel: a stand-in that logs each call. */
    private AdWire network = loggingNetwork();
    /** The adapter shows its network's exit dialog at the back key (and ends the game itself). */
    private boolean networkHandlesQuit = false;

    @Override
    protected String[] getLibraries() {
        return new String[] {"SDL2", "SDL2_mixer", "main"};
    }

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        // Before SDL starts the engine: the ad bridge reads the current activity when it is made.
        Player.currentActivity = this;
        super.onCreate(savedInstanceState);
    }

    @Override
    protected void onDestroy() {
        // SDL waits here for the engine's thread to end; no wire call comes after it.
        super.onDestroy();
        if (Player.currentActivity == this) Player.currentActivity = null;
    }

    private void ui(Runnable call) {
        runOnUiThread(call);
    }

    /** An adapter that answers nothing; getWaterFallSetting answers "". */
    private static AdWire loggingNetwork() {
        return (AdWire) Proxy.newProxyInstance(AdWire.class.getClassLoader(), new Class<?>[] {AdWire.class},
                (proxy, method, args) -> {
                    Log.i(TAG, "ad network (none): " + method.getName());
                    return method.getReturnType() == String.class ? "" : null;
                });
    }

    // ---------------------------------------------------------------- the wire, to the adapter

    @Override
    public void initBanner(String adId, String openId, int param, int limit) {
        ui(() -> network.initBanner(adId, openId, param, limit));
    }

    @Override
    public void initInterstitialAd(String adId, String openId, int param, int limit) {
        ui(() -> network.initInterstitialAd(adId, openId, param, limit));
    }

    @Override
    public void initRewardVideo(String adId, String openId, int param, int limit) {
        ui(() -> network.initRewardVideo(adId, openId, param, limit));
    }

    @Override
    public void initNativeBanner(String adId, String openId, int param, int limit) {
        ui(() -> network.initNativeBanner(adId, openId, param, limit));
    }

    @Override
    public void initNativeInterstitialAd(String adId, String openId, int param, int limit) {
        ui(() -> network.initNativeInterstitialAd(adId, openId, param, limit));
    }

    @Override
    public void initNativePatch(String adId, String openId, int param, int limit) {
        ui(() -> network.initNativePatch(adId, openId, param, limit));
    }

    @Override
    public void initSpecAd(String adId, String openId, int param, int limit) {
        ui(() -> network.initSpecAd(adId, openId, param, limit));
    }

    @Override
    public void initFullVideo(String adId, String openId, int param, int limit) {
        ui(() -> network.initFullVideo(adId, openId, param, limit));
    }

    @Override
    public void initWaterFallBannerAd(String adId, String openId, int param, int limit) {
        ui(() -> network.initWaterFallBannerAd(adId, openId, param, limit));
    }

    @Override
    public void initWaterFallInterstitialAd(String adId, String openId, int param, int limit) {
        ui(() -> network.initWaterFallInterstitialAd(adId, openId, param, limit));
    }

    @Override
    public void initWaterFallFloatIconAd(String adId, String openId, int param, int limit) {
        ui(() -> network.initWaterFallFloatIconAd(adId, openId, param, limit));
    }

    @Override
    public void initWaterFallRewardAd(String adId, String openId, int param, int limit) {
        ui(() -> network.initWaterFallRewardAd(adId, openId, param, limit));
    }

    @Override
    public void initWaterFallPatchAd(String adId, String openId, int param, int limit) {
        ui(() -> network.initWaterFallPatchAd(adId, openId, param, limit));
    }

    @Override
    public void showBanner(int param) {
        ui(() -> network.showBanner(param));
    }

    @Override
    public void closeBanner(int param) {
        ui(() -> network.closeBanner(param));
    }

    @Override
    public void showInterstitialAd(int param) {
        ui(() -> network.showInterstitialAd(param));
    }

    @Override
    public void showRewardVideo(int param) {
        ui(() -> network.showRewardVideo(param));
    }

    @Override
    public void showNativeBanner(int param) {
        ui(() -> network.showNativeBanner(param));
    }

    @Override
    public void closeNativeBanner(int param) {
        ui(() -> network.closeNativeBanner(param));
    }

    @Override
    public void showNativeInterstitialAd(int param) {
        ui(() -> network.showNativeInterstitialAd(param));
    }

    @Override
    public void closeNativeInterstitialAd(int param) {
        ui(() -> network.closeNativeInterstitialAd(param));
    }

    @Override
    public void showNativePatch(int param) {
        ui(() -> network.showNativePatch(param));
    }

    @Override
    public void closeNativePatch(int param) {
        ui(() -> network.closeNativePatch(param));
    }

    @Override
    public void showSpecAd(int param) {
        ui(() -> network.showSpecAd(param));
    }

    @Override
    public void showFullVideo(int param) {
        ui(() -> network.showFullVideo(param));
    }

    @Override
    public void showWaterFallBannerAd(int param) {
        ui(() -> network.showWaterFallBannerAd(param));
    }

    @Override
    public void closeWaterFallBannerAd(int param) {
        ui(() -> network.closeWaterFallBannerAd(param));
    }

    @Override
    public void showWaterFallInterstitialAd(int param) {
        ui(() -> network.showWaterFallInterstitialAd(param));
    }

    @Override
    public void showWaterFallRewardAd(int param) {
        ui(() -> network.showWaterFallRewardAd(param));
    }

    @Override
    public void showWaterFallFloatIconAd(int param) {
        ui(() -> network.showWaterFallFloatIconAd(param));
    }

    @Override
    public void closeWaterFallFloatIconAd(int param) {
        ui(() -> network.closeWaterFallFloatIconAd(param));
    }

    @Override
    public void showWaterFallPatchAd(int param) {
        ui(() -> network.showWaterFallPatchAd(param));
    }

    @Override
    public void closeWaterFallPatchAd(int param) {
        ui(() -> network.closeWaterFallPatchAd(param));
    }

    /** The back key: the adapter's exit dialog when it has one, else the game ends. */
    @Override
    public void onQuitGame() {
        ui(() -> {
            if (networkHandlesQuit) network.onQuitGame();
            else finish();
        });
    }

    @Override
    public void jump(int which) {
        ui(() -> network.jump(which));
    }

    /** Answered on the engine's thread: the engine waits for the text. */
    @Override
    public String getWaterFallSetting(int selector, int type) {
        String value = network.getWaterFallSetting(selector, type);
        return value == null ? "" : value;
    }
}
