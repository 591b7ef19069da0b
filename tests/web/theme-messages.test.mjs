// Theme-change messages from the dashboard: which are applied (and how the theme is named),
// which are ignored without a trace, and that only the exact dashboard origin counts.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import {
  DASHBOARD_ORIGIN, FRAME_FRAGMENT, HOST_ORIGIN, LIMIT, LOADED, PORTLESS_ORIGIN, REFUSAL, REQUEST_THEME,
  SET_THEME, THEME_CHANGE, THEME_REFUSED, THEME_UPDATED, launchBrowser, openHost,
} from './harness.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const themeChange = (theme) => ({ type: THEME_CHANGE, theme });
const json = (value) => JSON.stringify(value);

// [case, data posted by the dashboard, theme name the page takes]
const APPLIED = [
  ['object, "dark"', themeChange('dark'), 'dark'],
  ['JSON text, "dark"', json(themeChange('dark')), 'dark'],
  ['object, "light"', themeChange('light'), 'light'],
  ['JSON text, "light"', json(themeChange('light')), 'light'],
  ['"Dark" (letter case)', themeChange('Dark'), 'light'],
  ['"DARK" (letter case), JSON text', json(themeChange('DARK')), 'light'],
  ['" dark" (padded)', themeChange(' dark'), 'light'],
  ['another word', themeChange('midnight'), 'light'],
  ['true', themeChange(true), 'light'],
  ['true, JSON text', json(themeChange(true)), 'light'],
  ['a number', themeChange(1), 'light'],
  ['an object', themeChange({ name: 'dark' }), 'light'],
  ['extra fields are ignored', { type: THEME_CHANGE, theme: 'dark', source: 'settings', id: 7 }, 'dark'],
  ['extra fields are ignored, JSON text', json({ id: 7, theme: 'dark', type: THEME_CHANGE }), 'dark'],
];

describe('a theme-change message from the dashboard is applied', { concurrency: 4 }, () => {
  for (const [name, data, theme] of APPLIED) {
    test(name, LIMIT, async () => {
      // Start from the other theme, so that taking the message shows in data-theme.
      const host = await openHost(browser, { colorScheme: theme === 'dark' ? 'light' : 'dark' });
      try {
        const logged = host.mark();
        await host.postFromDashboard(data);

        assert.deepEqual(await host.attributes(), { theme, website: 'true' });
        // The page's line comes first; the refusal only once the request has its answer.
        assert.deepEqual(await host.logsFrom(logged), [
          [THEME_UPDATED, theme],
          [THEME_REFUSED, REFUSAL],
        ]);
        const calls = await host.bridgeCalls();
        assert.deepEqual(calls.slice(1), [{ cmd: SET_THEME, args: { label: 'main', value: theme } }]);
        assert.deepEqual(host.pageErrors, []);
      } finally {
        await host.close();
      }
    });
  }
});

// [case, data posted by the dashboard]
const IGNORED = [
  ['another type', { type: `${THEME_CHANGE}d`, theme: 'dark' }],
  ['type in another letter case', { type: THEME_CHANGE.toUpperCase(), theme: 'dark' }],
  ['no type', { theme: 'dark' }],
  ['the request message echoed back', { type: REQUEST_THEME }],
  ['empty theme', themeChange('')],
  ['absent theme', { type: THEME_CHANGE }],
  ['null theme', themeChange(null)],
  ['theme 0', themeChange(0)],
  ['theme false', themeChange(false)],
  ['empty theme, JSON text', json(themeChange(''))],
  ['absent theme, JSON text', json({ type: THEME_CHANGE })],
  ['JSON text "null"', 'null'],
  ['JSON text of a number', '42'],
  ['JSON text of a string', json(THEME_CHANGE)],
  ['JSON text of true', 'true'],
  ['JSON text of an array holding a message', json([themeChange('dark')])],
  ['JSON text of JSON text', json(json(themeChange('dark')))],
  ['malformed JSON', `{type: ${THEME_CHANGE}, theme: dark}`],
  ['truncated JSON', json(themeChange('dark')).slice(0, -1)],
  ['empty string', ''],
  ['a word', 'dark'],
  ['a number', 42],
  ['null', null],
  ['undefined', undefined],
  ['true', true],
  ['an array holding a message', [themeChange('dark')]],
];

describe('a malformed or foreign-typed message is ignored without a log', { concurrency: 4 }, () => {
  for (const [name, data] of IGNORED) {
    test(name, LIMIT, async () => {
      const host = await openHost(browser, { colorScheme: 'light' });
      try {
        const logged = host.mark();
        await host.postFromDashboard(data);

        assert.deepEqual(await host.attributes(), { theme: 'light', website: null });
        assert.deepEqual(await host.logsFrom(logged), []);
        assert.equal((await host.bridgeCalls()).length, 1, 'only the start-up request');
        assert.deepEqual(host.pageErrors, []);
      } finally {
        await host.close();
      }
    });
  }
});

// Data that no posted message can carry (structured cloning strips getters and refuses
// proxies); dispatched as message events with the dashboard's origin to show that nothing
// escapes the page's handler.
const HOSTILE = [
  ['a type getter that throws', `({ get type() { throw new Error('no type'); }, theme: 'dark' })`],
  ['a theme getter that throws', `({ type: ${json(THEME_CHANGE)}, get theme() { throw new Error('no theme'); } })`],
  ['a proxy whose every read throws', `new Proxy({}, { get() { throw new Error('trap'); } })`],
  ['a revoked proxy', `(() => { const p = Proxy.revocable({}, {}); p.revoke(); return p.proxy; })()`],
  ['a String object of valid JSON', `new String(${JSON.stringify(json(themeChange('dark')))})`],
];

