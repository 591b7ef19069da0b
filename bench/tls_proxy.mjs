// The real dashboard of `bench/run --real` behind the sample dashboard's TLS: an https reverse
// proxy on the dashboard's host name in front of a netdata that listens on plain http on
// loopback. Into netdata's page it puts one small script that reports the first chart drawn;
// the report's arrival is printed with its CLOCK_MONOTONIC time, the clock bench/startup.mjs
// spawns the contenders by.
//   node bench/tls_proxy.mjs --cert-dir DIR --port 48443 --upstream 19999
// stdout, one JSON object a line: {"event":"ready"} once netdata answers, then
// {"event":"first-chart","at":MS,"timing":{...}} for each page that drew a chart (timing: the
// document's own navigation and resource timings, ms from its time origin), {"event":"hidden","at":MS}
// when its document became hidden (the window minimised) and {"event":"current","at":MS} when,
// shown again, a chart next changed.
import fs from 'node:fs';
import http from 'node:http';
import https from 'node:https';
import path from 'node:path';

const args = process.argv.slice(2);
const opt = (name) => {
  const i = args.indexOf(name);
  if (i < 0 || i + 1 >= args.length) throw new Error(`${name} is required`);
  return args[i + 1];
};
const certDir = opt('--cert-dir');
const port = Number(opt('--port'));
const upstream = Number(opt('--upstream'));
const REPORT = '/__mirvolt-bench/first-chart';
const HIDDEN = '/__mirvolt-bench/hidden';
const CURRENT = '/__mirvolt-bench/current';
const say = (obj) => process.stdout.write(`${JSON.stringify(obj)}\n`);
const monotonicMs = () => Number(process.hrtime.bigint()) / 1e6;

// The chart probe, run first in netdata's document. netdata draws its charts on canvases: grid
// and axes in grey, the data in colour, so the first canvas with a coloured pixel is the first
// chart drawn with data. It looks every 50 ms and stops at the first one. netdata also pauses
// while its document has no focus, which a framed document does not have until it is clicked
// (in every contender): the probe tells it that it has focus, as when a user works in it, so
// the 30 s after the first chart are spent updating charts.
const PROBE = `<script>(() => {
  Document.prototype.hasFocus = function () { return true; };
  window.addEventListener('blur', (e) => e.stopImmediatePropagation(), true);
  const drawn = (c) => {
    if (!c.width || !c.height) return false;
    const g = c.getContext('2d', { willReadFrequently: true });
    if (!g) return false;
    const px = g.getImageData(0, 0, c.width, c.height).data;
    for (let i = 0; i < px.length; i += 4) {
      if (px[i + 3] && Math.max(px[i], px[i + 1], px[i + 2]) - Math.min(px[i], px[i + 1], px[i + 2]) > 80) return true;
    }
    return false;
  };
  const look = setInterval(() => {
    if (![...document.querySelectorAll('canvas')].some(drawn)) return;
    clearInterval(look);
    // Where the document's time went, in ms from its own time origin (the start of its
    // navigation): its answer, its DOM, its load, its resources and the chart.
    const nav = performance.getEntriesByType('navigation')[0] || {};
    const resources = performance.getEntriesByType('resource');
    const timing = {
      responseEnd: nav.responseEnd, domContentLoaded: nav.domContentLoadedEventEnd, load: nav.loadEventEnd,
      resources: resources.length, lastResourceEnd: Math.max(0, ...resources.map((r) => r.responseEnd)),
      chart: performance.now(),
    };
    fetch('${REPORT}', { method: 'POST', body: JSON.stringify(timing) });
  }, 50);
  // Hidden and shown again: the page is current once a chart changes after it is visible.
  const sum = (c) => {
    const px = c.getContext('2d', { willReadFrequently: true }).getImageData(0, 0, c.width, c.height).data;
    let h = 0;
    for (let i = 0; i < px.length; i += 16) h = (h * 31 + px[i]) | 0;
    return h;
  };
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState !== 'visible') {
      fetch('${HIDDEN}', { method: 'POST' });
      return;
    }
    const charts = [...document.querySelectorAll('canvas')].filter(drawn);
    if (!charts.length) return;
    const before = charts.map(sum);
    const watch = setInterval(() => {
      if (charts.every((c, i) => sum(c) === before[i])) return;
      clearInterval(watch);
      fetch('${CURRENT}', { method: 'POST' });
    }, 50);
  });
})();</script>`;

function forward(req, res) {
  const headers = { ...req.headers, host: `127.0.0.1:${upstream}`, 'accept-encoding': 'identity' };
  const up = http.request({ host: '127.0.0.1', port: upstream, method: req.method, path: req.url, headers }, (ur) => {
    const type = String(ur.headers['content-type'] || '');
    if (!type.startsWith('text/html')) {
      res.writeHead(ur.statusCode, ur.headers);
      ur.pipe(res);
      return;
    }
    const chunks = [];
    ur.on('data', (c) => chunks.push(c));
    ur.on('end', () => {
      const page = Buffer.concat(chunks).toString('utf8').replace(/<head>/i, (h) => `${h}${PROBE}`);
      const out = { ...ur.headers, 'content-length': Buffer.byteLength(page) };
      res.writeHead(ur.statusCode, out);
      res.end(page);
    });
  });
  up.on('error', (e) => {
    res.writeHead(502, { 'content-type': 'text/plain' });
    res.end(`upstream: ${e.message}\n`);
  });
  req.pipe(up);
}

const server = https.createServer({
  key: fs.readFileSync(path.join(certDir, 'server.key')),
  cert: fs.readFileSync(path.join(certDir, 'server.crt')),
}, (req, res) => {
  const events = { [REPORT]: 'first-chart', [HIDDEN]: 'hidden', [CURRENT]: 'current' };
  if (events[req.url] && req.method === 'POST') {
    const at = monotonicMs();
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', () => {
      let timing;
      try { timing = JSON.parse(Buffer.concat(chunks).toString('utf8') || 'null') ?? undefined; } catch { timing = undefined; }
      say({ event: events[req.url], at, timing });
      res.writeHead(204).end();
    });
    return;
  }
  forward(req, res);
});

// Ready once netdata answers its info call; it takes a few seconds to collect its first values.
function waitForUpstream() {
  const get = http.get({ host: '127.0.0.1', port: upstream, path: '/api/v1/info' }, (r) => {
    r.resume();
    if (r.statusCode === 200) server.listen(port, '127.0.0.1', () => say({ event: 'ready' }));
    else setTimeout(waitForUpstream, 200);
  });
  get.on('error', () => setTimeout(waitForUpstream, 200));
}
waitForUpstream();
process.on('SIGTERM', () => process.exit(0));
