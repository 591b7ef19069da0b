// The desktop's colour-scheme preference in the real binary: a stand-in for the settings portal
// (tests/e2e-tools/portal_stub.cpp) on the session's private bus states it at start and changes
// it at run time; the host page and the web view's prefers-color-scheme follow it, over the GTK
// theme that XSETTINGS gives. Without a portal the GTK theme decides, silently.
//
// The host page's theme is read off the screen, behind the transparent sample dashboard (its
// background is #1e1e1e dark, #ffffff light); the web view's appearance through the dashboard
// frame's own colour-scheme query. The dashboard never answers the theme request here, so the
// host page keeps following the system appearance and logs a refused window-theme request on
// each change its query listener sees.
//
// Environment: MIRVOLT_PORTAL_STUB, the stand-in (default build/ci/tests/e2e-tools/
// mirvolt-portal-stub, which scripts/test builds).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';

import { LineProcess, REPO, launchMirvolt, withMirvolt, TEST_CONCURRENCY } from './harness.mjs';
import { FRAME_LOAD, HOST_BACKGROUND, PROTOCOL, REFUSED, themeLine } from './lib/expected.mjs';
import { delay } from './lib/process.mjs';

const STUB = path.resolve(REPO, process.env.MIRVOLT_PORTAL_STUB || 'build/ci/tests/e2e-tools/mirvolt-portal-stub');
const DASHBOARD = { transparent: true, answer: 'none' };

/** The portal stand-in on the session's bus, in a process group of its own. */
async function startPortal(s, args = []) {
  if (!fs.existsSync(STUB)) throw new Error(`no portal stand-in at ${STUB} (set MIRVOLT_PORTAL_STUB)`);
  const proc = new LineProcess('the portal stand-in', STUB, args, { env: s.env, stdin: 'pipe' });
  const p = {
    lines: proc.lines,
    waitForLine: (line, { from = 0, timeout = 10000 } = {}) => proc.waitForLine(line, { from, timeout }),
    /** Sends one command ("set N", "unset") and waits until the signal is out. */
    async send(command, ack) {
      const from = proc.lines.length;
      proc.child.stdin.write(`${command}\n`);
      await p.waitForLine(ack, { from });
    },
    stop: () => proc.stop(),
  };
  try {
    await p.waitForLine('ready');
  } catch (e) {
    await proc.stop();
    throw e;
  }
  return p;
}

/** Resolves once the dashboard frame's colour-scheme query reports `dark` (at once if it does). */
function frameQuery(d, dark) {
  return d.eval(`new Promise((resolve) => {
    const q = matchMedia('(prefers-color-scheme: dark)');
    const check = () => { if (q.matches === ${dark}) resolve(q.matches); };
    q.addEventListener('change', check);
    check();
  })`);
}

/**
 * Waits until the host page's background behind the transparent dashboard shows `theme`: the
 * page sets its theme at once, the screen follows with the next paint.
 */
async function hostShows(s, m, theme, { timeout = 10000 } = {}) {
  const g = await m.geometry();
  const points = [[g.x + Math.round(g.width * 0.25), g.y + g.height - 30], [g.x + Math.round(g.width * 0.75), g.y + g.height - 30]];
  const want = points.map(() => HOST_BACKGROUND[theme]);
  const end = Date.now() + timeout;
  let seen;
  for (;;) {
    seen = await Promise.all(points.map(([x, y]) => s.pixel(x, y)));
    if (JSON.stringify(seen) === JSON.stringify(want)) return;
    if (Date.now() > end) break;
    await delay(100);
  }
  assert.deepEqual(seen, want, `the host page does not show ${theme} at ${JSON.stringify(points)}`);
}

/** Both views of the appearance agree on `theme`. */
async function shows(s, m, d, theme) {
  assert.equal(await frameQuery(d, theme === 'dark'), theme === 'dark');
  await hostShows(s, m, theme);
}

/** Changes the portal's value and waits for the host page's change listener to act on it. */
async function portalSwitch(s, m, d, portal, command, ack, theme) {
  const from = m.stdoutLines().length;
  await portal.send(command, ack);
  await frameQuery(d, theme === 'dark');
  // The host page's query listener saw the change: it set the theme and asked for the window's.
  await m.waitForLine(REFUSED, { from });
  await hostShows(s, m, theme);
}

// Anything the program writes to stderr about the portal or the bus would be an error shown.
function assertNoPortalError(m) {
  const noise = m.stderr().split('\n').filter((l) => /portal|org\.freedesktop|GDBus|dbus|appearance|colou?r.scheme|CRITICAL/i.test(l));
  assert.deepEqual(noise, []);
}

/** A session with the portal stand-in started (args) before Mirvolt. */
function withPortal(t, { theme, portal: args }, fn) {
  return withMirvolt(t, { theme, dashboard: DASHBOARD, launch: false }, async ({ s, d }) => {
    const portal = args ? await startPortal(s, args) : null;
    let m;
    try {
      m = await launchMirvolt(s, d);
      await d.waitFor(FRAME_LOAD, { timeout: 20000 });
      await m.waitForLine(REFUSED, { timeout: 20000 });
      await fn({ s, d, m, portal });
    } catch (e) {
      if (m) e.message += `\n--- mirvolt stderr\n${m.stderr()}`;
      if (portal) e.message += `\n--- portal: ${JSON.stringify(portal.lines)}`;
      throw e;
    } finally {
      if (m) await m.stop();
      if (portal) await portal.stop();
    }
  });
}