describe('hostile message data never escapes the handler', { concurrency: 4 }, () => {
  for (const [name, source] of HOSTILE) {
    test(name, LIMIT, async () => {
      const host = await openHost(browser, { colorScheme: 'light' });
      try {
        const logged = host.mark();
        const result = await host.page.evaluate(([expression, origin]) => {
          const event = new MessageEvent('message', { origin, data: (0, eval)(expression) });
          return window.dispatchEvent(event);
        }, [source, DASHBOARD_ORIGIN]);
        assert.equal(result, true);

        assert.deepEqual(await host.attributes(), { theme: 'light', website: null });
        assert.deepEqual(await host.logsFrom(logged), []);
        assert.equal((await host.bridgeCalls()).length, 1);
        assert.deepEqual(host.pageErrors, []);
      } finally {
        await host.close();
      }
    });
  }
});

// Per build of the page (its dashboard origin), origins a well-formed message may come from
// that are not the dashboard origin.
const FOREIGN_ORIGINS = [
  [DASHBOARD_ORIGIN, [
    ['http instead of https', 'http://dashboard.test:48443'],
    ['the default https port', 'https://dashboard.test'],
    ['another port', 'https://dashboard.test:48444'],
    ['a sub-domain', 'https://www.dashboard.test:48443'],
    ['a host that starts with the dashboard host', 'https://dashboard.test.example:48443'],
  ]],
  // Without a port in the dashboard origin, a longer host or any port extends its text.
  [PORTLESS_ORIGIN, [
    ['http instead of https', 'http://dashboard.test'],
    ['a port', 'https://dashboard.test:8443'],
    ['a sub-domain', 'https://www.dashboard.test'],
    ['a host that starts with the dashboard host', 'https://dashboard.test.example'],
  ]],
];

describe('only the exact dashboard origin is listened to', { concurrency: 4 }, () => {
  for (const [dashboardOrigin, foreignOrigins] of FOREIGN_ORIGINS) {
    for (const [name, origin] of foreignOrigins) {
      test(`built for ${dashboardOrigin}: a frame on ${origin} (${name}) is neither asked nor heard`, LIMIT, async () => {
        const host = await openHost(browser, { dashboardOrigin, colorScheme: 'light' });
        try {
          const dashboard = await host.dashboard();
          const logged = host.mark();
          await dashboard.goto(`${origin}/`);
          await host.waitForLogs(LOADED, 2);
          // The theme request names the dashboard origin as target: the browser drops it silently.
          assert.deepEqual(await host.frameReceived(), []);

          const foreign = await host.dashboard();
          assert.equal(await foreign.evaluate(() => window.location.origin), origin);
          await host.postFrom(foreign, themeChange('dark'));
          await host.postFrom(foreign, json(themeChange('dark')));

          assert.deepEqual(await host.attributes(), { theme: 'light', website: null });
          assert.deepEqual(await host.logsFrom(logged), [[LOADED]]);
          assert.equal((await host.bridgeCalls()).length, 1);
          assert.deepEqual(host.pageErrors, []);
        } finally {
          await host.close();
        }
      });
    }
  }

  test(`built for ${PORTLESS_ORIGIN}: the dashboard itself is asked and heard`, LIMIT, async () => {
    const host = await openHost(browser, { dashboardOrigin: PORTLESS_ORIGIN, colorScheme: 'light' });
    try {
      assert.equal((await host.dashboard()).url(), `${PORTLESS_ORIGIN}/${FRAME_FRAGMENT}`);
      assert.deepEqual(await host.frameReceived(), [
        { origin: HOST_ORIGIN, kind: 'object', data: { type: REQUEST_THEME } },
      ]);
      await host.postFromDashboard(themeChange('dark'));
      assert.deepEqual(await host.attributes(), { theme: 'dark', website: 'true' });
    } finally {
      await host.close();
    }
  });

  test('the host page itself is not the dashboard', LIMIT, async () => {
    const host = await openHost(browser, { colorScheme: 'light' });
    try {
      const logged = host.mark();
      await host.postFromHost(themeChange('dark'));
      assert.equal(await host.page.evaluate(() => window.location.origin), HOST_ORIGIN);
      assert.deepEqual(await host.attributes(), { theme: 'light', website: null });
      assert.deepEqual(await host.logsFrom(logged), []);
    } finally {
      await host.close();
    }
  });

  test('after a foreign document, the dashboard back in the frame is asked and heard again', LIMIT, async () => {
    const host = await openHost(browser, { colorScheme: 'light' });
    try {
      await (await host.dashboard()).goto('https://www.dashboard.test:48443/');
      await host.waitForLogs(LOADED, 2);
      await (await host.dashboard()).goto(`${DASHBOARD_ORIGIN}/${FRAME_FRAGMENT}`);
      await host.waitForLogs(LOADED, 3);
      assert.deepEqual(await host.frameReceived(), [
        { origin: HOST_ORIGIN, kind: 'object', data: { type: REQUEST_THEME } },
      ]);
      // Which window posts plays no part: a frame nested in the dashboard, on its origin, counts.
      const nested = await (await host.dashboard()).evaluate((url) => new Promise((resolve) => {
        const frame = document.createElement('iframe');
        frame.src = url;
        frame.addEventListener('load', () => resolve(frame.src), { once: true });
        document.body.append(frame);
      }), `${DASHBOARD_ORIGIN}/nested`);
      const nestedFrame = host.page.frames().find((frame) => frame.url() === nested);
      await host.postFrom(nestedFrame, themeChange('dark'));
      assert.deepEqual(await host.attributes(), { theme: 'dark', website: 'true' });
    } finally {
      await host.close();
    }
  });
});
