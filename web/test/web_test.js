// The browser tests of the web build, in headless Chromium (Debian's, driven by playwright-core)
// on a local server (web/serve.js): run by scripts/test-web.sh as
//   node --test web/test/web_test.js
// Environment: CREWGUN_WEB_DIR (the built page, default build/web), CREWGUN_SHOTS (where the
// screenshots go, default build/web-shots), CREWGUN_NATIVE (a native headless crewgun built from
// the same checkout: the level run is timed on it too, for the step's cost against the page's),
// CREWGUN_CHROMIUM (default /usr/bin/chromium).
// A phone: 390 x 844 CSS pixels at devicePixelRatio 3, touch. The level run uses 360 x 640 at
// 1.5 (540 x 960 pixels: software WebGL draws a quarter of a phone's pixels, four times as fast),
// and the native run the same screen, so the same script plays the same game.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { spawn, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');

const repo = path.resolve(__dirname, '..', '..');
const webDir = path.resolve(process.env.CREWGUN_WEB_DIR || path.join(repo, 'build', 'web'));
const shots = path.resolve(process.env.CREWGUN_SHOTS || path.join(repo, 'build', 'web-shots'));
const native = process.env.CREWGUN_NATIVE || '';
const levelScreen = [540, 960];  // the level run's drawable pixels
const budget = { transferBytes: 4 * 1024 * 1024, firstFrameMs: 1500 };

let server, base, browser;
let mainPage = null;  // the first test's page, on the main screen, for the drag

// ------------------------------------------------------------------ set-up

before(async () => {
  fs.mkdirSync(shots, { recursive: true });
  fs.mkdirSync(path.join(webDir, 'test'), { recursive: true });
  fs.writeFileSync(path.join(webDir, 'test', 'level_one.json'), JSON.stringify(levelOneScript()));
  server = spawn(process.execPath, [path.join(repo, 'web', 'serve.js'), '--dir', webDir, '--port', '0', '--quiet'],
                 { stdio: ['ignore', 'pipe', 'inherit'] });
  base = await new Promise((resolve, reject) => {
    let out = '';
    server.stdout.on('data', (d) => {
      out += d;
      const m = /at (http:\/\/\S+)/.exec(out);
      if (m) resolve(m[1].replace(/\/$/, ""));
    });
    server.on('exit', (code) => reject(new Error('serve.js exited ' + code)));
  });
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  // Each browser context has its own new, empty profile (its storage included).
  browser = await chromium.launch({ executablePath: process.env.CREWGUN_CHROMIUM || '/usr/bin/chromium', headless: true, args });
});

// A phone: CSS pixels x devicePixelRatio 3, touch, its own storage.
function phone(width, height, ratio) {
  return browser.newContext({ viewport: { width, height }, deviceScaleFactor: ratio || 3, hasTouch: true, isMobile: true });
}

after(async () => {
  if (browser) await browser.close();
  if (server) server.kill();
});

// The open-loop drag of the level-one line (tests/support/level_one_line.h, read from there) on
// a 540 x 960 screen: a tap at 6 s starts the run, then a held drag at 8 units a second,
// 1.3 / 60 units a pixel of the 1080-wide reference screen (the steering counts the fraction of
// the screen's width dragged).
function levelOneScript() {
  const [cx, cy] = [levelScreen[0] / 2, Math.round(levelScreen[1] * 0.625)];
  const header = fs.readFileSync(path.join(repo, 'tests', 'support', 'level_one_line.h'), 'utf8');
  const body = /level_one_line\[\]\s*=\s*\{([\s\S]*?)\};/.exec(header)[1];
  const line = [...body.matchAll(/\{\s*([-\d.]+)f?\s*,\s*([-\d.]+)f?\s*\}/g)].map((m) => [Number(m[1]), Number(m[2])]);
  const xAt = (z) => {
    for (let i = 1; i < line.length; ++i)
      if (z <= line[i][0]) return line[i - 1][1] + (line[i][1] - line[i - 1][1]) * (z - line[i - 1][0]) / (line[i][0] - line[i - 1][0]);
    return line[line.length - 1][1];
  };
  const steps = [{ at: 6.0, press: [cx, cy] }, { at: 6.05, release: true }, { at: 6.1, press: [cx, cy] }];
  for (let i = 0; i < 300; ++i) {
    const t = 6.2 + 0.1 * i;
    steps.push({ at: Number(t.toFixed(2)), move: [Math.round(cx + xAt(8.0 * (t - 6.0)) / (1.3 / 60 * 1080 / levelScreen[0])), cy] });
  }
  steps.push({ at: 37.0, release: true });
  return { steps };
}

