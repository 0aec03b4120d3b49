#!/usr/bin/env node
// The page's transfer budget: every file the page loads (index.html, page.css, the page's
// scripts, crewgun.js, crewgun.wasm, crewgun.data), gzipped as web/serve.js serves them, against
// 4 MB. Prints one line per file and a total line; exit status 1 when the total is over.
//   node web/budget.js [DIR]    (default build/web)
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const dir = path.resolve(process.argv[2] || path.join(__dirname, '..', 'build', 'web'));
if (process.argv[2] === '--help') { console.log('usage: node web/budget.js [DIR]'); process.exit(0); }
const files = ['index.html', 'page.css', 'ad_wire.js', 'test_ads.js', 'crewgun_page.js', 'crewgun.js', 'crewgun.wasm', 'crewgun.data'];
const limit = 4 * 1024 * 1024;
let total = 0;
for (const f of files) {
  const file = path.join(dir, f);
  if (!fs.existsSync(file)) { console.error(`budget.js: no ${file}`); process.exit(2); }
  const raw = fs.statSync(file).size;
  const gz = zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;
  total += gz;
  console.log(`budget: ${f.padEnd(16)} ${(raw / 1024).toFixed(0).padStart(6)} KB, ${(gz / 1024).toFixed(0).padStart(6)} KB gzipped`);
}
const over = total > limit;
console.log(`budget: transfer ${(total / 1048576).toFixed(2)} MB gzipped of 4.00 MB${over ? ' — OVER by ' + ((total - limit) / 1048576).toFixed(2) + ' MB' : ''}`);
process.exit(over ? 1 : 0);
