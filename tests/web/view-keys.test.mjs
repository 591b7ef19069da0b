// The view script (src/core/page_scripts/js/view_keys.js, as the build filled it in) in Chromium,
// with a stand-in for the native key handler of its world: what it must do where the key went.
// It asks about a trusted key only once the page's listeners have had it and none cancelled it,
// sends the key as it is (the core's matcher decides, tests/unit/menus/view_shortcuts_test.cpp), and
// carries out the command named in the answer, nothing else.
//
// Ordering, not time: answers settle in the order the keys were asked about, so once a later
// key's command has shown its effect, every earlier answer has been handled.

import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { HOST_ORIGIN, LIMIT, PAGE_SCRIPTS_DIR, PROTOCOL, launchBrowser } from './harness.mjs';

// A document that is not the host page: its reload is its own.
const PAGE = 'https://dash.test/';
const PAGE_HTML = `<!DOCTYPE html><html><body><input id="field">
<script>
  window.__log = [];
  addEventListener('keydown', (event) => {
    window.__log.push('page ' + event.key);
    if (event.key === 'c') event.preventDefault();
  });
</script></body></html>`;

// The stand-in handler: logs each question, answers with the name set for the key (or null).
function fakeKeyHandler(name) {
  window.__answers = {};
  window.__asked = [];
  window.webkit = {
    messageHandlers: {
      [name]: {
        postMessage(text) {
          window.__asked.push(text);
          (window.__log ??= []).push('asked ' + text);
          const key = JSON.parse(text)[0];
          return Promise.resolve(Object.hasOwn(window.__answers, key) ? window.__answers[key] : null);
        },
      },
    },
  };
}

let browser;
let script;
before(async () => {
  const source = await readFile(path.join(PAGE_SCRIPTS_DIR, 'view_keys.js'), 'utf8');
  script = source.replaceAll('__MIRVOLT_APP_ORIGIN__', HOST_ORIGIN);
  browser = await launchBrowser();
});
after(async () => { await browser?.close(); });

// A page of the context with the fake key handler and the script under test in every document,
// and the errors its documents throw.
async function scriptedPage(context) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.addInitScript(fakeKeyHandler, PROTOCOL.kViewKeyHandler);
  await page.addInitScript(script);
  return { page, errors };
}

async function openPage() {
  const context = await browser.newContext();
  await context.route('**/*', (route) => {
    const url = route.request().url();
    if (url.startsWith(PAGE)) return route.fulfill({ status: 200, contentType: 'text/html', body: PAGE_HTML });
    if (url === `${HOST_ORIGIN}/`) return route.fulfill({ status: 200, contentType: 'text/html', body: '<title>host</title>' });
    return route.abort();
  });
  const { page, errors } = await scriptedPage(context);
  await page.goto(PAGE);
  await page.focus('#field');
  return { page, errors, close: () => context.close() };
}

// Asks one more key, answered with nothing, and waits for its question: every key before it
// has been asked about by then, or never will be.
async function fence(page) {
  const before = await page.evaluate(() => window.__asked.length);
  await page.keyboard.press('F12');
  await page.waitForFunction((n) => window.__asked.length > n, before);
  return page.evaluate(() => window.__asked.slice(0, -1));
}

describe('what the view script asks about', { concurrency: false }, () => {
  let page;
  let close;
  before(async () => { ({ page, close } = await openPage()); });
  after(async () => { await close?.(); });

  // [case, what the user or the page does, the questions it gives: [key, ctrl, alt, shift, meta]]
  const CASES = [
    ['a key the page leaves alone, after the page has had it', () => page.keyboard.press('a'), [['a', false, false, false, false]]],
    // Each modifier is a key press of its own, asked about too: the core refuses a lone one.
    ['every modifier as the engine reports it', () => page.keyboard.press('Control+Alt+F5'),
      [['Control', true, false, false, false], ['Alt', true, true, false, false], ['F5', true, true, false, false]]],
    ['Shift with the key value it gives', () => page.keyboard.press('Shift+F5'),
      [['Shift', false, false, true, false], ['F5', false, false, true, false]]],
    ['Meta is sent for the core to refuse', () => page.keyboard.press('Meta+r'),
      [['Meta', false, false, false, true], ['r', false, false, false, true]]],
    ['a key the page cancels is not asked about', () => page.keyboard.press('c'), []],
    ['a key a page script made up is not asked about', () => page.evaluate(() => {
      document.getElementById('field').dispatchEvent(new KeyboardEvent('keydown', { key: 'F5', bubbles: true }));
      window.dispatchEvent(new KeyboardEvent('keydown', { key: 'r', ctrlKey: true }));
      document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'Home', altKey: true, bubbles: true }));
    }), []],
  ];
  for (const [name, act, expected] of CASES) {
    test(name, LIMIT, async () => {
      await page.evaluate(() => { window.__asked.length = 0; window.__log.length = 0; });
      await act();
      assert.deepEqual((await fence(page)).map((text) => JSON.parse(text)), expected);
    });
  }

  test('the question comes after the page\'s own listener', LIMIT, async () => {
    await page.evaluate(() => { window.__asked.length = 0; window.__log.length = 0; });
    await page.keyboard.press('a');
    await fence(page);
    const log = await page.evaluate(() => window.__log.slice(0, 2));
    assert.deepEqual(log, ['page a', `asked ${JSON.stringify(['a', false, false, false, false])}`]);
  });
});

