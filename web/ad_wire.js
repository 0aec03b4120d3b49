// The ad wire in the page: the engine calls the current activity's methods here
// (engine/java/page_java.h), as it calls the Java activity on a phone. An ad side answers them:
// the test ad side (test_ads.js) by default; a real ad network's web SDK plugs in by installing
// its own side with crewgunWire.install(side) before the game starts (docs/web.md). A side is
// an object with the wire's methods (java/src/com/crewgun/engine/AdWire.java) that answers
// through crewgunWire.send(handler, record) from any callback, never from inside a call.
var crewgunWire = (function () {
  var side = null;
  var wire = {
    // The engine object every answer goes to.
    engineObject: 'SDKManager',
    install: function (s) { side = s; },
    side: function () { return side; },
    // The engine asks whether the activity has a method (a missing one is logged there).
    has: function (method) { return !!side && typeof side[method] === 'function'; },
    call: function (method, args) { return side[method].apply(side, args); },
    // An answer to the engine: handler "onAdReady", "onAdClose", ... and its record (a JSON text,
    // or null for none), queued for the engine's next frame.
    send: function (handler, record) {
      if (typeof Module === 'undefined' || !Module.calledRun) return false;
      var text = record === null || record === undefined ? null : String(record);
      Module.ccall('crewgun_java_message', null, ['string', 'string', 'string', 'number'],
                   [wire.engineObject, handler, text === null ? '' : text, text === null ? 0 : 1]);
      return true;
    }
  };
  return wire;
})();
