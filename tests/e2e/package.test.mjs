// The program from the Debian package, as a desktop starts it: the packaged binary opens the
// "Mirvolt" window, the window carries the class that the packaged desktop entry names (so the
// desktop ties it to the entry and its icon) and shows the packaged icon's pixels, its About
// dialog names the product, and closing it ends the process with status 0. For a branded
// package, the product's name takes Mirvolt's place throughout; and beside Mirvolt's own
// package the two run at once, each with its own website data.
//
// Runs on an extracted package: MIRVOLT_PACKAGE_ROOT is the folder `dpkg-deb -x` filled
// (tests/package/check-package.sh sets it). Without it the tests are skipped.
//   MIRVOLT_PACKAGE_ID       the package's identifier (default co.mirvolt.app)
//   MIRVOLT_PACKAGE_PRODUCT  the product name it must show (default Mirvolt)
//   MIRVOLT_PACKAGE_PATH     the path its frame starts at (default /)
//   MIRVOLT_PACKAGE_BESIDE   the extracted root of Mirvolt's own package, for the side-by-side
//                            test (both frame the default dashboard origin)
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import zlib from 'node:zlib';

import { cleanup, launchMirvolt, startDashboard, startSession, withMirvolt } from './harness.mjs';
import { FRAME_LOAD, PROTOCOL } from './lib/expected.mjs';
import { poll } from './lib/process.mjs';

const ROOT = process.env.MIRVOLT_PACKAGE_ROOT;
const ID = process.env.MIRVOLT_PACKAGE_ID || 'co.mirvolt.app';
const PRODUCT = process.env.MIRVOLT_PACKAGE_PRODUCT || 'Mirvolt';
const FRAME_PATH = process.env.MIRVOLT_PACKAGE_PATH || '/';
const BESIDE = process.env.MIRVOLT_PACKAGE_BESIDE;
const entryFile = (root, id) => path.join(root, 'usr/share/applications', `${id}.desktop`);
const ENTRY = entryFile(ROOT || '', ID);

/** The [Desktop Entry] group's keys and values. */
function readDesktopEntry(file) {
  const keys = {};
  let group = null;
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    const g = line.match(/^\[(.*)\]$/);
    if (g) group = g[1];
    else if (group === 'Desktop Entry' && /^[A-Za-z0-9-]+=/.test(line)) {
      const i = line.indexOf('=');
      keys[line.slice(0, i)] = line.slice(i + 1);
    }
  }
  return keys;
}

/** Pixels of an 8-bit RGBA, non-interlaced PNG (the form of the bundle's icons). */
function decodePng(file) {
  const data = fs.readFileSync(file);
  let width, height;
  const idat = [];
  for (let o = 8; o < data.length; ) {
    const len = data.readUInt32BE(o);
    const type = data.toString('ascii', o + 4, o + 8);
    const body = data.subarray(o + 8, o + 8 + len);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      assert.deepEqual([body[8], body[9], body[12]], [8, 6, 0], `${file}: 8-bit RGBA, not interlaced`);
    } else if (type === 'IDAT') idat.push(body);
    o += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * 4;
  const out = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= 4 ? out[y * stride + x - 4] : 0;
      const b = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= 4 && y > 0 ? out[(y - 1) * stride + x - 4] : 0;
      const p = a + b - c;
      const paeth = Math.abs(p - a) <= Math.abs(p - b) && Math.abs(p - a) <= Math.abs(p - c) ? a : Math.abs(p - b) <= Math.abs(p - c) ? b : c;
      const predictor = [0, a, b, (a + b) >> 1, paeth][filter];
      out[y * stride + x] = (line[x] + predictor) & 0xff;
    }
  }
  return { width, height, rgba: out };
}

/** Visible windows with exactly this name, or null when there is none. */
async function windowsNamed(s, name) {
  const r = await s.run('xdotool', ['search', '--onlyvisible', '--name', `^${name}$`]);
  const ids = r.stdout.split('\n').filter(Boolean);
  return ids.length ? ids : null;
}

const waitFor = (what, fn, { timeout = 15000 } = {}) => poll(fn, { timeout, interval: 100, what });

/** The first image of _NET_WM_ICON as {width, height, rgba}. */
async function windowIcon(s, id) {
  const r = await s.run('xprop', ['-id', id, '-notype', '-f', '_NET_WM_ICON', '32c', '=$0+\n', '_NET_WM_ICON']);
  const m = r.stdout.match(/^_NET_WM_ICON=(.*)$/m);
  assert.ok(m, `the window has no _NET_WM_ICON: ${r.stdout}${r.stderr}`);
  const [width, height, ...argb] = m[1].split(',').map(Number);
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; i++) {
    const v = argb[i];
    rgba.set([(v >>> 16) & 0xff, (v >>> 8) & 0xff, v & 0xff, v >>> 24], i * 4);
  }
  return { width, height, rgba };
}

