// The page's theme over its life: from the system appearance at start, following system
// switches until the dashboard reports a theme, the dashboard's from then on; the order of
// attributes and window-theme requests; and the page opened without the shell.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import {
  DARK_QUERY, INTERNALS, LOADED, REFUSAL, SET_THEME, THEME_CHANGE, THEME_REFUSED, THEME_UPDATED, launchBrowser,
  openHost, reloadHost, LIMIT,
} from './harness.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const themeChange = (theme) => ({ type: THEME_CHANGE, theme });
const request = (value) => ({ cmd: SET_THEME, args: { label: 'main', value } });
const refusal = [THEME_REFUSED, REFUSAL];

describe('at "DOMContentLoaded" the page takes the system appearance', { concurrency: 3 }, () => {
  // [system colour scheme, theme name]
  for (const [colorScheme, theme] of [['dark', 'dark'], ['light', 'light'], ['no-preference', 'light']]) {
    test(`system ${colorScheme} → ${theme}, one request, its refusal logged`, LIMIT, async () => {
      const host = await openHost(browser, { colorScheme });
      try {
        assert.deepEqual(await host.attributes(), { theme, website: null });
        assert.deepEqual(await host.bridgeCalls(), [request(theme)]);
        assert.deepEqual(await host.logsFrom(), [refusal, [LOADED]]);
        assert.deepEqual(host.pageErrors, []);
      } finally {
        await host.close();
      }
    });
  }
});

test('system switches are followed until the dashboard reports a theme, then ignored', LIMIT, async () => {
  const host = await openHost(browser, { colorScheme: 'light' });
  try {
    let logged = host.mark();
    await host.switchSystem('dark');
    assert.deepEqual(await host.attributes(), { theme: 'dark', website: null });
    await host.switchSystem('light');
    assert.deepEqual(await host.attributes(), { theme: 'light', website: null });
    assert.deepEqual(await host.bridgeCalls(), [request('light'), request('dark'), request('light')]);
    assert.deepEqual(await host.logsFrom(logged), [refusal, refusal]);

    logged = host.mark();
    await host.postFromDashboard(themeChange('light'));
    assert.deepEqual(await host.logsFrom(logged), [[THEME_UPDATED, 'light'], refusal]);

    // Following the dashboard now, even where the dashboard and the system agree.
    logged = host.mark();
    await host.switchSystem('dark');
    assert.deepEqual(await host.attributes(), { theme: 'light', website: 'true' });
    await host.switchSystem('light');
    await host.switchSystem('dark');
    assert.deepEqual(await host.attributes(), { theme: 'light', website: 'true' });
    assert.equal((await host.bridgeCalls()).length, 4, 'no request for an ignored system switch');
    assert.deepEqual(await host.logsFrom(logged), []);

    // Each further message sets a new theme and sends a new request, repeated themes included.
    await host.postFromDashboard(themeChange('dark'));
    await host.postFromDashboard(themeChange('dark'));
    assert.deepEqual(await host.attributes(), { theme: 'dark', website: 'true' });
    assert.deepEqual((await host.bridgeCalls()).slice(4), [request('dark'), request('dark')]);

    // Reloading the host page starts again with neither attribute: the system leads again.
    await reloadHost(host);
    assert.deepEqual(await host.attributes(), { theme: 'dark', website: null });
    await host.switchSystem('light');
    assert.deepEqual(await host.attributes(), { theme: 'light', website: null });
    assert.deepEqual(await host.bridgeCalls(), [request('dark'), request('light')]);
    assert.deepEqual(host.pageErrors, []);
  } finally {
    await host.close();
  }
});

