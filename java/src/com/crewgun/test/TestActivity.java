package com.crewgun.test;

import com.crewgun.engine.AdWire;
import com.crewgun.engine.NativeBridge;
import com.crewgun.engine.Player;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.HashSet;
import java.util.List;
import java.util.Map;
import java.util.PriorityQueue;
import java.util.Set;

/**
 * The desktop stand-in for the Android activity and its ad SDK. It implements the ad wire
 * ({@link AdWire}), records each call with its arguments, and answers as a simple ad SDK would,
 * with the wire's messages to the engine.
 *
 * <p>Time is the engine's: the engine calls {@link #tick} each frame with its unscaled clock, and
 * every answer is sent at the first tick at or after its due time, so runs replay exactly.
 *
 * <p>Per kind of ad (see {@link #configure}): what an initialisation answers ("ready", "fail" or
 * "none"), what a show answers ("close", "complete", "fail" or "none"; every show first sends
 * onAdShow), and the delay of the show's answer. Defaults: rewarded videos report ready after
 * their initialisation and complete 1 s after a show; interstitials close 1 s after a show;
 * banners, icons and the rest only report onAdShow. Showing an ad that was never initialised
 * fails. The type codes: interstitial and full video "30", rewarded video "40", native banner
 * "60", native interstitial "61", native and waterfall patch "80", waterfall interstitial "120",
 * waterfall rewarded video "140"; banners, waterfall banners, icons and special ads send none.
 */
public final class TestActivity implements AdWire {

    private static final class Kind {
        final String code;
        String onInit = "none";
        String onShow = "none";
        int delayMillis = 1000;
        final Set<Integer> initialised = new HashSet<>();

        Kind(String code) {
            this.code = code;
        }
    }

    private static final class Pending {
        final long due;
        final long seq;
        final String handler;
        final String arg;

        Pending(long due, long seq, String handler, String arg) {
            this.due = due;
            this.seq = seq;
            this.handler = handler;
            this.arg = arg;
        }
    }

    private final Map<String, Kind> kinds = new HashMap<>();
    private final List<String> calls = new ArrayList<>();
    private final PriorityQueue<Pending> pending =
            new PriorityQueue<>((a, b) -> a.due != b.due ? Long.compare(a.due, b.due) : Long.compare(a.seq, b.seq));
    private long now;
    private long seq;

    public TestActivity() {
        kind("banner", "");
        kind("interstitial", "30").onShow = "close";
        Kind reward = kind("rewardVideo", "40");
        reward.onInit = "ready";
        reward.onShow = "complete";
        kind("nativeBanner", "60");
        kind("nativeInterstitial", "61").onShow = "close";
        kind("nativePatch", "80");
        kind("specAd", "");
        kind("fullVideo", "30").onShow = "close";
        kind("fallsBanner", "");
        kind("fallsInterstitial", "120").onShow = "close";
        kind("fallsFloatIcon", "");
        Kind fallsReward = kind("fallsReward", "140");
        fallsReward.onInit = "ready";
        fallsReward.onShow = "complete";
        kind("fallsPatch", "80");
    }

    /** Makes a fresh activity the current one. */
    public static void install() {
        Player.currentActivity = new TestActivity();
    }

    // ---------------------------------------------------------------- the engine's clock

    /** The engine's unscaled time since start, in milliseconds; sends every answer now due. */
    public void tick(int nowMillis) {
        now = Math.max(now, nowMillis);
        while (!pending.isEmpty() && pending.peek().due <= now) {
            Pending p = pending.poll();
            NativeBridge.sendMessage(ENGINE_OBJECT, p.handler, p.arg);
        }
    }

    // ---------------------------------------------------------------- configuration and records

    /**
     * Sets how a kind answers: {@code onInit} "ready" | "fail" | "none"; {@code onShow} "close" |
     * "complete" | "fail" | "none"; {@code delayMillis} until the show's answer.
     */
    public void configure(String kind, String onInit, String onShow, int delayMillis) {
        Kind k = kinds.get(kind);
        if (k == null) throw new IllegalArgumentException("no ad kind " + kind);
        if (!Set.of("ready", "fail", "none").contains(onInit))
            throw new IllegalArgumentException("onInit: " + onInit);
        if (!Set.of("close", "complete", "fail", "none").contains(onShow))
            throw new IllegalArgumentException("onShow: " + onShow);
        k.onInit = onInit;
        k.onShow = onShow;
        k.delayMillis = Math.max(0, delayMillis);
    }

