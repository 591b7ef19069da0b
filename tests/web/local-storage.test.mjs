// The dashboard frame's storage script (src/core/page_scripts/js/local_storage.js, as the build
// filled it in, with the run-time values added here as the shell adds them) in Chromium, in
// pages routed to stand-in origins: where it acts, what it restores before the page's first
// script, what it reports to a stand-in of the shell's handler, and the host page's last ask.

import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { HOST_ORIGIN, LIMIT, PAGE_SCRIPTS_DIR, PROTOCOL, launchBrowser } from './harness.mjs';

// Origins of the host page's own site, as Chromium keeps no storage for a frame of another site
// in a fresh context; the script tells them apart by origin all the same.
const DASHBOARD = 'http://dashboard.mirvolt.localhost';
const OTHER = 'http://other.mirvolt.localhost';
// Look-alikes: the dashboard's host at another port, the host page's host at another port.
const DASHBOARD_PORT = 'http://dashboard.mirvolt.localhost:8080';
const HOST_PORT = 'http://mirvolt.localhost:8080';
const HANDLER = PROTOCOL.kStorageHandler;
const FINAL_ASK = { [PROTOCOL.kShellMessageField]: PROTOCOL.kFinalMapRequest };

let browser;
let source;

before(async () => {
  source = await readFile(path.join(PAGE_SCRIPTS_DIR, 'local_storage.js'), 'utf8');
  browser = await launchBrowser();
});
after(async () => { await browser?.close(); });

// The script as the shell fills it in; `saved` is the items to restore, or null.
function filled(saved) {
  return source
    .replaceAll('__MIRVOLT_APP_ORIGIN__', HOST_ORIGIN)
    .replaceAll('__MIRVOLT_DASHBOARD_ORIGIN__', DASHBOARD)
    .replaceAll('__MIRVOLT_STORAGE_POLL_MS__', '50')
    .replaceAll('__MIRVOLT_SAVED_ITEMS__', saved === null ? 'null' : JSON.stringify(JSON.stringify(saved)));
}

// A page of `origin` holding the frames at `children` (each [origin, its own children]); every
// page records its storage as its first script found it (by key, as a "__proto__" key is no
// property of the Storage object), and every message it receives.
function markup(children) {
  const frames = children.map(([origin, inner], i) =>
    `<iframe name="f${i}" src="${origin}/?frames=${encodeURIComponent(JSON.stringify(inner))}"></iframe>`).join('');
  return `<!DOCTYPE html><html><head><script>
    window.__atStart = Object.fromEntries(Array.from({ length: localStorage.length },
      (_, i) => [localStorage.key(i), localStorage.getItem(localStorage.key(i))]));
    window.__messages = [];
    addEventListener('message', (e) => window.__messages.push(e.data));
  </script></head><body>${frames}</body></html>`;
}

// Takes the storage script's timer from it: each look is then made by the test, one at a time.
function lookByHand() {
  window.__looks = [];
  window.setInterval = (look) => window.__looks.push(look);
}

async function open({ top = HOST_ORIGIN, frames = [[DASHBOARD, []]], saved = null, seed = null, byHand = false } = {}) {
  const context = await browser.newContext();
  await context.route('**/*', (route) => {
    const url = new URL(route.request().url());
    if (![HOST_ORIGIN, DASHBOARD, OTHER, DASHBOARD_PORT, HOST_PORT].includes(url.origin) || url.pathname !== '/') return route.abort();
    const inner = url.searchParams.has('frames') ? JSON.parse(url.searchParams.get('frames')) : frames;
    return route.fulfill({ status: 200, contentType: 'text/html', body: markup(inner) });
  });
  const page = await context.newPage();
  await page.addInitScript(([name, seedItems, dashboard]) => {
    window.__posts = [];
    window.webkit = { messageHandlers: { [name]: { postMessage: (text) => { window.__posts.push(text); } } } };
    if (seedItems && location.origin === dashboard) for (const [k, v] of Object.entries(seedItems)) localStorage.setItem(k, v);
  }, [HANDLER, seed, DASHBOARD]);
  if (byHand) await page.addInitScript(lookByHand);
  await page.addInitScript(filled(saved));
  await page.goto(`${top}/`);
  await page.waitForLoadState('load');
  return { page, close: () => context.close() };
}