describe('what the view script does with the answer', { concurrency: 2 }, () => {
  test('back and forward walk the history', LIMIT, async () => {
    const { page, errors, close } = await openPage();
    try {
      await page.evaluate(() => { history.pushState({}, '', '?one'); history.pushState({}, '', '?two'); });
      await page.evaluate((names) => Object.assign(window.__answers, { b: names.back, f: names.forward }),
        { back: PROTOCOL.kBackCommand, forward: PROTOCOL.kForwardCommand });
      await page.keyboard.press('b');
      await page.waitForURL(`${PAGE}?one`);
      await page.keyboard.press('f');
      await page.waitForURL(`${PAGE}?two`);
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });

  test('reload reloads this document, home loads the host page in the window', LIMIT, async () => {
    const { page, errors, close } = await openPage();
    try {
      await page.evaluate((name) => { window.__answers.r = name; window.__marker = 1; }, PROTOCOL.kReloadCommand);
      await Promise.all([page.waitForEvent('load'), page.keyboard.press('r')]);
      assert.equal(await page.evaluate(() => window.__marker), undefined, 'a fresh document');
      await page.focus('#field');
      await page.evaluate((name) => { window.__answers.h = name; }, PROTOCOL.kHomeCommand);
      await page.keyboard.press('h');
      await page.waitForURL(`${HOST_ORIGIN}/`);
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });

  test('an answer that names no command does nothing', LIMIT, async () => {
    const { page, errors, close } = await openPage();
    try {
      await page.evaluate(() => history.pushState({}, '', '?one'));
      const entries = await page.evaluate(() => history.length);
      await page.evaluate((back) => Object.assign(window.__answers, {
        n: 'nonsense', p: '__proto__', c: 'constructor', t: 'toString', u: 42, b: back,
      }), PROTOCOL.kBackCommand);
      for (const key of ['n', 'p', 'c', 't', 'u']) await page.keyboard.press(key);
      // Back comes last: when it has acted, every answer before it has been handled.
      await page.keyboard.press('b');
      await page.waitForURL(PAGE);
      assert.equal(await page.evaluate(() => history.length), entries, 'nothing else moved the history');
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });
});

// The host page's request that the dashboard frame reload itself: the frame's copy of the script
// takes it from the window right above it, of the app-local origin, and from nobody else; what
// it does not take reaches the dashboard's own listeners as any message does.
const FRAMED = 'https://dash.test/framed';
const FOREIGN_TOP = 'https://other.test/';
const SIBLING = `${HOST_ORIGIN}/sibling`;
// A top page whose origin only starts with the host page's.
const LOOKALIKE_TOP = 'http://mirvolt.localhost:8080/';
const FRAMED_HTML = `<!DOCTYPE html><html><body><script>
  window.__marker = 1;
  window.__messages = [];
  addEventListener('message', (event) => {
    window.__messages.push(event.data);
    // Told to the top page too, which outlives the frame's reloads.
    parent.postMessage({ dashboardSaw: event.data }, '*');
  });
</script></body></html>`;
const framing = (extra) =>
  `<!DOCTYPE html><body><input id="field"><iframe id="${PROTOCOL.kFrameId}" src="${FRAMED}"></iframe>${extra}<script>
    window.__dashboardSaw = [];
    addEventListener('message', (event) => { if (event.data?.dashboardSaw) window.__dashboardSaw.push(event.data.dashboardSaw); });
  </script></body>`;

async function openFramed(top) {
  const context = await browser.newContext();
  await context.route('**/*', (route) => {
    const url = route.request().url();
    const html = (body) => route.fulfill({ status: 200, contentType: 'text/html', body });
    if (url === FRAMED) return html(FRAMED_HTML);
    if (url === `${HOST_ORIGIN}/`) return html(framing(`<iframe id="s" src="${SIBLING}"></iframe>`));
    if (url === SIBLING) return html('<!DOCTYPE html><title>sibling</title>');
    if (url === FOREIGN_TOP || url === LOOKALIKE_TOP) return html(framing(''));
    return route.abort();
  });
  const { page, errors } = await scriptedPage(context);
  await page.goto(top);
  const frame = page.frame({ url: FRAMED });
  await frame.waitForFunction(() => document.readyState === 'complete');
  return { page, frame, errors, close: () => context.close() };
}

describe('the frame\'s reload request', { concurrency: 2 }, () => {
  const request = { [PROTOCOL.kShellMessageField]: PROTOCOL.kReloadFrameRequest };
  // Run in the sender: posts `data` to the dashboard frame, which is the sender's own child
  // (the top document), its sibling (another frame of the top document) or itself.
  function send([data, where]) {
    const target = { child: () => window.frames[0],
      sibling: () => window.parent.frames[0], self: () => window }[where]();
    target.postMessage(data, '*');
  }

  test('from the host page above it reloads the frame, unseen by the dashboard', LIMIT, async () => {
    const { page, frame, errors, close } = await openFramed(`${HOST_ORIGIN}/`);
    try {
      await frame.evaluate(() => { window.__marker = 2; });
      await Promise.all([
        page.waitForEvent('framenavigated', (navigated) => navigated === frame),
        page.mainFrame().evaluate(send, [request, 'child']),
      ]);
      await frame.waitForFunction(() => document.readyState === 'complete');
      assert.deepEqual(await frame.evaluate(() => [window.__marker, window.__messages]), [1, []], 'a fresh document');
      // What the dashboard's documents saw, the one the request replaced included, up to a
      // probe from the fresh one.
      await frame.evaluate(() => parent.postMessage({ dashboardSaw: 'probe' }, '*'));
      await page.waitForFunction(() => window.__dashboardSaw.includes('probe'));
      assert.deepEqual(await page.evaluate(() => window.__dashboardSaw), ['probe'], 'the document it replaced saw nothing either');
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });

  // [case, top document, the sender among the page's frames, where the frame is from there]
  const REFUSED = [
    ['from a top document of another origin', FOREIGN_TOP, (page) => page.mainFrame(), 'child'],
    ['from another frame of the host page', `${HOST_ORIGIN}/`, (page) => page.frame({ url: SIBLING }), 'sibling'],
    ['from the dashboard itself', `${HOST_ORIGIN}/`, (page) => page.frame({ url: FRAMED }), 'self'],
  ];
  for (const [name, top, sender, where] of REFUSED) {
    test(`${name} it is the dashboard's message, and the frame stays`, LIMIT, async () => {
      const { page, frame, errors, close } = await openFramed(top);
      try {
        await frame.evaluate(() => { window.__marker = 2; });
        const from = sender(page);
        // The probe comes from the same window after the request, so it arrives after it,
        // unless the request has reloaded the frame.
        const outcomes = [
          page.waitForEvent('framenavigated', (navigated) => navigated === frame).then(() => 'reloaded'),
          frame.waitForFunction(() => window.__messages.includes('probe')).then(() => 'stayed'),
        ];
        for (const outcome of outcomes) outcome.catch(() => {});
        await from.evaluate(send, [request, where]);
        await from.evaluate(send, ['probe', where]);
        assert.equal(await Promise.any(outcomes), 'stayed');
        assert.deepEqual(await frame.evaluate(() => [window.__marker, window.__messages]), [2, [request, 'probe']]);
        assert.deepEqual(errors, []);
      } finally {
        await close();
      }
    });
  }
});

// Reload in a top page: the host page's is its dashboard frame's, any other page's its own.
describe('what reload reloads', { concurrency: 2 }, () => {
  // [case, top page, what reloads]
  const CASES = [
    ['the host page reloads its dashboard frame', `${HOST_ORIGIN}/`, 'the frame'],
    ['a page whose origin only starts with the host page\'s reloads itself', LOOKALIKE_TOP, 'the top page'],
  ];
  for (const [name, top, expected] of CASES) {
    test(name, LIMIT, async () => {
      const { page, frame, errors, close } = await openFramed(top);
      try {
        await page.evaluate((reload) => { window.__answers.r = reload; }, PROTOCOL.kReloadCommand);
        await page.focus('#field');
        // One of these follows the key: a load of the top page, of the frame, or a request that
        // the frame does not take (from a page of another origin) and passes to the dashboard.
        const loads = [
          page.waitForEvent('load').then(() => 'the top page'),
          page.waitForEvent('framenavigated', (navigated) => navigated === frame).then(() => 'the frame'),
          frame.waitForFunction(() => window.__messages.length > 0).then(() => 'nothing'),
        ];
        for (const load of loads) load.catch(() => {});
        await page.keyboard.press('r');
        assert.equal(await Promise.any(loads), expected);
        assert.deepEqual(errors, []);
      } finally {
        await close();
      }
    });
  }
});
