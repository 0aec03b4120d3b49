#!/usr/bin/env node
// A static server for the browser build: serves a folder (default build/web) with gzip, as a web
// host would, and the types a browser needs (application/wasm for streaming compilation).
//   node web/serve.js [--dir DIR] [--host ADDRESS] [--port N] [--quiet]
// --host defaults to 127.0.0.1; give the machine's address on the local network (or 0.0.0.0)
// to play from a phone on the same network. Port 0 picks a free one. Prints one line,
// "serving DIR at http://HOST:PORT/", once it listens; GET and HEAD only; nothing outside DIR
// is served. Files are compressed once and kept while unchanged.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const usage = 'usage: node web/serve.js [--dir DIR] [--host ADDRESS] [--port N] [--quiet]';
const opts = { dir: path.join(__dirname, '..', 'build', 'web'), host: '127.0.0.1', port: 8080, quiet: false };
const argv = process.argv.slice(2);
for (let i = 0; i < argv.length; ++i) {
  const a = argv[i];
  if (a === '--help' || a === '-h') { console.log(usage); process.exit(0); }
  if (a === '--quiet') { opts.quiet = true; continue; }
  if (!['--dir', '--host', '--port'].includes(a)) { console.error(`serve.js: unknown argument "${a}"\n${usage}`); process.exit(2); }
  const v = argv[++i];
  if (v === undefined || v.startsWith('--')) { console.error(`serve.js: ${a} needs a value\n${usage}`); process.exit(2); }
  if (a === '--port') {
    if (!/^\d+$/.test(v) || Number(v) > 65535) { console.error(`serve.js: --port: expected 0 to 65535, got "${v}"`); process.exit(2); }
    opts.port = Number(v);
  } else opts[a.slice(2)] = v;
}
const root = path.resolve(opts.dir);
if (!fs.existsSync(path.join(root, 'index.html'))) {
  console.error(`serve.js: no index.html in ${root} (build it with bash scripts/web.sh)`);
  process.exit(2);
}

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.json': 'application/json', '.wasm': 'application/wasm', '.data': 'application/octet-stream',
  '.png': 'image/png', '.svg': 'image/svg+xml', '.ico': 'image/x-icon'
};
const packed = new Map();  // file -> {mtime, size, gz}

function gzipped(file, stat) {
  const hit = packed.get(file);
  if (hit && hit.mtime === stat.mtimeMs && hit.size === stat.size) return hit.gz;
  const gz = zlib.gzipSync(fs.readFileSync(file), { level: 9 });
  packed.set(file, { mtime: stat.mtimeMs, size: stat.size, gz });
  return gz;
}

const server = http.createServer((req, res) => {
  if (req.method !== 'GET' && req.method !== 'HEAD') { res.writeHead(405, { Allow: 'GET, HEAD' }); res.end(); return; }
  let rel;
  try { rel = decodeURIComponent(new URL(req.url, 'http://x').pathname); } catch (e) { res.writeHead(400); res.end(); return; }
  if (rel.endsWith('/')) rel += 'index.html';
  const file = path.resolve(root, '.' + rel);
  if (file !== root && !file.startsWith(root + path.sep)) { res.writeHead(403); res.end(); return; }
  fs.stat(file, (err, stat) => {
    if (err || !stat.isFile()) { res.writeHead(404, { 'Content-Type': 'text/plain' }); res.end('not found\n'); return; }
    const headers = { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache' };
    let body;
    if (/\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
      body = gzipped(file, stat);
      headers['Content-Encoding'] = 'gzip';
      headers['Vary'] = 'Accept-Encoding';
    } else body = fs.readFileSync(file);
    headers['Content-Length'] = body.length;
    res.writeHead(200, headers);
    res.end(req.method === 'HEAD' ? undefined : body);
    if (!opts.quiet) console.log(`${req.method} ${rel} ${body.length}`);
  });
});
server.on('error', (e) => { console.error(`serve.js: ${e.message}`); process.exit(1); });
server.listen(opts.port, opts.host, () => {
  const a = server.address();
  const host = a.family === 'IPv6' ? `[${a.address}]` : a.address;
  console.log(`serving ${root} at http://${host}:${a.port}/`);
});
