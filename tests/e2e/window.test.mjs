// The main window as the window system and the framed dashboard see it: title, placement, size,
// minimum, closing.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { SCREEN, withMirvolt, TEST_CONCURRENCY } from './harness.mjs';
import { FRAME_LOAD, PROTOCOL } from './lib/expected.mjs';

// The dashboard frame fills the web view less the host page's 1px border on each side.
const BORDER = 2;
const startupReports = (stderr) => stderr.split('\n').filter((l) => l.startsWith('mirvolt:'));

describe('main window', { concurrency: TEST_CONCURRENCY }, () => {
  test('opens titled "Mirvolt", centred, 1200 wide, and the window manager holds it to its minimum size', async (t) => {
    await withMirvolt(t, {}, async ({ s, m }) => {
      const win = await m.waitForWindow();
      assert.equal(await m.title(), 'Mirvolt');

      const g = await m.geometry();
      const e = await m.frameExtents();
      // The window manager's frame adds a title bar and borders; the framed window as a whole
      // sits in the middle of the screen, give or take half its decorations.
      const centreX = g.x - e.left + (g.width + e.left + e.right) / 2;
      const centreY = g.y - e.top + (g.height + e.top + e.bottom) / 2;
      const where = JSON.stringify({ geometry: g, frame: e });
      assert.ok(Math.abs(centreX - SCREEN.width / 2) <= (e.left + e.right) / 2 + 1, `centre x ${centreX}: ${where}`);
      assert.ok(Math.abs(centreY - SCREEN.height / 2) <= (e.top + e.bottom) / 2 + 1, `centre y ${centreY}: ${where}`);
      assert.equal(g.width, 1200);
      assert.ok(g.height >= 800, `height ${g.height}`);

      // The web view's 800×600 plus whatever bar sits above it.
      const hints = await m.hints();
      assert.equal(hints.minWidth, 800);
      assert.ok(hints.minHeight >= 600, `minimum height ${hints.minHeight}`);

      // A resize above the minimum takes, so the refusal below is the minimum's doing.
      await s.xdotool('windowsize', '--sync', win, 1000, hints.minHeight + 100);
      assert.deepEqual(await m.geometry().then(({ width, height }) => ({ width, height })), { width: 1000, height: hints.minHeight + 100 });
      await s.xdotool('windowsize', '--sync', win, 400, 300);
      assert.deepEqual(await m.geometry().then(({ width, height }) => ({ width, height })), { width: 800, height: hints.minHeight });

      assert.deepEqual(startupReports(m.stderr()), []);
    });
  });

  test('the host page frames the sample dashboard, in a 1200×800 web view that stays at 800×600 or more', async (t) => {
    await withMirvolt(t, {}, async ({ s, d, m }) => {
      const load = await d.waitFor(FRAME_LOAD, { timeout: 20000 });
      assert.equal(load.href, `${d.origin}/${PROTOCOL.kFrameFragment}`);

      assert.deepEqual(await m.webViewSize(), { width: 1200, height: 800 });
      const menu = await m.menuBarHeight();
      assert.ok(menu >= 0, `menu bar height ${menu}`);
      assert.equal((await m.hints()).minHeight, 600 + menu);

      await s.xdotool('windowsize', '--sync', await m.waitForWindow(), 400, 300);
      await d.waitFor((r) => r.kind === 'resize' && r.width === 800 - BORDER && r.height === 600 - BORDER);
      assert.deepEqual(await m.webViewSize(), { width: 800, height: 600 });
    });
  });

  test('closing the window through the window manager ends the process with status 0', async (t) => {
    await withMirvolt(t, {}, async ({ m }) => {
      await m.waitForWindow();
      await m.closeByWindowManager();
      assert.deepEqual(await m.waitForExit(), { code: 0, signal: null });
      assert.deepEqual(startupReports(m.stderr()), []);
    });
  });
});
