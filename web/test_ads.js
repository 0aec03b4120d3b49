// The test ad side: the page's stand-in for an ad network, answering the ad wire (ad_wire.js) as
// the desktop test activity does (java/src/com/crewgun/test/TestActivity.java), and drawing
// each ad as an HTML overlay over the game.
// Per kind of ad: what an initialisation answers ("ready", "fail" or "none"), what a show answers
// ("close", "complete", "fail" or "none"; every show first sends onAdShow), and the delay of the
// show's answer. Defaults: rewarded videos are ready after their initialisation and complete
// 1 s after a show; interstitials close 1 s after a show; banners, icons and the rest only
// report onAdShow. Showing an ad that was never initialised fails. The type codes: interstitial
// and full video "30", rewarded video "40", native banner "60", native interstitial "61",
// native and waterfall patch "80", waterfall interstitial "120", waterfall rewarded video "140";
// banners, waterfall banners, icons and special ads send none.
// Answers go out on the page's timers (the browser's clock), after the call has returned.
// Tests read crewgunTestAds.calls ([method, args...] each) and change a kind with configure().
var crewgunTestAds = (function () {
  function Kind(code, onInit, onShow) {
    return { code: code, onInit: onInit || 'none', onShow: onShow || 'none', delayMillis: 1000, initialised: {} };
  }
  var kinds = {
    banner: Kind(''), interstitial: Kind('30', 'none', 'close'), rewardVideo: Kind('40', 'ready', 'complete'),
    nativeBanner: Kind('60'), nativeInterstitial: Kind('61', 'none', 'close'), nativePatch: Kind('80'),
    specAd: Kind(''), fullVideo: Kind('30', 'none', 'close'), fallsBanner: Kind(''),
    fallsInterstitial: Kind('120', 'none', 'close'), fallsFloatIcon: Kind(''),
    fallsReward: Kind('140', 'ready', 'complete'), fallsPatch: Kind('80')
  };
  var calls = [];
  var banners = {};  // kind -> its element while shown

  function layer() { return document.getElementById('ads'); }
  function answer(type, param, msg) { return JSON.stringify({ type: type, param: String(param), msg: msg }); }
  function later(ms, handler, record) { setTimeout(function () { crewgunWire.send(handler, record); }, ms); }
  function record(method, args) { calls.push([method].concat(Array.prototype.slice.call(args))); }

  // A full-screen ad: its title and a countdown to its answer.
  function fullScreen(title, kind, ms) {
    var el = document.createElement('div');
    el.className = 'ad-full';
    el.dataset.kind = kind;
    el.innerHTML = '<div>' + title + '</div><div class="ad-count"></div><div class="ad-kind">test ad · ' + kind + '</div>';
    var count = el.querySelector('.ad-count');
    var end = performance.now() + ms;
    layer().appendChild(el);
    (function tick() {
      if (!el.isConnected) return;
      count.textContent = Math.max(0, Math.ceil((end - performance.now()) / 1000));
      requestAnimationFrame(tick);
    })();
    setTimeout(function () { el.remove(); }, ms);
  }

  function showBannerOf(kind, title) {
    if (banners[kind]) return;
    var el = document.createElement('div');
    el.className = 'ad-banner';
    el.dataset.kind = kind;
    el.textContent = title;
    layer().appendChild(el);
    banners[kind] = el;
  }
  function closeBannerOf(kind) {
    if (banners[kind]) banners[kind].remove();
    delete banners[kind];
  }

  function init(kind, method, args) {
    record(method, args);
    var k = kinds[kind];
    var param = args[2];
    k.initialised[param] = true;
    if (!k.code) return;
    if (k.onInit === 'ready') later(0, 'onAdReady', answer(k.code, param, 'ready'));
    else if (k.onInit === 'fail') later(0, 'onAdFailed', answer(k.code, param, 'load failed'));
  }

  function show(kind, method, args) {
    record(method, args);
    var k = kinds[kind];
    var param = args[0];
    later(0, 'onAdShow', null);
    if (kind === 'banner' || kind === 'fallsBanner' || kind === 'nativeBanner') showBannerOf(kind, '测试广告 · test banner');
    if (!k.code) return;
    if (!k.initialised[param]) {
      later(0, 'onAdFailed', answer(k.code, param, 'not initialised'));
      return;
    }
    switch (k.onShow) {
      case 'close':
        fullScreen('测试插屏广告 · test interstitial', kind, k.delayMillis);
        later(k.delayMillis, 'onAdClose', answer(k.code, param, 'closed'));
        break;
      case 'complete':
        fullScreen('测试激励视频 · test rewarded video', kind, k.delayMillis);
        later(k.delayMillis, 'onAdComplete', answer(k.code, param, 'completed'));
        later(k.delayMillis, 'onAdClose', answer(k.code, param, 'closed'));
        break;
      case 'fail':
        later(k.delayMillis, 'onAdFailed', answer(k.code, param, 'no fill'));
        break;
      default:
        break;
    }
  }

  function closer(kind, method) {
    return function () { record(method, arguments); closeBannerOf(kind); };
  }

  var side = {
    initBanner: function () { init('banner', 'initBanner', arguments); },
    showBanner: function () { show('banner', 'showBanner', arguments); },
    closeBanner: closer('banner', 'closeBanner'),
    initInterstitialAd: function () { init('interstitial', 'initInterstitialAd', arguments); },
    showInterstitialAd: function () { show('interstitial', 'showInterstitialAd', arguments); },
    initRewardVideo: function () { init('rewardVideo', 'initRewardVideo', arguments); },
    showRewardVideo: function () { show('rewardVideo', 'showRewardVideo', arguments); },
    initNativeBanner: function () { init('nativeBanner', 'initNativeBanner', arguments); },
    showNativeBanner: function () { show('nativeBanner', 'showNativeBanner', arguments); },
    closeNativeBanner: closer('nativeBanner', 'closeNativeBanner'),
    initNativeInterstitialAd: function () { init('nativeInterstitial', 'initNativeInterstitialAd', arguments); },
    showNativeInterstitialAd: function () { show('nativeInterstitial', 'showNativeInterstitialAd', arguments); },
    closeNativeInterstitialAd: closer('nativeInterstitial', 'closeNativeInterstitialAd'),
    initNativePatch: function () { init('nativePatch', 'initNativePatch', arguments); },
    showNativePatch: function () { show('nativePatch', 'showNativePatch', arguments); },
    closeNativePatch: closer('nativePatch', 'closeNativePatch'),
    initSpecAd: function () { init('specAd', 'initSpecAd', arguments); },
    showSpecAd: function () { show('specAd', 'showSpecAd', arguments); },
    initFullVideo: function () { init('fullVideo', 'initFullVideo', arguments); },
    showFullVideo: function () { show('fullVideo', 'showFullVideo', arguments); },
    initWaterFallBannerAd: function () { init('fallsBanner', 'initWaterFallBannerAd', arguments); },
    initWaterFallInterstitialAd: function () { init('fallsInterstitial', 'initWaterFallInterstitialAd', arguments); },
    initWaterFallFloatIconAd: function () { init('fallsFloatIcon', 'initWaterFallFloatIconAd', arguments); },
    initWaterFallRewardAd: function () { init('fallsReward', 'initWaterFallRewardAd', arguments); },
    initWaterFallPatchAd: function () { init('fallsPatch', 'initWaterFallPatchAd', arguments); },
    showWaterFallBannerAd: function () { show('fallsBanner', 'showWaterFallBannerAd', arguments); },
    closeWaterFallBannerAd: closer('fallsBanner', 'closeWaterFallBannerAd'),
    showWaterFallInterstitialAd: function () { show('fallsInterstitial', 'showWaterFallInterstitialAd', arguments); },
    showWaterFallRewardAd: function () { show('fallsReward', 'showWaterFallRewardAd', arguments); },
    showWaterFallFloatIconAd: function () { show('fallsFloatIcon', 'showWaterFallFloatIconAd', arguments); },
    closeWaterFallFloatIconAd: closer('fallsFloatIcon', 'closeWaterFallFloatIconAd'),
    showWaterFallPatchAd: function () { show('fallsPatch', 'showWaterFallPatchAd', arguments); },
    closeWaterFallPatchAd: closer('fallsPatch', 'closeWaterFallPatchAd'),
    onQuitGame: function () { record('onQuitGame', arguments); },
    jump: function () { record('jump', arguments); },
    getWaterFallSetting: function (selector, type) {
      record('getWaterFallSetting', arguments);
      return (selector === 0 ? 'adid-' : 'openid-') + type;
    }
  };

  return {
    side: side,
    calls: calls,
    // How a kind answers, as the test activity's configure().
    configure: function (kind, onInit, onShow, delayMillis) {
      var k = kinds[kind];
      if (!k) throw new Error('no ad kind ' + kind);
      if (['ready', 'fail', 'none'].indexOf(onInit) < 0) throw new Error('onInit: ' + onInit);
      if (['close', 'complete', 'fail', 'none'].indexOf(onShow) < 0) throw new Error('onShow: ' + onShow);
      k.onInit = onInit;
      k.onShow = onShow;
      k.delayMillis = Math.max(0, delayMillis | 0);
    }
  };
})();
crewgunWire.install(crewgunTestAds.side);