    /** Every call recorded so far, as a JSON array of [method, arguments...]. */
    public String calls() {
        return "[" + String.join(",", calls) + "]";
    }

    public void clearCalls() {
        calls.clear();
    }

    // ---------------------------------------------------------------- the ad wire

    @Override
    public void initBanner(String adId, String openId, int param, int limit) { init("banner", "initBanner", adId, openId, param, limit); }
    @Override
    public void showBanner(int param) { show("banner", "showBanner", param); }
    @Override
    public void closeBanner(int param) { record("closeBanner", param); }
    @Override
    public void initInterstitialAd(String adId, String openId, int param, int limit) { init("interstitial", "initInterstitialAd", adId, openId, param, limit); }
    @Override
    public void showInterstitialAd(int param) { show("interstitial", "showInterstitialAd", param); }
    @Override
    public void initRewardVideo(String adId, String openId, int param, int limit) { init("rewardVideo", "initRewardVideo", adId, openId, param, limit); }
    @Override
    public void showRewardVideo(int param) { show("rewardVideo", "showRewardVideo", param); }
    @Override
    public void initNativeBanner(String adId, String openId, int param, int limit) { init("nativeBanner", "initNativeBanner", adId, openId, param, limit); }
    @Override
    public void showNativeBanner(int param) { show("nativeBanner", "showNativeBanner", param); }
    @Override
    public void closeNativeBanner(int param) { record("closeNativeBanner", param); }
    @Override
    public void initNativeInterstitialAd(String adId, String openId, int param, int limit) { init("nativeInterstitial", "initNativeInterstitialAd", adId, openId, param, limit); }
    @Override
    public void showNativeInterstitialAd(int param) { show("nativeInterstitial", "showNativeInterstitialAd", param); }
    @Override
    public void closeNativeInterstitialAd(int param) { record("closeNativeInterstitialAd", param); }
    @Override
    public void initNativePatch(String adId, String openId, int param, int limit) { init("nativePatch", "initNativePatch", adId, openId, param, limit); }
    @Override
    public void showNativePatch(int param) { show("nativePatch", "showNativePatch", param); }
    @Override
    public void closeNativePatch(int param) { record("closeNativePatch", param); }
    @Override
    public void initSpecAd(String adId, String openId, int param, int limit) { init("specAd", "initSpecAd", adId, openId, param, limit); }
    @Override
    public void showSpecAd(int param) { show("specAd", "showSpecAd", param); }
    @Override
    public void initFullVideo(String adId, String openId, int param, int limit) { init("fullVideo", "initFullVideo", adId, openId, param, limit); }
    @Override
    public void showFullVideo(int param) { show("fullVideo", "showFullVideo", param); }

    @Override
    public void initWaterFallBannerAd(String adId, String openId, int param, int limit) { init("fallsBanner", "initWaterFallBannerAd", adId, openId, param, limit); }
    @Override
    public void initWaterFallInterstitialAd(String adId, String openId, int param, int limit) { init("fallsInterstitial", "initWaterFallInterstitialAd", adId, openId, param, limit); }
    @Override
    public void initWaterFallFloatIconAd(String adId, String openId, int param, int limit) { init("fallsFloatIcon", "initWaterFallFloatIconAd", adId, openId, param, limit); }
    @Override
    public void initWaterFallRewardAd(String adId, String openId, int param, int limit) { init("fallsReward", "initWaterFallRewardAd", adId, openId, param, limit); }
    @Override
    public void initWaterFallPatchAd(String adId, String openId, int param, int limit) { init("fallsPatch", "initWaterFallPatchAd", adId, openId, param, limit); }
    @Override
    public void showWaterFallBannerAd(int param) { show("fallsBanner", "showWaterFallBannerAd", param); }
    @Override
    public void closeWaterFallBannerAd(int param) { record("closeWaterFallBannerAd", param); }
    @Override
    public void showWaterFallInterstitialAd(int param) { show("fallsInterstitial", "showWaterFallInterstitialAd", param); }
    @Override
    public void showWaterFallRewardAd(int param) { show("fallsReward", "showWaterFallRewardAd", param); }
    @Override
    public void showWaterFallFloatIconAd(int param) { show("fallsFloatIcon", "showWaterFallFloatIconAd", param); }
    @Override
    public void closeWaterFallFloatIconAd(int param) { record("closeWaterFallFloatIconAd", param); }
    @Override
    public void showWaterFallPatchAd(int param) { show("fallsPatch", "showWaterFallPatchAd", param); }
    @Override
    public void closeWaterFallPatchAd(int param) { record("closeWaterFallPatchAd", param); }

