// The window's own notice over the web view: why the dashboard cannot be shown (each cause in
// plain words, on standard error once and on screen), how it recovers (by itself for network
// causes, by "Try again" for a refusal), and the short notice for a new window or a download the
// user's click asked for, which Mirvolt drops. The notice is found on screen from the program's
// trace of where it is, and read back as pixels there; its button is clicked there.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { describe, test } from 'node:test';

import { cleanup, launchMirvolt, startDashboard, withMirvolt, TEST_CONCURRENCY } from './harness.mjs';
import { assertOnlyHostPageLines, lineCounter } from './lib/console_lines.mjs';
import { FRAME_LOAD, TRACE } from './lib/expected.mjs';
import { delay } from './lib/process.mjs';
import { greyRange, settled, webViewRect } from './lib/screen.mjs';
import { countOf, stderrLines } from './lib/stderr_lines.mjs';
import { BUTTON_CLICKED, BUTTON_IGNORED, clickButton, clickLink, installBrowser, noticesShown, waitForNotice } from './lib/window_notice.mjs';

const SYSTEM_BUNDLE = '/etc/ssl/certs/ca-certificates.crt';
const HOST = 'dashboard.test';
const REACH = `Mirvolt cannot reach ${HOST}: `;
const FRAMING = `Mirvolt cannot show ${HOST}: the site does not allow itself to be shown inside another page (`;


/** The screen shows the notice: a dark box with light text where the program says it is. */
async function assertOnScreen(s, m, notice) {
  const g = await m.geometry();
  const rect = { x: g.x + notice.box.x, y: g.y + notice.box.y, width: notice.box.width, height: notice.box.height };
  const grey = await settled(() => greyRange(s, rect), (r) => r.min < 100 && r.max > 180);
  assert.ok(grey.min < 100 && grey.max > 180, `the notice box is drawn at ${JSON.stringify(rect)}: grey ${JSON.stringify(grey)}`);
}

const waitForStderrLine = (m, text, timeout = 60000) =>
  m.proc.when(() => stderrLines(m).includes(text), { timeout, what: `the line "${text}" on standard error` });

const TRY_TRACE = 'mirvolt: loading the host page again';
// What the window says while the dashboard's document has not answered, after this long.
const WAITING = `Waiting for ${HOST} to answer\u2026`;
const WAIT_MS = 4000;

async function closeWithStatusZero(m) {
  await m.closeByWindowManager();
  assert.deepEqual(await m.waitForExit({ timeout: 20000 }), { code: 0, signal: null });
  await m.stop();
}

// Each cause: how to bring it about, the line on standard error, and whether it is tried again by itself.
const CAUSES = [
  { name: 'nothing listening', dashboard: { port: 48999 }, line: `${REACH}nothing answers on port 48443.`, retries: true },
  { name: 'a name that does not resolve', dashboard: { host: 'elsewhere.test' }, line: `${REACH}its name does not resolve.`, retries: true },
  { name: 'a connection closed before the answer', configure: { reset: true }, line: `${REACH}the connection was dropped.`, retries: true },
  { name: 'an untrusted certificate', launch: { caBundle: SYSTEM_BUNDLE }, line: `${REACH}the site's certificate is not trusted (issuer unknown).` },
  { name: 'X-Frame-Options', configure: { frameOptions: 'SAMEORIGIN' }, line: `${FRAMING}X-Frame-Options: sameorigin).`, refused: true },
  { name: 'frame-ancestors \u2019self\u2019', configure: { frameAncestors: "'self'" }, line: `${FRAMING}Content-Security-Policy: frame-ancestors 'self').`, refused: true },
  { name: 'frame-ancestors *, which covers no custom scheme', configure: { frameAncestors: '*' }, line: `${FRAMING}Content-Security-Policy: frame-ancestors *).`, refused: true },
];

