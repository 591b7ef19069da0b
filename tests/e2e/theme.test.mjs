// Theme synchronisation in the real binary: the host page follows the system appearance
// (XSETTINGS) until the dashboard reports a theme, then only the dashboard; every window-theme
// request is refused and logged while the native window keeps the system's appearance; each
// frame load logs a line and sends the dashboard one request-theme object. What the user sees
// is read from the screen: the page background behind the transparent sample dashboard and the
// host page's 1px white border.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { describe, test } from 'node:test';

import { SCREEN, withMirvolt, TEST_CONCURRENCY } from './harness.mjs';
import {
  DARK_QUERY, EXPECTED_LINE, FRAME_LOAD, HOST_BACKGROUND, LOADED, PROTOCOL, REFUSED, themeLine,
} from './lib/expected.mjs';
import { delay } from './lib/process.mjs';

const HOST_ORIGIN = 'mirvolt://localhost';
const BORDER = '#ffffff';
const isRequestTheme = (r) => r.kind === 'message' && r.data && r.data.type === PROTOCOL.kRequestThemeType;

const count = (lines, line) => lines.filter((l) => l === line).length;

/** Waits for `line` at index `from` or later; resolves with its index. */
function lineAt(m, line, { from = 0, timeout = 15000 } = {}) {
  return m.waitForLineIndex(line, { from, timeout });
}

// ---------------------------------------------------------------------------------------------
// The screen

/**
 * Points of the web view to read, relative to its top left corner: inside the frame well away
 * from the dashboard's content, on the host page's border (the web view's outermost pixels)
 * and on the first pixel inside the border on each side.
 */
function viewPoints(w, h) {
  return {
    inside: [[Math.round(w * 0.25), Math.round(h * 0.8)], [Math.round(w * 0.75), Math.round(h * 0.8)], [Math.round(w / 2), h - 20]],
    border: [[0, Math.round(h / 2)], [w - 1, Math.round(h / 2)], [Math.round(w / 2), 0], [Math.round(w / 2), h - 1], [0, 0], [w - 1, h - 1]],
    withinBorder: [[1, Math.round(h * 0.8)], [w - 2, Math.round(h * 0.8)], [Math.round(w / 2), 1], [Math.round(w / 2), h - 2]],
  };
}

/** Reads the web view's pixels off the screen: one screenshot, raw RGB. */
async function screen(s, m, dir) {
  const g = await m.geometry();
  const bar = await m.menuBarHeight();
  const view = { x: g.x, y: g.y + bar, width: g.width, height: g.height - bar };
  const file = path.join(dir, 'screen.rgb');
  const points = viewPoints(view.width, view.height);
  return {
    view,
    async read() {
      const r = await s.run('import', ['-window', 'root', '-depth', '8', `rgb:${file}`]);
      if (r.code !== 0) throw new Error(`screenshot failed: ${r.stderr}`);
      const buf = fs.readFileSync(file);
      assert.equal(buf.length, SCREEN.width * SCREEN.height * 3);
      const at = ([x, y]) => {
        const i = ((view.y + y) * SCREEN.width + view.x + x) * 3;
        return `#${[buf[i], buf[i + 1], buf[i + 2]].map((b) => b.toString(16).padStart(2, '0')).join('')}`;
      };
      const out = {};
      for (const [kind, list] of Object.entries(points)) out[kind] = list.map((p) => `${p.join(',')} ${at(p)}`);
      return out;
    },
    expected(theme) {
      const bg = HOST_BACKGROUND[theme];
      return {
        inside: points.inside.map((p) => `${p.join(',')} ${bg}`),
        border: points.border.map((p) => `${p.join(',')} ${BORDER}`),
        withinBorder: points.withinBorder.map((p) => `${p.join(',')} ${bg}`),
      };
    },
    /**
     * Waits until the screen shows the page in `theme`: the root background changes at once,
     * but the screen follows with the next paint.
     */
    async shows(theme, { timeout = 5000 } = {}) {
      const want = this.expected(theme);
      const end = Date.now() + timeout;
      let seen;
      for (;;) {
        seen = await this.read();
        if (JSON.stringify(seen) === JSON.stringify(want)) return;
        if (Date.now() > end) break;
        await delay(100);
      }
      assert.deepEqual(seen, want, `the web view at ${JSON.stringify(view)} does not show the ${theme} page`);
    },
  };
}

function tempDir(t) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'mirvolt-e2e-theme-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  return dir;
}