describe('desktop appearance from the settings portal', { concurrency: TEST_CONCURRENCY }, () => {
  test('prefer-dark at start wins over a light GTK theme, and each run-time change is followed', async (t) => {
    await withPortal(t, { theme: 'light', portal: ['--color-scheme', '1'] }, async ({ s, d, m, portal }) => {
      assert.ok(portal.lines.includes('call ReadOne org.freedesktop.appearance color-scheme'));
      await shows(s, m, d, 'dark');
      await portalSwitch(s, m, d, portal, 'set 2', 'changed 2', 'light');
      await portalSwitch(s, m, d, portal, 'set 1', 'changed 1', 'dark');
      // No preference: back to the GTK theme, light here.
      await portalSwitch(s, m, d, portal, 'set 0', 'changed 0', 'light');
      await portalSwitch(s, m, d, portal, 'set 1', 'changed 1', 'dark');
      await portalSwitch(s, m, d, portal, 'unset', 'removed', 'light');
      assertNoPortalError(m);
    });
  });

  test('prefer-light at start wins over a dark GTK theme; no preference gives it back', async (t) => {
    await withPortal(t, { theme: 'dark', portal: ['--color-scheme', '2'] }, async ({ s, d, m, portal }) => {
      await shows(s, m, d, 'light');
      await portalSwitch(s, m, d, portal, 'set 0', 'changed 0', 'dark');
      await portalSwitch(s, m, d, portal, 'set 2', 'changed 2', 'light');
      // The session's GTK theme changes while the light variant stands in for it: still light,
      // and once the preference is gone the new theme shows.
      await s.setTheme('light');
      await portalSwitch(s, m, d, portal, 'set 1', 'changed 1', 'dark');
      await portalSwitch(s, m, d, portal, 'set 0', 'changed 0', 'light');
      assertNoPortalError(m);
    });
  });

  test('a portal without ReadOne is read through Read', async (t) => {
    await withPortal(t, { theme: 'light', portal: ['--color-scheme', '1', '--no-read-one'] }, async ({ s, d, m, portal }) => {
      await shows(s, m, d, 'dark');
      assert.deepEqual(portal.lines.filter((l) => l.startsWith('call ')), [
        'call ReadOne org.freedesktop.appearance color-scheme',
        'call Read org.freedesktop.appearance color-scheme',
      ]);
      await portalSwitch(s, m, d, portal, 'set 2', 'changed 2', 'light');
      assertNoPortalError(m);
    });
  });

  test('a portal without the setting leaves the GTK theme in charge', async (t) => {
    await withPortal(t, { theme: 'dark', portal: [] }, async ({ s, d, m, portal }) => {
      await portal.waitForLine('call ReadOne org.freedesktop.appearance color-scheme');
      await shows(s, m, d, 'dark');
      await portalSwitch(s, m, d, portal, 'set 2', 'changed 2', 'light');
      assertNoPortalError(m);
    });
  });

  for (const theme of ['dark', 'light']) {
    test(`no portal on the bus: the GTK theme (${theme}) decides and follows XSETTINGS, with no error`, async (t) => {
      await withPortal(t, { theme, portal: null }, async ({ s, d, m }) => {
        await shows(s, m, d, theme);
        const other = theme === 'dark' ? 'light' : 'dark';
        const from = m.stdoutLines().length;
        await s.setTheme(other);
        await frameQuery(d, other === 'dark');
        await m.waitForLine(REFUSED, { from });
        await hostShows(s, m, other);
        assertNoPortalError(m);
      });
    });
  }
});

// The host page's first load waits for the portal's first answer, up to a bound (200 ms): a
// portal that D-Bus starts on demand answers late, and a page loaded before the answer starts
// light, switches to dark and asks for the window's theme twice. Within the bound the page
// starts dark and asks once; past it the page loads without the answer and follows it when it
// comes. The refusals are counted up to a marker: a theme-change message from the dashboard,
// whose own refusal comes after every earlier one.
describe('the first load and a slow settings portal', { concurrency: TEST_CONCURRENCY }, () => {
  const WEBSITE = themeLine('dark');
  const cases = [
    { delay: 0, refusals: [1] },
    { delay: 150, refusals: [1] },
    // Past the bound the load goes ahead; it depends on when the page runs its script whether
    // the answer comes before it (one request) or after (light first, then dark: two).
    { delay: 500, refusals: [1, 2] },
  ];
  for (const { delay: replyDelay, refusals } of cases) {
    test(`a portal answering after ${replyDelay} ms: the page ends dark with ${refusals.join(' or ')} window-theme request(s)`, async (t) => {
      const portal = ['--color-scheme', '1', '--reply-delay', String(replyDelay)];
      await withPortal(t, { theme: 'light', portal }, async ({ s, d, m, portal: p }) => {
        await p.waitForLine('answered ReadOne');
        await shows(s, m, d, 'dark');
        d.command({ do: 'post', message: { type: PROTOCOL.kThemeChangeType, theme: 'dark' } });
        const marker = await m.waitForLineIndex(WEBSITE);
        await m.waitForLine(REFUSED, { from: marker });
        const before = m.stdoutLines().slice(0, marker).filter((l) => l === REFUSED).length;
        assert.ok(refusals.includes(before), `${before} window-theme requests before the dashboard's theme: ${JSON.stringify(m.stdoutLines())}`);
        assertNoPortalError(m);
      });
    });
  }
});
