// The program from the Debian package, as a desktop starts it: the packaged binary opens the
// "Mirvolt" window, the window carries the class that the packaged desktop entry names (so the
// desktop ties it to the entry and its icon) and shows the packaged icon's pixels, and closing
// it ends the process with status 0.
//
// Runs on an extracted package: MIRVOLT_PACKAGE_ROOT is the folder `dpkg-deb -x` filled
// (tests/package/check-package.sh sets it). Without it the test is skipped.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import zlib from 'node:zlib';

import { withMirvolt } from './harness.mjs';

const ROOT = process.env.MIRVOLT_PACKAGE_ROOT;
const ENTRY = 'usr/share/applications/co.mirvolt.app.desktop';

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
  const entry = readDesktopEntry(path.join(ROOT, ENTRY));
  const bin = path.join(ROOT, 'usr/bin', entry.Exec.split(' ')[0]);
  const packagedIcon = decodePng(path.join(ROOT, 'usr/share/icons/hicolor/32x32/apps', `${entry.Icon}.png`));

  await withMirvolt(t, { dashboard: false, bin }, async ({ s, m }) => {
    const id = await m.waitForWindow();
    assert.equal(entry.Name, 'Mirvolt');
    assert.equal(await m.title(), entry.Name);

    const wmClass = await s.run('xprop', ['-id', id, '-notype', 'WM_CLASS']);
    const [instance, cls] = [...wmClass.stdout.matchAll(/"([^"]*)"/g)].map((x) => x[1]);
    assert.deepEqual({ instance, cls }, { instance: entry.StartupWMClass, cls: entry.StartupWMClass });

    const icon = await windowIcon(s, id);
    assert.deepEqual([icon.width, icon.height], [32, 32]);
    assert.ok(icon.rgba.equals(packagedIcon.rgba), 'the window shows the packaged 32x32 icon');

    await m.closeByWindowManager();
    assert.deepEqual(await m.waitForExit(), { code: 0, signal: null });
  });
});