test('the packaged binary opens its window tied to the packaged entry and icon, and closes with status 0', {
  skip: ROOT ? false : 'MIRVOLT_PACKAGE_ROOT is not set: tests/package/check-package.sh runs this on an extracted package',
  timeout: 120000,
}, async (t) => {
  const entry = readDesktopEntry(ENTRY);
  const bin = path.join(ROOT, 'usr/bin', entry.Exec.split(' ')[0]);
  const packagedIcon = decodePng(path.join(ROOT, 'usr/share/icons/hicolor/32x32/apps', `${entry.Icon}.png`));

  await withMirvolt(t, { dashboard: false, bin, windowName: PRODUCT }, async ({ s, m }) => {
    const id = await m.waitForWindow();
    assert.equal(entry.Name, PRODUCT);
    assert.equal(await m.title(), entry.Name);

    const wmClass = await s.run('xprop', ['-id', id, '-notype', 'WM_CLASS']);
    const [instance, cls] = [...wmClass.stdout.matchAll(/"([^"]*)"/g)].map((x) => x[1]);
    assert.deepEqual({ instance, cls }, { instance: entry.StartupWMClass, cls: entry.StartupWMClass });

    const icon = await windowIcon(s, id);
    assert.deepEqual([icon.width, icon.height], [32, 32]);
    assert.ok(icon.rgba.equals(packagedIcon.rgba), 'the window shows the packaged 32x32 icon');

    // F10 opens the application menu; its first item is About, whose dialog is titled after
    // the product.
    const about = `About ${PRODUCT}`;
    await s.xdotool('windowactivate', '--sync', id);
    await s.xdotool('key', '--clearmodifiers', 'F10');
    await s.xdotool('key', 'Down', 'Return');
    const [dialog] = await waitFor(about, () => windowsNamed(s, about));
    await s.xdotool('windowactivate', '--sync', dialog);
    await s.xdotool('key', 'Escape');
    await waitFor(`${about} to close`, async () => !(await windowsNamed(s, about)));

    await m.closeByWindowManager();
    assert.deepEqual(await m.waitForExit(), { code: 0, signal: null });
  });
});

// Two products on one machine: Mirvolt's own package and a branded one, both framing the same
// dashboard origin. Each keeps its cookies in its own data folder (named by its identifier),
// so a cookie one sets is not there for the other, after a restart as well; and both run at
// once, as a second instance of one of them would hand over to the first and end.
test('a branded package runs beside Mirvolt\'s own, with separate website data', {
  skip: ROOT && BESIDE ? false : 'MIRVOLT_PACKAGE_ROOT and MIRVOLT_PACKAGE_BESIDE are set by tests/package/check-package.sh',
  timeout: 240000,
}, async (t) => {
  const products = [
    { root: BESIDE, id: 'co.mirvolt.app', path: '/' },
    { root: ROOT, id: ID, path: FRAME_PATH },
  ].map((p) => {
    const entry = readDesktopEntry(entryFile(p.root, p.id));
    return { ...p, name: entry.Name, bin: path.join(p.root, 'usr/bin', entry.Exec.split(' ')[0]) };
  });
  assert.notEqual(products[0].bin, products[1].bin);
  const s = await startSession({ theme: 'light' });
  cleanup(t, s);
  const d = await startDashboard({ host: 'localhost', port: 8443 });
  cleanup(t, d);
  const start = (p) => launchMirvolt(s, d, { bin: p.bin, windowName: p.name });
  const frameAddress = (p) => `${d.origin}${p.path}${PROTOCOL.kFrameFragment}`;
  const READ = `Object.fromEntries(document.cookie.split('; ').filter(Boolean).map((c) => c.split('=')))`;
  const SET = (who) => `(document.cookie = 'who=${who}; Path=/; Secure; SameSite=None; Max-Age=86400', true)`;

  // One at a time, so that the dashboard's page is that product's: each finds no cookie of the
  // other's and sets its own.
  for (const p of products) {
    d.clear();
    const m = await start(p);
    cleanup(t, m);
    await m.waitForWindow();
    const load = await d.waitFor(FRAME_LOAD, { timeout: 30000 });
    assert.equal(load.href, frameAddress(p), `${p.name}'s frame starts at its path`);
    assert.deepEqual(await d.eval(READ), {}, `${p.name} starts without the other's cookie`);
    await d.eval(SET(p.id));
    await m.closeByWindowManager();
    assert.deepEqual(await m.waitForExit(), { code: 0, signal: null });
  }
  for (const p of products) {
    const cookies = path.join(s.env.XDG_DATA_HOME, p.id, 'cookies.sqlite');
    assert.ok(fs.existsSync(cookies), `${p.name} keeps its cookies in ${cookies}`);
  }

  // Again, each on its own: its own cookie is back, and only its own.
  for (const p of products) {
    d.clear();
    const m = await start(p);
    cleanup(t, m);
    await d.waitFor(FRAME_LOAD, { timeout: 30000 });
    assert.deepEqual(await d.eval(READ), { who: p.id }, `${p.name} reads back its own cookie only`);
    await m.closeByWindowManager();
    assert.deepEqual(await m.waitForExit(), { code: 0, signal: null });
  }

  // Both at once: two windows, two frames, neither process handing over to the other.
  d.clear();
  const running = [];
  for (const p of products) {
    const m = await start(p);
    cleanup(t, m);
    running.push(m);
    assert.equal(await m.title(), p.name);
  }
  await d.waitFor((r) => FRAME_LOAD(r) && r.href === frameAddress(products[0]), { timeout: 30000 });
  await d.waitFor((r) => FRAME_LOAD(r) && r.href === frameAddress(products[1]), { timeout: 30000 });
  for (const m of running) {
    assert.equal(m.proc.exit, null, 'both run at once');
    await m.closeByWindowManager();
    assert.deepEqual(await m.waitForExit(), { code: 0, signal: null });
  }
});