// ---------------------------------------------------------------------------------------------
// The native window's appearance, as the dashboard frame's colour-scheme query reports it

/** Waits until the frame's colour-scheme query reports `theme`. */
function frameSchemeBecomes(d, theme) {
  return d.eval(`new Promise((resolve) => {
    const q = matchMedia('(prefers-color-scheme: dark)');
    const check = () => { if (q.matches === ${theme === 'dark'}) resolve(true); };
    q.addEventListener('change', check);
    check();
  })`, { timeout: 10000 });
}

async function frameScheme(d) {
  return (await d.eval(DARK_QUERY)) ? 'dark' : 'light';
}

// ---------------------------------------------------------------------------------------------

const WEBSITE = {
  object: (d, theme) => d.command({ do: 'post', message: { type: PROTOCOL.kThemeChangeType, theme } }),
  json: (d, theme) => d.command({ do: 'post-string', text: JSON.stringify({ type: PROTOCOL.kThemeChangeType, theme }) }),
};

/** The dashboard reports a theme; the page logs it and then the refusal of its request. */
async function websiteTheme(m, d, form, theme) {
  const from = m.stdoutLines().length;
  WEBSITE[form](d, theme);
  const updated = await lineAt(m, themeLine(theme), { from });
  await lineAt(m, REFUSED, { from: updated + 1 });
}