describe('a theme-change message before "DOMContentLoaded"', { concurrency: 2 }, () => {
  // The message is dispatched with the dashboard's origin from a "DOMContentLoaded" listener
  // that runs before the page's own (see the harness): a posted message cannot arrive between
  // the module's run and "DOMContentLoaded", which happen in one task.
  for (const [name, earlyMessage] of [
    ['as an object', themeChange('light')],
    ['as JSON text', JSON.stringify(themeChange('light'))],
  ]) {
    test(`${name}: sets both attributes; the start-up sends no request of its own`, LIMIT, async () => {
      const host = await openHost(browser, { colorScheme: 'dark', earlyMessage });
      try {
        assert.deepEqual(await host.attributes(), { theme: 'light', website: 'true' });
        assert.deepEqual(await host.sequence(), [
          'early message',
          'data-theme=light',
          'data-website-theme=true',
          `invoke ${SET_THEME} light`,
        ]);
        assert.deepEqual(await host.bridgeCalls(), [request('light')]);
        assert.deepEqual(await host.logsFrom(), [
          [THEME_UPDATED, 'light'],
          refusal,
          [LOADED],
        ]);
        // The system listener is registered all the same, and finds the dashboard in charge.
        assert.deepEqual(await host.schemeListeners(), [{ media: DARK_QUERY, type: 'change' }]);
        await host.switchSystem('light');
        await host.switchSystem('dark');
        assert.deepEqual(await host.attributes(), { theme: 'light', website: 'true' });
        assert.equal((await host.bridgeCalls()).length, 1);
        assert.deepEqual(host.pageErrors, []);
      } finally {
        await host.close();
      }
    });
  }
});

test('attributes are set before the request that follows them, data-theme first', LIMIT, async () => {
  const host = await openHost(browser, { colorScheme: 'dark' });
  try {
    await host.switchSystem('light');
    await host.postFromDashboard(themeChange('dark'));
    assert.deepEqual(await host.sequence(), [
      'data-theme=dark',
      `invoke ${SET_THEME} dark`,
      'data-theme=light',
      `invoke ${SET_THEME} light`,
      'data-theme=dark',
      'data-website-theme=true',
      `invoke ${SET_THEME} dark`,
    ]);
  } finally {
    await host.close();
  }
});

test('each request names the window by the label that the bridge publishes', LIMIT, async () => {
  const host = await openHost(browser, { colorScheme: 'dark', windowLabel: 'second' });
  try {
    await host.postFromDashboard(themeChange('light'));
    assert.deepEqual(await host.bridgeCalls(), [
      { cmd: SET_THEME, args: { label: 'second', value: 'dark' } },
      { cmd: SET_THEME, args: { label: 'second', value: 'light' } },
    ]);
  } finally {
    await host.close();
  }
});

test('opened without the shell, the page themes itself and logs one failure per request', LIMIT, async () => {
  const host = await openHost(browser, { colorScheme: 'dark', shell: false });
  try {
    assert.equal(await host.page.evaluate((name) => name in window, INTERNALS), false);
    assert.deepEqual(await host.attributes(), { theme: 'dark', website: null });
    await host.switchSystem('light');
    assert.deepEqual(await host.attributes(), { theme: 'light', website: null });
    await host.postFromDashboard(themeChange('dark'));
    assert.deepEqual(await host.attributes(), { theme: 'dark', website: 'true' });
    assert.equal(
      await host.page.evaluate(() => getComputedStyle(document.documentElement).backgroundColor),
      'rgb(30, 30, 30)',
    );

    const logs = await host.logsFrom();
    const failures = logs.filter((values) => values[0] === THEME_REFUSED);
    assert.equal(failures.length, 3, 'start-up, the system switch and the dashboard theme');
    for (const values of failures) {
      assert.equal(values.length, 2);
      assert.ok(values[1] instanceof Error, `the error itself is the second argument: ${values[1]}`);
    }
    assert.deepEqual(
      logs.filter((values) => values[0] !== THEME_REFUSED),
      [[LOADED], [THEME_UPDATED, 'dark']],
    );
    assert.deepEqual(host.pageErrors, []);
  } finally {
    await host.close();
  }
});
