#!/usr/bin/env node
// Makes the single-file playable of level 1 from a built page: one HTML file with the page's
// style and scripts inlined and the module's script, wasm and content pack gzipped and
// base64-encoded inside (web/playable.html is its template), so it plays with no network request,
// the format ad networks accept for playable ads. It ends on a card whose install button calls
// the ad container's open call (mraid.open) when there is one, else opens --store-url.
//   node web/playable.js [--dir DIR] [--out FILE] [--store-url URL]
// DIR defaults to build/web, FILE to DIR/playable.html; the file must stay within 5 MB (exit
// status 1 otherwise). Prints the file's size.
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const usage = 'usage: node web/playable.js [--dir DIR] [--out FILE] [--store-url URL]';
const opts = { dir: path.join(__dirname, '..', 'build', 'web'), out: '', 'store-url': 'https://play.google.com/store/apps/details?id=com.crewgun.app' };
const argv = process.argv.slice(2);
for (let i = 0; i < argv.length; ++i) {
  const a = argv[i];
  if (a === '--help' || a === '-h') { console.log(usage); process.exit(0); }
  if (!['--dir', '--out', '--store-url'].includes(a)) { console.error(`playable.js: unknown argument "${a}"\n${usage}`); process.exit(2); }
  const v = argv[++i];
  if (v === undefined || v.startsWith('--')) { console.error(`playable.js: ${a} needs a value\n${usage}`); process.exit(2); }
  opts[a.slice(2)] = v;
}
if (!/^https?:\/\/[^\s"'<>]+$/.test(opts['store-url'])) { console.error('playable.js: --store-url must be an http(s) address'); process.exit(2); }
const dir = path.resolve(opts.dir);
const out = path.resolve(opts.out || path.join(dir, 'playable.html'));
const read = (f) => {
  const file = path.join(dir, f);
  if (!fs.existsSync(file)) { console.error(`playable.js: no ${file} (build the page first: bash scripts/web.sh --build-only)`); process.exit(2); }
  return fs.readFileSync(file);
};
// Inline scripts must not close their <script> element.
const inline = (text) => text.toString('utf8').replace(/<\/(script)/gi, '<\\/$1');
const packed = (buf) => zlib.gzipSync(buf, { level: 9 }).toString('base64');

const limit = 5 * 1024 * 1024;
const parts = {
  '/*STORE_URL*/': opts['store-url'].replace(/&/g, '&amp;'),
  '/*PAGE_CSS*/': read('page.css').toString('utf8'),
  '/*AD_WIRE_JS*/': inline(read('ad_wire.js')),
  '/*PAGE_JS*/': inline(read('crewgun_page.js')),
  '/*JS_GZ*/': packed(read('crewgun.js')),
  '/*WASM_GZ*/': packed(read('crewgun.wasm')),
  '/*DATA_GZ*/': packed(read('crewgun.data'))
};
let html = fs.readFileSync(path.join(__dirname, 'playable.html'), 'utf8');
// The page's stage (canvas, notice, ad layer) as index.html has it, the template's card inside.
const stage = /<div id="stage">[\s\S]*?\n<\/div>/.exec(read('index.html').toString('utf8'));
const card = /<!--STAGE:[^>]*-->\n([\s\S]*?)<!--\/STAGE-->/.exec(html);
if (!stage || !card) { console.error('playable.js: no stage in index.html or in the template'); process.exit(1); }
html = html.replace(card[0], () => stage[0].replace(/\n<\/div>$/, '\n' + card[1] + '</div>'));
for (const [mark, text] of Object.entries(parts)) {
  if (!html.includes(mark)) { console.error(`playable.js: the template lacks ${mark}`); process.exit(1); }
  html = html.split(mark).join(text);
}
fs.writeFileSync(out, html);
const size = Buffer.byteLength(html);
console.log(`playable: ${out} ${(size / 1048576).toFixed(2)} MB of 5.00 MB`);
process.exit(size > limit ? 1 : 0);