// ------------------------------------------------------------------ helpers

async function open(page, query) {
  page.consoleLines = [];
  page.on('console', (m) => page.consoleLines.push(m.text()));
  page.on('pageerror', (e) => page.consoleLines.push('pageerror: ' + e.message));
  await page.goto(base + (query || ''));
}
const probe = (page, p) => page.evaluate((q) => crewgunPage.probe(q), p || '');
async function until(page, what, fn, arg, timeout) {
  try {
    await page.waitForFunction(fn, arg, { timeout: timeout || 60000, polling: 100 });
  } catch (e) {
    const tail = (page.consoleLines || []).slice(-15).join('\n  ');
    throw new Error(`waited for ${what}: ${e.message.split('\n')[0]}\n  state ${JSON.stringify(await probe(page))}\n  ${tail}`);
  }
}
function textOf(dump) {
  for (const c of (dump && dump.components) || []) if (c.fields && typeof c.fields.text === 'string') return c.fields.text;
  return null;
}
async function shot(page, name) {
  const file = path.join(shots, name);
  await page.screenshot({ path: file });
  return file;
}
// Mean colour of a box of the page's screenshot (fractions of the viewport), read in the page.
async function colourAt(page, file, box) {
  const data = 'data:image/png;base64,' + fs.readFileSync(file).toString('base64');
  return page.evaluate(async ({ data, box }) => {
    const img = new Image();
    img.src = data;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const x = Math.round(box[0] * img.width), y = Math.round(box[1] * img.height);
    const w = Math.max(1, Math.round(box[2] * img.width)), h = Math.max(1, Math.round(box[3] * img.height));
    const px = g.getImageData(x, y, w, h).data;
    const sum = [0, 0, 0];
    for (let i = 0; i < px.length; i += 4) for (let k = 0; k < 3; ++k) sum[k] += px[i + k];
    return sum.map((v) => Math.round(v / (px.length / 4)));
  }, { data, box });
}
// A real touch through Chromium's input pipeline (CSS pixels).
async function touch(cdp, type, x, y) {
  await cdp.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1 }] });
}
async function frames(page, n) {
  const from = (await probe(page)).frame;
  await until(page, n + ' frames', (f) => crewgunPage.probe('').frame >= f, from + n);
}
function cssOf(state, px) { return [px[0] * state.window[0] / state.drawable[0], px[1] * state.window[1] / state.drawable[1]]; }

// ------------------------------------------------------------------ tests

