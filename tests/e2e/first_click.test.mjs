// The click that activates the window: with another application's window active, a click into
// Mirvolt's dashboard activates Mirvolt and is not passed on to the page; the next click is.
// A click into the window while it is already active reaches the page at once.
//
// The other application is xmessage, a plain X client. openbox focuses a window on a click and
// then replays the press to it, as desktop window managers do. The sample dashboard reports
// every mousedown, mouseup and click it sees, and every move with a button held, with the
// element it was on.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { LineProcess, cleanup, withMirvolt, TEST_CONCURRENCY } from './harness.mjs';
import { FRAME_LOAD } from './lib/expected.mjs';

const mouseOn = (target) => (r) => r.kind === 'mouse' && r.target === target;
const mouseReports = (d) => d.reports().filter((r) => r.kind === 'mouse').map((r) => `${r.type} ${r.target}`);

// In the frame's document: resolves once the document has (or has lost) the focus, that is once
// the window's activation (or deactivation) has reached the page.
const FOCUSED = `new Promise((resolve) => {
  if (document.hasFocus()) resolve(true);
  else addEventListener('focus', () => resolve(true), { once: true });
})`;
const UNFOCUSED = `new Promise((resolve) => {
  if (!document.hasFocus()) resolve(true);
  else addEventListener('blur', () => resolve(true), { once: true });
})`;

/**
 * Where the dashboard elements `ids` are on the screen, read once the frame has loaded (and
 * before the reports are cleared: the web view's size is read through the frame's load report).
 */
async function placesOf(d, m, ids) {
  await d.waitFor(FRAME_LOAD, { timeout: 20000 });
  const g = await m.geometry();
  const bar = await m.menuBarHeight();
  const places = {};
  for (const id of ids) {
    const r = await d.eval(`(() => { const r = document.getElementById(${JSON.stringify(id)}).getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 }; })()`);
    // The frame sits in the web view behind the host page's 1px border.
    places[id] = { x: Math.round(g.x + 1 + r.x), y: Math.round(g.y + bar + 1 + r.y) };
  }
  return places;
}

/** Clicks the primary button at `place`, through XTEST, as a user does. */
const clickAt = (s, place) => s.xdotool('mousemove', '--sync', place.x, place.y, 'click', '1');

/** Another application's window, shown and made the active window. */
async function otherWindow(t, s) {
  const other = new LineProcess('xmessage', 'xmessage', ['-name', 'mirvolt-test-other', '-geometry', '+1560+960', 'Another application'], { env: s.env });
  cleanup(t, other);
  const id = (await s.xdotool('search', '--sync', '--onlyvisible', '--classname', 'mirvolt-test-other')).split('\n')[0];
  await s.xdotool('windowactivate', '--sync', id);
  return id;
}

describe('the click that activates the window', { concurrency: TEST_CONCURRENCY }, () => {
  test('into the active window: the click reaches the page', async (t) => {
    await withMirvolt(t, {}, async ({ s, d, m }) => {
      const win = await m.waitForWindow();
      const places = await placesOf(d, m, ['card-users']);
      await s.xdotool('windowactivate', '--sync', win);
      await d.eval(FOCUSED);
      d.clear();
      await clickAt(s, places['card-users']);
      await d.waitFor((r) => mouseOn('card-users')(r) && r.type === 'click');
      assert.deepEqual(mouseReports(d), ['mousedown card-users', 'mouseup card-users', 'click card-users']);
    });
  });

  // What the user does first in the inactive window; none of it may reach the page.
  const FIRST = [
    { what: 'a click', act: (s, at) => clickAt(s, at) },
    {
      what: 'a press dragged across the card',
      act: async (s, at) => {
        await s.xdotool('mousemove', '--sync', at.x, at.y, 'mousedown', '1');
        for (const step of [10, 20, 30]) await s.xdotool('mousemove', '--sync', at.x + step, at.y + step / 2);
        await s.xdotool('mouseup', '1');
      },
    },
  ];
  for (const { what, act } of FIRST) {
    test(`into the inactive window: ${what} activates it and does not reach the page; the next click does`, async (t) => {
      await withMirvolt(t, {}, async ({ s, d, m }) => {
        const win = await m.waitForWindow();
        const places = await placesOf(d, m, ['card-users', 'card-revenue']);
        const other = await otherWindow(t, s);
        assert.equal(await s.xdotool('getactivewindow'), other);
        await d.eval(UNFOCUSED);
        d.clear();

        await act(s, places['card-users']);
        await d.eval(FOCUSED);
        assert.equal(await s.xdotool('getactivewindow'), win, 'Mirvolt is the active window');

        // The second click's reports come after anything the first action could have made.
        await clickAt(s, places['card-revenue']);
        await d.waitFor((r) => mouseOn('card-revenue')(r) && r.type === 'click');
        assert.deepEqual(mouseReports(d), ['mousedown card-revenue', 'mouseup card-revenue', 'click card-revenue']);
      });
    });
  }
});