// The frames of the page by their place: 'top', 'f0', 'f0/f0', ...
function frameAt(page, place) {
  if (place === 'top') return page.mainFrame();
  let frame = page.mainFrame();
  for (const name of place.split('/')) frame = frame.childFrames().find((f) => f.name() === name);
  return frame;
}

// The reports a frame posted, parsed here: a "__proto__" key would not survive the way back.
const posts = async (frame) => (await frame.evaluate(() => window.__posts)).map((text) => JSON.parse(text));

describe('the storage script', { concurrency: false }, () => {
  // [case, the page, where it reports (places), where it stays silent]
  const WHERE = [
    ['the dashboard frame under the host page', {}, ['f0'], ['top']],
    ['not a top-level visit of the dashboard', { top: DASHBOARD, frames: [] }, [], ['top']],
    ['not a frame of another origin under the host page', { frames: [[OTHER, []]] }, [], ['top', 'f0']],
    ['not a dashboard frame inside the dashboard frame', { frames: [[DASHBOARD, [[DASHBOARD, []]]]] }, ['f0'], ['f0/f0']],
    ['not a dashboard frame inside another site\'s frame', { frames: [[OTHER, [[DASHBOARD, []]]]] }, [], ['f0', 'f0/f0']],
    ['not a dashboard frame under another top page', { top: OTHER }, [], ['top', 'f0']],
    ['not a frame on the dashboard\'s host at another port', { frames: [[DASHBOARD_PORT, []]] }, [], ['top', 'f0']],
    ['not a dashboard frame under the host page\'s host at another port', { top: HOST_PORT }, [], ['top', 'f0']],
  ];
  for (const [name, setup, reports, silent] of WHERE) {
    test(`acts in ${name}`.replace('acts in not', 'acts not in'), LIMIT, async () => {
      const { page, close } = await open({ ...setup, saved: { token: 't' } });
      try {
        for (const place of reports) {
          const frame = frameAt(page, place);
          assert.deepEqual((await posts(frame))[0]?.kind, PROTOCOL.kStartReport, place);
          assert.deepEqual(await frame.evaluate(() => window.__atStart), { token: 't' }, place);
        }
        for (const place of silent) assert.deepEqual(await posts(frameAt(page, place)), [], place);
      } finally {
        await close();
      }
    });
  }

  // [case, saved items, storage the frame already has, what its first script finds]
  const RESTORES = [
    ['restores the saved items before the page\'s first script', { token: 't', __proto__x: 'p' }, null, { token: 't', __proto__x: 'p' }],
    ['restores a "__proto__" key as an item', JSON.parse('{"__proto__":"p"}'), null, JSON.parse('{"__proto__":"p"}')],
    ['restores nothing into storage that holds items', { token: 'old' }, { own: '1' }, { own: '1' }],
    ['restores nothing when the shell gives nothing', null, null, {}],
  ];
  for (const [name, saved, seed, atStart] of RESTORES) {
    test(name, LIMIT, async () => {
      const { page, close } = await open({ saved, seed });
      try {
        const frame = frameAt(page, 'f0');
        const found = await frame.evaluate(() => JSON.stringify(Object.entries(window.__atStart)));
        assert.equal(found, JSON.stringify(Object.entries(atStart)));
        // The start report carries what the document starts with.
        const [start] = await posts(frame);
        assert.equal(start.kind, PROTOCOL.kStartReport);
        assert.equal(JSON.stringify(Object.entries(start.items)), JSON.stringify(Object.entries(atStart)));
      } finally {
        await close();
      }
    });
  }

  test('reports a change once, an emptied storage too, each from the same document', LIMIT, async () => {
    const { page, close } = await open();
    try {
      const frame = frameAt(page, 'f0');
      const next = async (count) => {
        await frame.waitForFunction((n) => window.__posts.length >= n, count);
        return (await posts(frame))[count - 1];
      };
      await frame.evaluate(() => localStorage.setItem('token', 't'));
      const changed = await next(2);
      assert.deepEqual({ kind: changed.kind, items: changed.items }, { kind: PROTOCOL.kChangeReport, items: { token: 't' } });
      await frame.evaluate(() => localStorage.setItem('theme', 'dark'));
      const again = await next(3);
      assert.deepEqual(again.items, { token: 't', theme: 'dark' });
      await frame.evaluate(() => localStorage.clear());
      const emptied = await next(4);
      assert.deepEqual({ kind: emptied.kind, items: emptied.items }, { kind: PROTOCOL.kChangeReport, items: {} });
      const all = await posts(frame);
      assert.equal(new Set(all.map((p) => p.document)).size, 1);
      assert.deepEqual(all.filter((p) => p.kind === PROTOCOL.kChangeReport).length, 3);
    } finally {
      await close();
    }
  });

  // [case, steps in the dashboard frame, the items of the change reports each step sent]. An
  // emptying waits one look (the watch below may say first that the storage went away), each
  // time; one just before the page goes does not wait.
  const LOOKS = [
    ['an emptied storage goes out a look later, the second time too',
      ['set a', 'look', 'clear', 'look', 'look', 'set b', 'look', 'clear', 'look', 'look'],
      [[], [{ a: '1' }], [], [], [{}], [], [{ b: '1' }], [], [], [{}]]],
    ['a look that finds no change sends nothing', ['set a', 'look', 'look'], [[], [{ a: '1' }], []]],
    ['storage emptied as the page goes is reported at once', ['set a', 'look', 'clear', 'pagehide'],
      [[], [{ a: '1' }], [], [{}]]],
  ];
  for (const [name, steps, reports] of LOOKS) {
    test(name, LIMIT, async () => {
      const { page, close } = await open({ byHand: true });
      try {
        const frame = frameAt(page, 'f0');
        const sent = [];
        for (const step of steps) {
          sent.push(await frame.evaluate(([step, change]) => {
            const from = window.__posts.length;
            if (step === 'look') for (const look of window.__looks) look();
            else if (step === 'clear') localStorage.clear();
            else if (step === 'pagehide') dispatchEvent(new PageTransitionEvent('pagehide'));
            else localStorage.setItem(step.slice('set '.length), '1');
            return window.__posts.slice(from).map((text) => JSON.parse(text))
              .filter((p) => p.kind === change).map((p) => p.items);
          }, [step, PROTOCOL.kChangeReport]));
        }
        assert.deepEqual(sent, reports);
      } finally {
        await close();
      }
    });
  }

  test('answers the host page\'s last ask, and no one else\'s; the dashboard never sees the ask', LIMIT, async () => {
    const { page, close } = await open({ frames: [[DASHBOARD, [[OTHER, []]]]] });
    try {
      const dashboard = frameAt(page, 'f0');
      await dashboard.evaluate(() => localStorage.setItem('token', 'last'));
      // A frame inside the dashboard asks the same way: an ordinary message to the dashboard.
      await frameAt(page, 'f0/f0').evaluate((ask) => parent.postMessage(ask, '*'), FINAL_ASK);
      await dashboard.waitForFunction(() => window.__messages.length === 1);
      await page.evaluate((ask) => frames[0].postMessage(ask, '*'), FINAL_ASK);
      await dashboard.waitForFunction((kind) => window.__posts.some((p) => JSON.parse(p).kind === kind), PROTOCOL.kFinalReport);
      const finals = (await posts(dashboard)).filter((p) => p.kind === PROTOCOL.kFinalReport);
      assert.deepEqual(finals.map((p) => p.items), [{ token: 'last' }]);
      assert.deepEqual(await dashboard.evaluate(() => window.__messages), [FINAL_ASK]);
    } finally {
      await close();
    }
  });
});