describe('failure notice', { concurrency: TEST_CONCURRENCY }, () => {
  for (const c of CAUSES) {
    test(`${c.name}: named on standard error and over the web view`, async (t) => {
      await withMirvolt(t, { dashboard: c.dashboard ?? {}, launch: false }, async ({ s, d }) => {
        if (c.configure) await d.configure(c.configure);
        const m = await launchMirvolt(s, { ...d, ...(c.launch ?? {}) }, { env: TRACE });
        cleanup(t, m);
        const lines = lineCounter(m);
        await waitForStderrLine(m, c.line);
        const notice = await waitForNotice(m, (text) => text.startsWith(c.line));
        const rest = notice.text.slice(c.line.length);
        if (c.retries) assert.match(rest, /^ Trying again (in \d+ s|now)\.$/);
        else assert.equal(rest, '');
        assert.ok(notice.button || /now\.$/.test(rest), 'Try again is offered');
        await assertOnScreen(s, m, notice);
        if (c.refused) assert.deepEqual(d.reports().filter(FRAME_LOAD), [], 'the engine did not show the refused page either');
        assert.equal(stderrLines(m).filter((l) => l === c.line).length, 1, 'the cause is written once');
        assertOnlyHostPageLines(lines);
        t.diagnostic(`${c.name}: "${notice.text}"`);
        await closeWithStatusZero(m);
      });
    });
  }

  test('the dashboard comes back: the window loads it by itself and the notice goes', async (t) => {
    await withMirvolt(t, { launch: false }, async ({ s, d }) => {
      await d.listen(false);
      const m = await launchMirvolt(s, d, { env: TRACE });
      cleanup(t, m);
      const line = `${REACH}nothing answers on port 48443.`;
      // The first automatic try has failed too: the delay has grown.
      await waitForNotice(m, (text) => text === `${line} Trying again in 4 s.`);
      await d.listen(true);
      await d.waitFor(FRAME_LOAD, { timeout: 60000 });
      await m.proc.when(() => stderrLines(m).includes('mirvolt: notice hidden'), { timeout: 30000, what: 'the notice to go' });
      assert.equal(stderrLines(m).filter((l) => l === line).length, 1, 'the cause is written once, not once a try');
      await closeWithStatusZero(m);
    });
  });

  test('a dashboard slow to answer: the window says what it waits for until it answers, and not when it answers at once', async (t) => {
    await withMirvolt(t, { launch: false }, async ({ s, d }) => {
      await d.configure({ delay: 9000 });
      const m = await launchMirvolt(s, d, { env: TRACE });
      cleanup(t, m);
      const notice = await waitForNotice(m, (text) => text === WAITING, { timeout: 30000 });
      assert.equal(notice.button, null, 'nothing to click while the load is under way');
      await assertOnScreen(s, m, notice);
      assert.deepEqual(d.reports().filter(FRAME_LOAD), [], 'shown before the dashboard answered');
      await d.waitFor(FRAME_LOAD, { timeout: 40000 });
      await waitForStderrLine(m, 'mirvolt: notice hidden', 20000);

      // The host page again (Alt+Home), with a dashboard that answers at once: past the wait,
      // no notice at all.
      await d.configure({ delay: 0 });
      d.clear();
      const shownBefore = noticesShown(m).length;
      await s.xdotool('windowactivate', '--sync', await m.waitForWindow());
      await s.xdotool('key', '--clearmodifiers', 'alt+Home');
      const again = await d.waitFor(FRAME_LOAD, { timeout: 20000 });
      await d.waitFor((r) => r.kind === 'answered' && r.page === again.page, { timeout: 20000 });
      await delay(WAIT_MS + 1500);
      assert.deepEqual(noticesShown(m).slice(shownBefore), [], 'no notice for a dashboard that answered at once');
      assert.ok(!stderrLines(m).some((l) => l.startsWith(REACH) || l.startsWith(FRAMING)), 'no failure is named');
      await closeWithStatusZero(m);
    });
  });

  test('a sign-in dialog held open past the wait shows no waiting notice; the wait starts over once it closes', async (t) => {
    await withMirvolt(t, { launch: false }, async ({ s, d }) => {
      // The challenge comes at once; the signed-in document is slow to answer.
      await d.configure({ signIn: 'ann:s3cret', delay: 9000 });
      const m = await launchMirvolt(s, d, { env: TRACE });
      cleanup(t, m);
      await waitForStderrLine(m, 'mirvolt: a page dialog opened', 20000);
      await delay(WAIT_MS + 2000);
      assert.deepEqual(noticesShown(m), [], 'no notice while the dialog waits for the user');
      assert.ok(!stderrLines(m).includes("mirvolt: waiting for the dashboard's answer"), 'no waiting traced');
      await s.xdotool('windowactivate', '--sync', await m.waitForWindow());
      await s.xdotool('type', '--delay', '20', 'ann');
      await s.xdotool('key', 'Tab');
      await s.xdotool('type', '--delay', '20', 's3cret');
      await s.xdotool('key', 'Return');
      await waitForStderrLine(m, 'mirvolt: a page dialog closed', 20000);
      const notice = await waitForNotice(m, (text) => text === WAITING, { timeout: 30000 });
      assert.deepEqual(d.reports().filter(FRAME_LOAD), [], 'shown before the signed-in document answered');
      assert.equal(notice.button, null);
      await d.waitFor(FRAME_LOAD, { timeout: 40000 });
      await waitForStderrLine(m, 'mirvolt: notice hidden', 20000);
      await closeWithStatusZero(m);
    });
  });

  test('a page that asks its own address as it loads: its document decides, not the answer to that request', async (t) => {
    await withMirvolt(t, { launch: false }, async ({ s, d }) => {
      await d.configure({ selfFetch: true });
      const m = await launchMirvolt(s, d, { env: TRACE });
      cleanup(t, m);
      await d.waitFor(FRAME_LOAD, { timeout: 60000 });
      const settled = (l) => l === 'mirvolt: dashboard frame document shown' || l.startsWith('Mirvolt cannot');
      await m.proc.when(() => stderrLines(m).some(settled), { timeout: 30000, what: 'the frame document settled' });
      assert.deepEqual(stderrLines(m).filter(settled), ['mirvolt: dashboard frame document shown']);
      assert.ok(d.requests().some((r) => r.method === 'POST' && r.path === '/'), 'the page asked its own address');
      await closeWithStatusZero(m);
    });
  });

  test('a framing refusal is tried again only when the user asks', async (t) => {
    await withMirvolt(t, { launch: false }, async ({ s, d }) => {
      await d.configure({ frameOptions: 'deny' });
      const m = await launchMirvolt(s, d, { env: TRACE });
      cleanup(t, m);
      const notice = await waitForNotice(m, (text) => text === `${FRAMING}X-Frame-Options: deny).`);
      assert.ok(notice.button, 'Try again');
      assert.ok(!stderrLines(m).includes(TRY_TRACE), 'no try by itself');
      await d.configure({ frameOptions: '' });
      await clickButton(s, m, notice);
      await d.waitFor(FRAME_LOAD, { timeout: 30000 });
      await m.proc.when(() => stderrLines(m).includes('mirvolt: notice hidden'), { timeout: 30000, what: 'the notice to go' });
      assert.equal(stderrLines(m).filter((l) => l === TRY_TRACE).length, 1, 'one try, the user’s');
      await closeWithStatusZero(m);
    });
  });
});