    @Override
    public void onQuitGame() { record("onQuitGame"); }
    @Override
    public void jump(int which) { record("jump", which); }

    /** Waterfall settings: selector 0 answers the ad id, 1 the open id, for a waterfall type. */
    @Override
    public String getWaterFallSetting(int selector, int type) {
        record("getWaterFallSetting", selector, type);
        return (selector == 0 ? "adid-" : "openid-") + type;
    }

    // ---------------------------------------------------------------- for the bridge's own tests

    /** Answers its argument. */
    public String echo(String text) {
        record("echo", text);
        return text;
    }

    /** Throws, as a failing SDK call would. */
    public void fail(String why) {
        record("fail", why);
        throw new IllegalStateException(why);
    }

    /** Sends one message to the engine now, from the calling thread. */
    public boolean send(String object, String handler, String arg) {
        return NativeBridge.sendMessage(object, handler, arg);
    }

    /**
     * Sends {@code count} messages {@code handler("0")}, {@code handler("1")}, ... to {@code object}
     * from a new thread, and waits for that thread to finish.
     */
    public void sendFromThread(String object, String handler, int count) throws InterruptedException {
        Thread t = new Thread(() -> {
            for (int i = 0; i < count; ++i) NativeBridge.sendMessage(object, handler, Integer.toString(i));
        }, "crewgun-test-sender");
        t.start();
        t.join();
    }

    // ---------------------------------------------------------------- the simple SDK

    private Kind kind(String name, String code) {
        Kind k = new Kind(code);
        kinds.put(name, k);
        return k;
    }

    private void init(String kind, String method, String adId, String openId, int param, int limit) {
        record(method, adId, openId, param, limit);
        Kind k = kinds.get(kind);
        k.initialised.add(param);
        if (k.code.isEmpty()) return;
        if (k.onInit.equals("ready")) schedule(0, "onAdReady", answer(k.code, param, "ready"));
        else if (k.onInit.equals("fail")) schedule(0, "onAdFailed", answer(k.code, param, "load failed"));
    }

    private void show(String kind, String method, int param) {
        record(method, param);
        Kind k = kinds.get(kind);
        schedule(0, "onAdShow", null);
        if (k.code.isEmpty()) return;
        if (!k.initialised.contains(param)) {
            schedule(0, "onAdFailed", answer(k.code, param, "not initialised"));
            return;
        }
        switch (k.onShow) {
            case "close":
                schedule(k.delayMillis, "onAdClose", answer(k.code, param, "closed"));
                break;
            case "complete":
                schedule(k.delayMillis, "onAdComplete", answer(k.code, param, "completed"));
                schedule(k.delayMillis, "onAdClose", answer(k.code, param, "closed"));
                break;
            case "fail":
                schedule(k.delayMillis, "onAdFailed", answer(k.code, param, "no fill"));
                break;
            default:
                break;
        }
    }

    private void schedule(int delayMillis, String handler, String arg) {
        pending.add(new Pending(now + delayMillis, seq++, handler, arg));
    }

    /** The callback record: {"type", "param", "msg"}. */
    private static String answer(String type, int param, String msg) {
        return "{\"type\":" + quote(type) + ",\"param\":" + quote(Integer.toString(param)) + ",\"msg\":" + quote(msg) + "}";
    }

    private void record(String method, Object... args) {
        StringBuilder b = new StringBuilder("[").append(quote(method));
        for (Object a : args) b.append(',').append(a instanceof String ? quote((String) a) : String.valueOf(a));
        calls.add(b.append(']').toString());
    }

    static String quote(String s) {
        StringBuilder b = new StringBuilder("\"");
        for (int i = 0; i < s.length(); ++i) {
            char c = s.charAt(i);
            switch (c) {
                case '"': b.append("\\\""); break;
                case '\\': b.append("\\\\"); break;
                case '\n': b.append("\\n"); break;
                case '\r': b.append("\\r"); break;
                case '\t': b.append("\\t"); break;
                default:
                    if (c < 0x20) b.append(String.format("\\u%04x", (int) c));
                    else b.append(c);
            }
        }
        return b.append('"').toString();
    }
}
