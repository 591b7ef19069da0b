// The main window as the window system sees it: title, placement, size, minimum, closing.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { SCREEN, withMirvolt } from './harness.mjs';

const FRAME_LOAD = (r) => r.kind === 'load' && r.inFrame && /#macos-frame$/.test(r.href);
// The dashboard frame fills the web view less the host page's 1px border on each side.
const BORDER = 2;
const noStartupReports = (stderr) => stderr.split('\n').filter((l) => l.startsWith('mirvolt:'));

describe('main window', { concurrency: true }, () => {
  test('the host page frames the sample dashboard at its origin with the #macos-frame fragment', async (t) => {
    await withMirvolt(t, {}, async ({ d, m }) => {
      const load = await d.waitFor(FRAME_LOAD, { timeout: 20000 });
      assert.equal(load.href, `${d.origin}/#macos-frame`);
    });
  });

  test('opens titled "Mirvolt", centred on the screen, with a 1200×800 web view', async (t) => {
    await withMirvolt(t, {}, async ({ m }) => {
      await m.waitForWindow();
      assert.equal(await m.title(), 'Mirvolt');

      const g = await m.geometry();
      const e = await m.frameExtents();
      // The window manager's frame adds a title bar and borders; the framed window as a whole
      // sits in the middle of the screen, give or take half its decorations.
      const centreX = g.x - e.left + (g.width + e.left + e.right) / 2;
      const centreY = g.y - e.top + (g.height + e.top + e.bottom) / 2;
      assert.ok(Math.abs(centreX - SCREEN.width / 2) <= (e.left + e.right) / 2 + 1, `centre x ${centreX} (${JSON.stringify({ g, e })})`);
      assert.ok(Math.abs(centreY - SCREEN.height / 2) <= (e.top + e.bottom) / 2 + 1, `centre y ${centreY} (${JSON.stringify({ g, e })})`);

      const view = await m.webViewSize();
      assert.deepEqual(view, { width: 1200, height: 800 });
      const menu = await m.menuBarHeight();
      assert.ok(menu >= 0, `menu bar height ${menu}`);
      assert.equal(g.width, 1200);

      assert.deepEqual(noStartupReports(m.stderr()), []);
    });
  });

  test('keeps the web view at 800×600 or more: the minimum is in the hints and a smaller resize does not take', async (t) => {
    await withMirvolt(t, {}, async ({ s, d, m }) => {
      const win = await m.waitForWindow();
      await d.waitFor(FRAME_LOAD, { timeout: 20000 });
      const menu = await m.menuBarHeight();

      const hints = await m.hints();
      assert.equal(hints.minWidth, 800);
      assert.equal(hints.minHeight, 600 + menu);

      // A resize above the minimum takes, so the next refusal is the minimum's doing.
      await s.xdotool('windowsize', '--sync', win, 1000, 700 + menu);
      await d.waitFor((r) => r.kind === 'resize' && r.width === 1000 - BORDER && r.height === 700 - BORDER);

      await s.xdotool('windowsize', '--sync', win, 400, 300);
      const g = await m.geometry();
      assert.deepEqual({ width: g.width, height: g.height }, { width: 800, height: 600 + menu });
      await d.waitFor((r) => r.kind === 'resize' && r.width === 800 - BORDER && r.height === 600 - BORDER);
      assert.deepEqual(await m.webViewSize(), { width: 800, height: 600 });
    });
  });

  test('closing the window through the window manager ends the process with status 0', async (t) => {
    await withMirvolt(t, {}, async ({ m }) => {
      await m.waitForWindow();
      await m.closeByWindowManager();
      assert.deepEqual(await m.waitForExit(), { code: 0, signal: null });
      assert.deepEqual(noStartupReports(m.stderr()), []);
    });
  });
});