describe('the notice\u2019s own strip', { concurrency: TEST_CONCURRENCY }, () => {
  test('an error page\u2019s heading at its top stays in view beside the notice', async (t) => {
    await withMirvolt(t, { launch: false }, async ({ s, d }) => {
      await d.configure({ status: 404 });
      const m = await launchMirvolt(s, d, { env: TRACE });
      cleanup(t, m);
      const notice = await waitForNotice(m, (text) => text === `Mirvolt cannot show ${HOST}: the site answered with HTTP status 404.`);
      await assertOnScreen(s, m, notice);
      // The error page is the dashboard's page: it reports where its heading is in its viewport.
      await d.waitFor(FRAME_LOAD, { timeout: 20000 });
      const heading = await d.eval(`(() => { const r = document.querySelector('h1').getBoundingClientRect();
        return { top: r.top, bottom: r.bottom, innerHeight }; })()`);
      const g = await m.geometry();
      const view = await webViewRect(m, await m.webViewSize());
      const noticeBottom = g.y + notice.box.y + notice.box.height;
      assert.ok(view.y >= noticeBottom, `the page starts at ${view.y}, below the notice, which ends at ${noticeBottom}`);
      assert.ok(heading.top >= 0 && heading.bottom <= heading.innerHeight, `the heading is inside the viewport: ${JSON.stringify(heading)}`);
      // And on screen: the notice's strip ends where the page begins, so the heading's first
      // rows are page pixels, not the notice's dark box.
      const headingRect = { x: view.x + 1, y: view.y + 1 + Math.ceil(heading.top), width: Math.min(300, view.width - 2), height: Math.max(1, Math.floor(heading.bottom - heading.top)) };
      const grey = await greyRange(s, headingRect);
      assert.ok(grey.max > 180, `the heading's place shows the light page: grey ${JSON.stringify(grey)}`);
      await closeWithStatusZero(m);
    });
  });
});