describe('theme synchronisation', { concurrency: TEST_CONCURRENCY }, () => {
  test('system dark at start: one refused request and the dark page in its white border; system switches followed until the dashboard reports a theme, then only the dashboard', async (t) => {
    const dir = tempDir(t);
    await withMirvolt(t, { theme: 'dark', dashboard: { answer: 'none', transparent: true } }, async ({ s, d, m }) => {
      const load = await d.waitFor(FRAME_LOAD, { timeout: 20000 });
      assert.equal(load.transparent, true);
      await m.waitForLine(LOADED, { timeout: 20000 });
      await m.waitForLine(REFUSED, { timeout: 20000 });
      await d.waitFor((r) => isRequestTheme(r) && r.page === load.page);
      await d.waitFor((r) => r.kind === 'control-open' && r.page === load.page);
      assert.equal(await frameScheme(d), 'dark');

      const view = await screen(s, m, dir);
      await view.shows('dark');
      // The one request of "DOMContentLoaded", and nothing from the dashboard.
      assert.deepEqual(m.stdoutLines().filter((l) => l !== LOADED), [REFUSED]);

      // Each step: what changes, the theme the page then shows, and whether the page sends (and
      // logs the refusal of) a request of its own on a system switch.
      const steps = [
        { system: 'light', page: 'light', request: true },
        { system: 'dark', page: 'dark', request: true },
        { system: 'light', page: 'light', request: true },
        // From here on the dashboard decides; the window stays with the system.
        { website: 'object', theme: 'dark', page: 'dark' },
        { system: 'dark', page: 'dark', request: false },
        { system: 'light', page: 'dark', request: false },
        { website: 'json', theme: 'light', page: 'light' },
        { system: 'dark', page: 'light', request: false },
        { website: 'json', theme: 'dark', page: 'dark' },
        { website: 'object', theme: 'light', page: 'light' },
        { system: 'light', page: 'light', request: false },
      ];
      let refusals = 1;
      for (const step of steps) {
        const label = JSON.stringify(step);
        const from = m.stdoutLines().length;
        if (step.system) {
          await s.setTheme(step.system);
          if (step.request) {
            await m.waitForLine(REFUSED, { from });
            refusals++;
          }
          await frameSchemeBecomes(d, step.system);
          if (!step.request) {
            // The page has seen the switch by now (it shares the frame's rendering update).
            // A message from the dashboard that keeps the page's theme is the barrier after
            // which a request of the change listener would have been logged.
            await websiteTheme(m, d, 'object', step.page);
            refusals++;
            const lines = m.stdoutLines().slice(from);
            assert.deepEqual(lines, [themeLine(step.page), REFUSED], label);
          }
        } else {
          await websiteTheme(m, d, step.website, step.theme);
          refusals++;
          assert.deepEqual(m.stdoutLines().slice(from), [themeLine(step.theme), REFUSED], label);
        }
        await view.shows(step.page);
        // Refused requests leave the native window alone: it has the system's appearance.
        assert.equal(await frameScheme(d), s.theme, label);
        assert.equal(count(m.stdoutLines(), REFUSED), refusals, label);
      }

      assert.equal(count(m.stdoutLines(), LOADED), 1);
      for (const line of m.stdoutLines()) assert.match(line, EXPECTED_LINE);
    });
  });

  test('every frame load logs a line and sends one request-theme object; the dashboard\u2019s answer, as object or JSON text, sets the theme', async (t) => {
    const dir = tempDir(t);
    await withMirvolt(t, { theme: 'light', dashboard: { answer: 'none', transparent: true } }, async ({ s, d, m }) => {
      const pages = [];
      // Waits for the next page's load in the frame, its line and its theme request, and for
      // its command stream, so that the next command reaches it.
      const nextLoad = async (from, where) => {
        const load = await d.waitFor((r) => r.kind === 'load' && r.inFrame && !pages.includes(r.page), { timeout: 20000 });
        pages.push(load.page);
        assert.equal(load.href, `${d.origin}${where}`);
        await m.waitForLine(LOADED, { from, timeout: 20000 });
        const request = await d.waitFor((r) => isRequestTheme(r) && r.page === load.page);
        assert.deepEqual({ data: request.data, dataType: request.dataType, origin: request.origin, fromParent: request.fromParent },
          { data: { type: PROTOCOL.kRequestThemeType }, dataType: 'object', origin: HOST_ORIGIN, fromParent: true });
        await d.waitFor((r) => r.kind === 'control-open' && r.page === load.page);
        return load;
      };

      await nextLoad(0, `/${PROTOCOL.kFrameFragment}`);
      await m.waitForLine(REFUSED, { timeout: 20000 });
      const view = await screen(s, m, dir);
      await view.shows('light');

      // Each way of loading the frame again, with how the newly loaded dashboard answers the
      // theme request and the theme the page then shows.
      const RELOAD = (d) => d.command({ do: 'reload' });
      // The page unloads, so no eval result is awaited.
      const evalIn = (code) => (d) => d.command({ do: 'eval', code: `${code}; true` });
      const steps = [
        { how: 'the reload command', load: RELOAD, answer: 'object', theme: 'dark', page: 'dark', at: `/${PROTOCOL.kFrameFragment}` },
        { how: 'location.reload()', load: evalIn('location.reload()'), answer: 'string', theme: 'light', page: 'light', at: `/${PROTOCOL.kFrameFragment}` },
        { how: 'a navigation to another document', load: evalIn('location.href = location.origin + "/?next=1"'),
          answer: 'object', theme: 'dark', page: 'dark', at: '/?next=1' },
        // A dashboard that does not answer leaves the page as the last answer left it.
        { how: 'the reload command, no answer', load: RELOAD, answer: 'none', theme: 'light', page: 'dark', at: '/?next=1' },
        { how: 'a form submission', answer: 'string', theme: 'light', page: 'light', at: '/?',
          load: evalIn('const f = document.createElement("form"); f.action = "/"; document.body.append(f); f.submit()') },
      ];
      for (const step of steps) {
        await d.configure({ answer: step.answer, theme: step.theme });
        const from = m.stdoutLines().length;
        step.load(d);
        await nextLoad(from, step.at);
        if (step.answer !== 'none') {
          const updated = await lineAt(m, themeLine(step.theme), { from });
          await lineAt(m, REFUSED, { from: updated + 1 });
          const answered = await d.waitFor((r) => r.kind === 'answered' && r.page === pages.at(-1));
          assert.equal(answered.form, step.answer, step.how);
        } else {
          // The dashboard's own report of the request it left unanswered is the barrier.
          await d.eval('true');
        }
        assert.deepEqual(m.stdoutLines().slice(from).filter((l) => l !== REFUSED),
          step.answer === 'none' ? [LOADED] : [LOADED, themeLine(step.theme)], step.how);
        await view.shows(step.page);
        assert.equal(await frameScheme(d), 'light', step.how);
      }

      // One line and one request per load, none twice.
      assert.equal(count(m.stdoutLines(), LOADED), pages.length);
      const requests = d.reports().filter(isRequestTheme);
      assert.deepEqual(requests.map((r) => r.page), pages);
      // Every message the dashboard had is a theme request from the host page.
      assert.deepEqual(d.reports().filter((r) => r.kind === 'message' && !isRequestTheme(r)), []);
      for (const line of m.stdoutLines()) assert.match(line, EXPECTED_LINE);
    });
  });
});
