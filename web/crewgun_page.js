// The page's side of the game: the module's set-up (the canvas, the page's arguments, the
// download's progress), what the game tells the page (crewgunPage.event: its first frame, a
// store that cannot be kept, a fault), and what the browser tests read (crewgunPage.probe, the
// log, the moments of the first frame and the main screen).
// The page's arguments are its URL's query: ?seed=7&channel=NAME&language=Chinese&scene=NAME
// (and fixed-frames=1: every frame 1/60 s of game time, for reproducible tests).
var crewgunPage = (function () {
  var page = {
    log: [],
    events: [],
    firstFrameAt: null,   // ms after navigation
    storeLost: null,      // why the store cannot be kept, when it cannot
    fault: null,
    storeNotice: true,    // say on screen when the store cannot be kept (the playable keeps nothing)
    beforeFrame: null,    // set by the tests' input drivers: runs before each frame's events
    event: function (what, detail) {
      var at = performance.now();
      page.events.push({ what: what, detail: detail, at: at });
      if (what === 'first-frame') {
        page.firstFrameAt = at;
        var f = document.getElementById('fetching');
        if (f) f.remove();
      } else if (what === 'store-lost') {
        page.storeLost = detail || 'no storage';
        // The game plays on; the player knows a reload starts over.
        if (page.storeNotice) notice('进度无法保存:浏览器不允许本页存储数据,本次游戏的进度在关闭页面后会丢失。', 8000);
      } else if (what === 'fault') {
        page.fault = detail;
        notice('游戏无法继续 · ' + detail);
      }
    },
    // The game's state (no path), or one object's dump and world position ("Player").
    probe: function (path) {
      if (!Module.calledRun) return { started: false };
      return JSON.parse(Module.ccall('crewgun_probe', 'string', ['string'], [path || '']));
    },
    // The object at `path` is active in the scene (shown, for a UI object).
    shown: function (path) { var o = page.probe(path); return !!(o && o.active_in_hierarchy); },
    // The store's copy to IndexedDB is still running (a reload before it ends loses the last commit).
    flushing: function () { return Module.calledRun && Module.ccall('crewgun_store_flushing', 'number', [], []) !== 0; }
  };

  // A line over the game; one that `ms` is given for goes away after that long.
  function notice(text, ms) {
    var n = document.getElementById('notice');
    n.textContent = text;
    n.hidden = false;
    clearTimeout(notice.timer);
    if (ms) notice.timer = setTimeout(function () { n.hidden = true; }, ms);
  }

  function pageArguments() {
    var args = [];
    var q = new URLSearchParams(location.search);
    ['seed', 'channel', 'language', 'scene'].forEach(function (name) {
      if (q.has(name)) args.push('--' + name, q.get(name));
    });
    if (q.get('fixed-frames') === '1') args.push('--fixed-frames');
    if (q.has('script')) args.push('--script', '/script.json');
    return args;
  }

  // ?script=URL: the script is fetched into the virtual files before the game starts.
  function fetchScript() {
    var url = new URLSearchParams(location.search).get('script');
    if (!url) return;
    addRunDependency('script');
    fetch(url).then(function (r) {
      if (!r.ok) throw new Error(url + ': ' + r.status);
      return r.text();
    }).then(function (text) {
      FS.writeFile('/script.json', text);
      removeRunDependency('script');
    }).catch(function (e) { page.event('fault', 'script: ' + e.message); });
  }

  function keep(line) {
    page.log.push(line);
    if (page.log.length > 2000) page.log.splice(0, 500);
  }

  window.Module = {
    canvas: document.getElementById('canvas'),
    arguments: pageArguments(),
    preRun: [fetchScript],
    print: function (text) { keep(text); console.log(text); },
    printErr: function (text) { keep(text); console.warn(text); },
    setStatus: function (text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      var bar = document.getElementById('fetching-bar');
      if (m && bar) bar.style.width = (100 * Number(m[1]) / Number(m[2])).toFixed(1) + '%';
    },
    onAbort: function (what) { page.event('fault', String(what)); }
  };
  window.addEventListener('error', function (e) { keep('page error: ' + e.message); });
  return page;
})();