describe('dropped-request notice', { concurrency: TEST_CONCURRENCY }, () => {
  test('a clicked new-window link: the notice offers the browser, which opens only on the user\u2019s click', async (t) => {
    await withMirvolt(t, { launch: false }, async ({ s, d }) => {
      const opened = installBrowser(s);
      const m = await launchMirvolt(s, d, { env: TRACE });
      cleanup(t, m);
      const target = 'https://elsewhere.test/report?id=7';
      await clickLink(s, m, d, { href: target, target: '_blank' });
      const notice = await waitForNotice(m, (text) => text === 'Mirvolt does not open new windows');
      assert.ok(notice.button, 'Open in Browser');
      await assertOnScreen(s, m, notice);
      assert.equal(fs.existsSync(opened), false, 'nothing opened before the click on the notice');
      await clickButton(s, m, notice);
      const got = await settled(() => (fs.existsSync(opened) ? fs.readFileSync(opened, 'utf8') : ''), (v) => v.includes('\n'), { timeout: 30000 });
      assert.equal(got, `${target}\n`);
      await closeWithStatusZero(m);
    });
  });

  test('a double-click whose first click brings the notice does not press its button', async (t) => {
    await withMirvolt(t, { launch: false }, async ({ s, d }) => {
      const opened = installBrowser(s);
      const m = await launchMirvolt(s, d, { env: TRACE });
      cleanup(t, m);
      // Where the button comes: from a first notice, left to go by itself.
      await clickLink(s, m, d, { href: 'https://elsewhere.test/first', target: '_blank' });
      const first = await waitForNotice(m, (text) => text === 'Mirvolt does not open new windows');
      await m.proc.when(() => stderrLines(m).includes('mirvolt: notice hidden'), { timeout: 30000, what: 'the first notice to go' });
      const g = await m.geometry();
      const view = await webViewRect(m, await m.webViewSize());
      const b = first.button;
      const at = { x: g.x + b.x + Math.floor(b.width / 2), y: g.y + b.y + Math.floor(b.height / 2) };
      // The page puts a new-window link of its own right there, and the user double-clicks it.
      const target = 'https://elsewhere.test/lure';
      await d.eval(`(() => {
        const a = document.createElement('a');
        a.href = ${JSON.stringify(target)}; a.target = '_blank'; a.id = 'lure';
        a.style.cssText = 'position:fixed;display:block;z-index:99;background:#c00;left:' + (${at.x - view.x - 1} - 60) + 'px;top:' + (${at.y - view.y - 1} - 30) + 'px;width:120px;height:60px';
        document.body.append(a);
        return true;
      })()`);
      await s.xdotool('windowactivate', '--sync', await m.waitForWindow());
      // The second press lands on the button only once the notice is there: until then both
      // presses are the page's, and the user tries again.
      for (let tries = 0; countOf(m, BUTTON_IGNORED) === 0; tries++) {
        assert.ok(tries < 5, 'the second press reached the button');
        const hiddenBefore = countOf(m, 'mirvolt: notice hidden');
        d.clear();
        await s.xdotool('mousemove', at.x, at.y, 'click', '--repeat', '2', '--delay', '120', '1');
        await d.waitFor((r) => r.kind === 'mouse' && r.type === 'mousedown');
        await m.proc.when(() => countOf(m, BUTTON_IGNORED) > 0 || fs.existsSync(opened)
          || d.reports().filter((r) => r.kind === 'mouse' && r.type === 'mousedown').length === 2,
        { timeout: 20000, what: 'the second press, on the page or on the button' });
        assert.equal(fs.existsSync(opened), false, 'the second press opened nothing');
        if (countOf(m, BUTTON_IGNORED) === 0) {
          await m.proc.when(() => countOf(m, 'mirvolt: notice hidden') > hiddenBefore, { timeout: 30000, what: 'the notice to go' });
        }
      }
      assert.equal(countOf(m, BUTTON_CLICKED), 0, 'the button did not act');
      assert.equal(fs.existsSync(opened), false, 'nothing was opened');
      // The notice is still there, and a click of the user's on it later is taken.
      const lure = noticesShown(m).at(-1);
      await clickButton(s, m, lure);
      const got = await settled(() => (fs.existsSync(opened) ? fs.readFileSync(opened, 'utf8') : ''), (v) => v.includes('\n'), { timeout: 30000 });
      assert.equal(got, `${target}\n`);
      await closeWithStatusZero(m);
    });
  });

  // Each name as the notice shows it. A right-to-left override would show the second as
  // "invoiceexe.pdf".
  const DOWNLOADS = [
    { name: 'named by the server', link: { href: '/files/report.csv' }, shown: 'report.csv' },
    { name: 'named with a bidi override', link: { href: '/files/invoice%E2%80%AEfdp.exe' }, shown: 'invoicefdp.exe' },
  ];
  for (const c of DOWNLOADS) {
    test(`a clicked download link names the file it did not save, in the order of its characters: ${c.name}`, async (t) => {
      await withMirvolt(t, { launch: false }, async ({ s, d }) => {
        const m = await launchMirvolt(s, d, { env: TRACE });
        cleanup(t, m);
        await clickLink(s, m, d, c.link);
        const notice = await waitForNotice(m, (text) => text.startsWith('Mirvolt does not save downloads'));
        assert.equal(notice.text, `Mirvolt does not save downloads: ${c.shown}`);
        assert.equal(notice.button, null);
        await assertOnScreen(s, m, notice);
        await closeWithStatusZero(m);
      });
    });
  }

  test('1,000 scripted new windows and downloads show nothing', async (t) => {
    await withMirvolt(t, { launch: false }, async ({ s, d }) => {
      const m = await launchMirvolt(s, d, { env: TRACE });
      cleanup(t, m);
      const page = (await d.waitFor(FRAME_LOAD)).page;
      await d.eval(`(() => {
        for (let i = 0; i < 500; i++) window.open('https://elsewhere.test/?n=' + i, '_blank');
        for (let i = 0; i < 500; i++) {
          const a = document.createElement('a');
          a.href = '/files/scripted-' + i + '.csv';
          if (i % 2) a.download = 'scripted-' + i + '.csv';
          a.click();
        }
        return true;
      })()`);
      // A click of the user's after the flood: its notice is the first one there is.
      await clickLink(s, m, d, { href: 'https://elsewhere.test/after', target: '_blank' });
      await waitForNotice(m, (text) => text === 'Mirvolt does not open new windows');
      assert.deepEqual(noticesShown(m).map((n) => n.text), ['Mirvolt does not open new windows']);
      t.diagnostic(`page ${page}: 1,000 scripted requests, ${noticesShown(m).length} notice (the user's)`);
      await closeWithStatusZero(m);
    });
  });
});
