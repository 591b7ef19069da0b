// The way home in a real X session: while a document other than the host page is on top, a bar
// names its site and offers "Back to the Dashboard", and Alt+Home and F5 are Mirvolt's before the
// page's, also on a page that cancels every key and the context menu. The bar is found on screen
// from the program's trace of where it is, and its button clicked there.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { cleanup, launchMirvolt, withMirvolt, TEST_CONCURRENCY } from './harness.mjs';
import { FRAME_LOAD, TRACE } from './lib/expected.mjs';
import { greyRange } from './lib/screen.mjs';
import { countOf, stderrLines } from './lib/stderr_lines.mjs';

const SITE_BAR = /^mirvolt: site bar on screen at (\d+),(\d+) (\d+)x(\d+), button at (\d+),(\d+) (\d+)x(\d+): (.*)$/;
const SITE_BAR_HIDDEN = 'mirvolt: site bar hidden';
const FRAMING = 'Mirvolt cannot show dashboard.test: the site does not allow itself to be shown inside another page (';

const loadOf = (pred) => (r) => r.kind === 'load' && pred(r);

/** The site bars traced on screen so far: {box, button, site}, in window coordinates. */
function siteBarsShown(m) {
  return stderrLines(m).map((l) => l.match(SITE_BAR)).filter(Boolean).map((g) => ({
    box: { x: +g[1], y: +g[2], width: +g[3], height: +g[4] },
    button: { x: +g[5], y: +g[6], width: +g[7], height: +g[8] },
    site: g[9],
  }));
}

/** The dashboard navigates the window itself to a page of its own origin that keeps every key. */
async function leaveForKeyTrap(d, m) {
  await d.waitFor(FRAME_LOAD, { timeout: 20000 });
  await d.configure({ keys: 'all' });
  const bars = siteBarsShown(m).length;
  d.command({ do: 'eval', code: `top.location.href = location.origin + '/?top=1'` });
  const top = await d.waitFor(loadOf((r) => !r.inFrame && r.href.endsWith('/?top=1')), { timeout: 20000 });
  const bar = await m.proc.when(() => siteBarsShown(m)[bars], { timeout: 20000, what: 'the site bar' });
  return { top, bar };
}

// How the user goes home from the page that keeps every key: each way lands in the host page
// with the dashboard framed again, and the bar goes.
const WAYS_HOME = [
  { name: 'Alt+Home', keys: 'alt+Home' },
  { name: 'the keypad\u2019s Alt+Home', keys: 'alt+KP_Home' },
  { name: 'the bar\u2019s Back to the Dashboard', click: true },
];

describe('the way home', { concurrency: TEST_CONCURRENCY }, () => {
  for (const way of WAYS_HOME) {
    test(`a top-level page that cancels every key: the bar names its site, and ${way.name} goes home`, async (t) => {
      await withMirvolt(t, { env: TRACE }, async ({ s, d, m }) => {
        const win = await m.waitForWindow();
        const { bar } = await leaveForKeyTrap(d, m);
        assert.equal(bar.site, 'dashboard.test:48443');
        const g = await m.geometry();
        // The bar is drawn where the program says, with its text.
        const grey = await greyRange(s, { x: g.x + bar.box.x, y: g.y + bar.box.y, width: bar.box.width, height: bar.box.height });
        assert.ok(grey.min < 100, `the bar's text is drawn: grey ${JSON.stringify(grey)}`);
        await s.xdotool('windowactivate', '--sync', win);
        d.clear();
        if (way.click) {
          const b = bar.button;
          await s.xdotool('mousemove', '--sync', g.x + b.x + Math.floor(b.width / 2), g.y + b.y + Math.floor(b.height / 2), 'click', '1');
        } else {
          await s.xdotool('key', '--clearmodifiers', way.keys);
        }
        const back = await d.waitFor(FRAME_LOAD, { timeout: 20000 });
        assert.equal(back.inFrame, true);
        await m.proc.when(() => countOf(m, SITE_BAR_HIDDEN) > 0, { timeout: 20000, what: 'the site bar to go' });
        // Mirvolt took the key before the page could see it.
        assert.deepEqual(d.reports().filter((r) => r.kind === 'key' && r.key === 'Home'), []);
      });
    });
  }

  test('a top-level page that cancels every key and the context menu: F5 reloads it', async (t) => {
    await withMirvolt(t, { env: TRACE }, async ({ s, d, m }) => {
      const win = await m.waitForWindow();
      const { top } = await leaveForKeyTrap(d, m);
      await s.xdotool('windowactivate', '--sync', win);
      d.clear();
      await s.xdotool('key', '--clearmodifiers', 'F5');
      const reloaded = await d.waitFor(loadOf((r) => !r.inFrame && r.href.endsWith('/?top=1')), { timeout: 20000 });
      assert.notEqual(reloaded.page, top.page);
      assert.deepEqual(d.reports().filter((r) => r.kind === 'key' && r.key === 'F5'), []);
      // The page keeps its context menu to itself; the bar is the way home that stays.
      const g = await m.geometry();
      const bar = siteBarsShown(m).at(-1);
      d.clear();
      await s.xdotool('mousemove', '--sync', g.x + 200, g.y + bar.box.y + bar.box.height + 200, 'click', '3');
      const menu = await d.waitFor((r) => r.kind === 'contextmenu');
      assert.equal(menu.cancelled, true);
      await s.xdotool('key', 'Escape');
    });
  });

  test('on the host page there is no bar, and Alt+Home is the dashboard\u2019s first', async (t) => {
    await withMirvolt(t, { dashboard: { keys: 'cancel' }, env: TRACE }, async ({ s, d, m }) => {
      const win = await m.waitForWindow();
      await d.waitFor(FRAME_LOAD, { timeout: 20000 });
      await s.xdotool('windowactivate', '--sync', win);
      d.clear();
      await s.xdotool('key', '--clearmodifiers', 'alt+Home', 'x');
      await d.waitFor((r) => r.kind === 'key' && r.key === 'x');
      const home = d.reports().find((r) => r.kind === 'key' && r.key === 'Home');
      assert.ok(home && home.cancelled, 'the dashboard saw Alt+Home and kept it');
      assert.deepEqual(d.reports().filter(FRAME_LOAD), [], 'the frame stayed');
      assert.deepEqual(siteBarsShown(m), []);
    });
  });

  test('after a framing refusal Alt+Home loads the dashboard again once it allows framing', async (t) => {
    await withMirvolt(t, { launch: false }, async ({ s, d }) => {
      await d.configure({ frameOptions: 'deny' });
      const m = await launchMirvolt(s, d, { env: TRACE });
      cleanup(t, m);
      await m.proc.when(() => stderrLines(m).includes(`${FRAMING}X-Frame-Options: deny).`), { timeout: 30000, what: 'the refusal' });
      await d.configure({ frameOptions: '' });
      await s.xdotool('windowactivate', '--sync', await m.waitForWindow());
      await s.xdotool('key', '--clearmodifiers', 'alt+Home');
      await d.waitFor(FRAME_LOAD, { timeout: 30000 });
      await m.proc.when(() => stderrLines(m).includes('mirvolt: notice hidden'), { timeout: 30000, what: 'the refusal\u2019s notice to go' });
    });
  });
});
