// The host page's files over plain http on loopback, for the Chromium contender of
// bench/startup.mjs (a browser in app mode needs the page at an http(s) address). Serves the
// files of --root, GET only, nothing outside the folder; prints "ready" once it listens.
//   node bench/host_server.mjs --root build/bench/dist --port 48080
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const args = process.argv.slice(2);
const opt = (name) => {
  const i = args.indexOf(name);
  if (i < 0 || i + 1 >= args.length) throw new Error(`${name} is required`);
  return args[i + 1];
};
const root = path.resolve(opt('--root'));
const port = Number(opt('--port'));
const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.css': 'text/css' };

// Read once at start, as the other contenders hold the page in memory.
const files = new Map();
const walk = (dir) => {
  for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
    const full = path.join(dir, e.name);
    if (e.isDirectory()) walk(full);
    else files.set(`/${path.relative(root, full).split(path.sep).join('/')}`, fs.readFileSync(full));
  }
};
walk(root);

const server = http.createServer((req, res) => {
  const pathname = new URL(req.url, 'http://host.invalid').pathname;
  const key = pathname === '/' ? '/index.html' : pathname;
  const body = req.method === 'GET' ? files.get(key) : undefined;
  if (!body) {
    res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
    return;
  }
  res.writeHead(200, { 'Content-Type': TYPES[path.extname(key)] || 'application/octet-stream', 'Cache-Control': 'no-store' });
  res.end(body);
});
server.listen(port, '127.0.0.1', () => process.stdout.write('ready\n'));
process.on('SIGTERM', () => process.exit(0));