test('the loader, then the main screen with its level badge and offer cards, within the budget', async () => {
  const page = await (await phone(390, 844)).newPage();
  await open(page, '/');
  await until(page, 'the first frame', () => crewgunPage.firstFrameAt !== null || crewgunPage.fault);
  assert.equal(await page.evaluate(() => crewgunPage.fault), null);
  const loader = await probe(page);
  assert.equal(loader.scene, 'loader');
  assert.deepEqual(loader.drawable, [390 * 3, 844 * 3], 'the canvas is CSS size x devicePixelRatio');
  await shot(page, 'loader.png');

  await until(page, 'the main screen', () => {
    const s = crewgunPage.probe('');
    return s.scene === 'levels' && crewgunPage.probe('Canvas/ingame').active_in_hierarchy;
  }, null, 120000);
  const atMain = await page.evaluate(() => performance.now());
  await frames(page, 30);
  const file = await shot(page, 'main.png');
  assert.equal(textOf(await probe(page, 'Canvas/level_parent/level_nbr_txt')), '关卡1');
  // The badge (purple) at the top, the three cards (blue, red, green) at the bottom.
  const badge = await colourAt(page, file, [0.45, 0.03, 0.1, 0.02]);
  assert.ok(badge[2] > badge[1] + 60 && badge[0] > badge[1] + 20, 'the level badge is purple: ' + badge);
  const cards = [await colourAt(page, file, [0.07, 0.905, 0.03, 0.01]), await colourAt(page, file, [0.375, 0.905, 0.03, 0.01]),
                 await colourAt(page, file, [0.69, 0.905, 0.03, 0.01])];
  assert.ok(cards[0][2] > cards[0][0] + 40, 'the first card is blue: ' + cards[0]);
  assert.ok(cards[1][0] > cards[1][1] + 40, 'the second card is red: ' + cards[1]);
  assert.ok(cards[2][1] > cards[2][0] + 40, 'the third card is green: ' + cards[2]);

  const timing = await page.evaluate(() => {
    const entries = [performance.getEntriesByType('navigation')[0], ...performance.getEntriesByType('resource')];
    return { transfer: entries.reduce((n, e) => n + (e.transferSize || e.encodedBodySize || 0), 0),
             files: entries.map((e) => [e.name.replace(location.origin, ''), e.transferSize]),
             firstFrame: crewgunPage.firstFrameAt };
  });
  const mainAt = atMain;
  console.log(`budget: transfer ${(timing.transfer / 1048576).toFixed(2)} MB gzipped (<= 4 MB): ` +
              timing.files.map(([n, s]) => `${n} ${(s / 1024).toFixed(0)} KB`).join(', '));
  console.log(`budget: first frame ${timing.firstFrame.toFixed(0)} ms after navigation (<= 1500 ms); ` +
              `main screen ${mainAt.toFixed(0)} ms (the loader's rule: 5 s of its own time, then the game scene read)`);
  assert.ok(timing.transfer <= budget.transferBytes, 'transfer ' + timing.transfer);
  assert.ok(timing.firstFrame <= budget.firstFrameMs, 'first frame ' + timing.firstFrame);
  mainPage = page;
});

test('a touch drag starts the run and steers the gun the way the finger goes', async () => {
  const page = mainPage;
  assert.ok(page, 'the main screen is up');
  const cdp = await page.context().newCDPSession(page);
  const x0 = (await probe(page, 'Player')).world_position[0];
  await touch(cdp, 'touchStart', 195, 600);
  await frames(page, 3);
  await touch(cdp, 'touchEnd');
  await frames(page, 3);
  const run = await probe(page, 'Player');
  const controller = run.components.find((c) => c.type === 'PlayerController');
  assert.equal(controller.fields.game_run, true, 'the tap started the run');
  assert.equal(await page.evaluate(() => crewgunPage.shown('Canvas/ingame')), false, 'the main screen gave way to the run');

  // Finger down, then to the right in steps: the gun follows to the right of the screen.
  await touch(cdp, 'touchStart', 195, 600);
  await frames(page, 2);
  for (let x = 195; x <= 255; x += 6) {
    await touch(cdp, 'touchMove', x, 600);
    await frames(page, 1);
  }
  await frames(page, 3);
  const right = (await probe(page, 'Player')).world_position[0];
  await shot(page, 'steer-right.png');
  for (let x = 255; x >= 135; x -= 6) {
    await touch(cdp, 'touchMove', x, 600);
    await frames(page, 1);
  }
  await frames(page, 3);
  const left = (await probe(page, 'Player')).world_position[0];
  await touch(cdp, 'touchEnd');
  await shot(page, 'steer-left.png');
  console.log(`steering: x ${x0.toFixed(2)} -> ${right.toFixed(2)} (finger right) -> ${left.toFixed(2)} (finger left)`);
  // The camera looks down the track from behind it: the world's +x is the screen's right.
  assert.ok(right > x0 + 0.2, `a drag to the right moves the gun right (x ${x0} -> ${right})`);
  assert.ok(left < right - 0.4, `a drag to the left moves it back left (x ${right} -> ${left})`);

  // The page hidden (another tab, the home button): the frames stop; shown again, they go on.
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { value: h, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await setHidden(true);
  const paused = await probe(page);
  await page.waitForTimeout(1000);
  const still = await probe(page);
  assert.equal(still.paused, true);
  assert.ok(still.frame - paused.frame <= 1, `no frames while hidden (${paused.frame} -> ${still.frame})`);
  await setHidden(false);
  await frames(page, 5);
  assert.equal((await probe(page)).paused, false);

  // A resize (the phone turned, the address bar gone): the canvas follows at once.
  await page.setViewportSize({ width: 412, height: 915 });
  await until(page, 'the new size', () => crewgunPage.probe('').drawable[1] === 915 * 3);
  assert.deepEqual((await probe(page)).drawable, [412 * 3, 915 * 3]);
  await page.context().close();
});

test('level 1 won by the scripted line, its spin paid once by a rewarded video, and level 2 after a reload', async () => {
  const page = await (await phone(360, 640, 1.5)).newPage();
  await open(page, '/?fixed-frames=1&channel=FENDRA&script=test/level_one.json');
  await until(page, 'the win panel', () => crewgunPage.shown('Canvas/winpanel') || crewgunPage.fault, null, 1500000);
  assert.equal(await page.evaluate(() => crewgunPage.fault), null);
  const won = await probe(page);
  assert.ok(await page.evaluate(() => crewgunPage.log.some((l) => l.includes('show_win'))), 'the win panel was shown for a win');
  assert.ok(!(await page.evaluate(() => crewgunPage.log.some((l) => l.includes('show_lose')))));
  await frames(page, 20);
  await shot(page, 'level1-won.png');
  console.log('step: ' + won.step_timing + ` (${won.frame} frames to the win panel, ${won.time.toFixed(1)} s of game time)`);
  if (native) {
    const r = spawnSync(native, ['--headless', '--seconds', won.time.toFixed(2), '--content-pack', path.join(webDir, '..', 'web-release', 'content.pack'),
                                 '--script', path.join(webDir, 'test', 'level_one.json'), '--channel', 'FENDRA', '--timing', '--trace', os.devNull,
                                 '--screen', levelScreen.join('x')],
                        { encoding: 'utf8', maxBuffer: 256 << 20, env: { ...process.env, CREWGUN_PREFS: path.join(os.tmpdir(), `crewgun-native-${process.pid}.db`) } });
    const line = (r.stderr || '').split('\n').find((l) => l.startsWith('headless: the step took'));
    console.log('step: ' + (line || 'native run gave no timing: ' + r.status + ' ' + r.stderr));
  }

  // The spin: its claim button by a real touch; the test ad side plays its video; paid once.
  const coinsBefore = textOf(await probe(page, 'Canvas/money_parent/txt_mmoney'));
  const claim = await probe(page, 'Canvas/winpanel/frame/panel_1/claim');
  assert.ok(claim.screen_centre, 'the claim button is on the screen');
  const [cx, cy] = cssOf(won, claim.screen_centre);
  const cdp = await page.context().newCDPSession(page);
  await touch(cdp, 'touchStart', cx, cy);
  await frames(page, 2);
  await touch(cdp, 'touchEnd');
  await until(page, 'the test video', () => !!document.querySelector('#ads .ad-full'), null, 10000);
  await shot(page, 'rewarded-video.png');
  await until(page, 'the second win panel', () => crewgunPage.shown('Canvas/winpanel/frame/panel_2'), null, 30000);
  await frames(page, 120);
  const calls = await page.evaluate(() => crewgunTestAds.calls.filter((c) => c[0] === 'showRewardVideo').length);
  assert.equal(calls, 1, 'one rewarded video');
  const coinsAfter = textOf(await probe(page, 'Canvas/money_parent/txt_mmoney'));
  console.log(`spin: coins ${coinsBefore.trim()} -> ${coinsAfter.trim()}`);
  assert.ok(Number(coinsAfter) > Number(coinsBefore), 'the spin paid');
  await frames(page, 120);
  assert.equal(textOf(await probe(page, 'Canvas/money_parent/txt_mmoney')), coinsAfter, 'and paid once');
  await shot(page, 'spin-paid.png');

  // Progress kept: the store reaches IndexedDB, and a reload opens on level 2 with the coins.
  await until(page, 'the store flushed', () => !crewgunPage.flushing());
  await open(page, '/?fixed-frames=1&channel=FENDRA');
  await until(page, 'the main screen after the reload', () =>
    crewgunPage.probe('').scene === 'levels' && crewgunPage.shown('Canvas/ingame'), null, 120000);
  await frames(page, 30);
  assert.equal(textOf(await probe(page, 'Canvas/level_parent/level_nbr_txt')), '关卡2');
  assert.equal(textOf(await probe(page, 'Canvas/money_parent/txt_mmoney')), coinsAfter);
  await shot(page, 'reload-level2.png');
  await page.context().close();
});

test('a store the browser will not keep is said on screen, and the game plays on', async () => {
  const page = await (await phone(390, 844)).newPage();
  await page.addInitScript(() => { Object.defineProperty(window, 'indexedDB', { value: undefined }); });
  await open(page, '/?fixed-frames=1');
  await until(page, 'the first frame', () => crewgunPage.firstFrameAt !== null);
  assert.equal(await page.evaluate(() => document.getElementById('notice').hidden), false, 'the notice shows');
  assert.match(await page.evaluate(() => document.getElementById('notice').textContent), /^进度无法保存/);
  await shot(page, 'store-lost.png');
  await until(page, 'the main screen', () => crewgunPage.probe('').scene === 'levels' && crewgunPage.shown('Canvas/ingame'), null, 300000);
  assert.equal((await probe(page)).store_kept, false, 'the game plays on a store in memory');
  await page.context().close();
});

test('the single-file playable: level 1 from one file with no network request, ending on the install card', async () => {
  const file = path.join(webDir, 'playable.html');
  assert.ok(fs.statSync(file).size <= 5 * 1024 * 1024, 'within 5 MB');
  const context = await phone(390, 844);
  const requests = [];
  context.on('request', (r) => { if (!r.url().startsWith('data:') && !r.url().startsWith('blob:') && r.url() !== 'file://' + file) requests.push(r.url()); });
  const page = await context.newPage();
  // The ad container's open call, as an ad network's MRAID container gives it.
  await page.addInitScript(() => { window.mraid = { opened: [], open: (url) => window.mraid.opened.push(url) }; });
  page.consoleLines = [];
  page.on('console', (m) => page.consoleLines.push(m.text()));
  await page.goto('file://' + file);
  await until(page, 'the main screen', () => window.Module && Module.calledRun && crewgunPage.probe('').scene === 'levels' &&
    crewgunPage.shown('Canvas/ingame'), null, 120000);
  // A run held straight down the middle with a crew of one is lost at the first hazard.
  const cdp = await context.newCDPSession(page);
  await touch(cdp, 'touchStart', 195, 600);
  await frames(page, 3);
  await touch(cdp, 'touchEnd');
  await frames(page, 3);
  await touch(cdp, 'touchStart', 195, 600);
  await until(page, 'the end card', () => !document.getElementById('endcard').hidden, null, 180000);
  await touch(cdp, 'touchEnd');
  await shot(page, 'playable-end.png');
  await page.click('#install');
  const opened = await page.evaluate(() => window.mraid.opened);
  const store = await page.evaluate(() => document.querySelector('meta[name="crewgun-store-url"]').content);
  assert.deepEqual(opened, [store], 'the install button opens the store through the container');
  assert.deepEqual(requests, [], 'no network request');
  await context.close();
});
