// The theme request the host page sends to the dashboard frame: one object per load of the
// frame, every load (reloads and navigations included), and what happens when posting fails.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import {
  DASHBOARD_ORIGIN, FRAME_FRAGMENT, FRAME_ID, FRAME_UNREACHABLE, HOST_ORIGIN, LIMIT, LOADED, REQUEST_THEME,
  THEME_CHANGE, launchBrowser, openHost,
} from './harness.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const REQUEST = { origin: HOST_ORIGIN, kind: 'object', data: { type: REQUEST_THEME } };

test('the frame loads the dashboard origin with the frame fragment', LIMIT, async () => {
  const host = await openHost(browser);
  try {
    assert.equal((await host.dashboard()).url(), `${DASHBOARD_ORIGIN}/${FRAME_FRAGMENT}`);
    assert.ok(host.requests.includes(`${DASHBOARD_ORIGIN}/`));
  } finally {
    await host.close();
  }
});

test('every load of the frame logs once and sends the dashboard exactly one request-theme object', LIMIT, async () => {
  const host = await openHost(browser);
  try {
    const afterStart = host.mark();
    assert.deepEqual(await host.frameReceived(), [REQUEST]);

    // [how the frame gets its next document, what that document is sent]: a document of
    // another origin is logged as a load but sent nothing.
    const loads = [
      ['reload', (frame) => frame.evaluate(() => window.location.reload()), [REQUEST]],
      ['reload again', (frame) => frame.evaluate(() => window.location.reload()), [REQUEST]],
      ['navigation inside the dashboard', (frame) => frame.goto(`${DASHBOARD_ORIGIN}/reports?range=7d`), [REQUEST]],
      ['navigation to another site', (frame) => frame.goto('https://www.dashboard.test:48443/'), []],
      ['link followed back into the dashboard', (frame) => frame.evaluate((url) => {
        const link = document.createElement('a');
        link.href = url;
        document.body.append(link);
        link.click();
      }, `${DASHBOARD_ORIGIN}/settings`), [REQUEST]],
    ];
    let count = 1;
    for (const [name, load, received] of loads) {
      await load(await host.dashboard());
      count += 1;
      await host.waitForLogs(LOADED, count);
      assert.deepEqual(await host.frameReceived(), received, name);
    }
    assert.equal((await host.dashboard()).url(), `${DASHBOARD_ORIGIN}/settings`);
    // A fragment change is no load: nothing more is logged or sent.
    await (await host.dashboard()).evaluate(() => { window.location.hash = 'section'; });
    assert.deepEqual(await host.frameReceived(), [REQUEST]);
    assert.deepEqual(await host.logsFrom(afterStart), Array(loads.length).fill([LOADED]));
    assert.deepEqual(host.pageErrors, []);
  } finally {
    await host.close();
  }
});

test('frame loads leave the page theme as it is', LIMIT, async () => {
  const host = await openHost(browser, { colorScheme: 'dark' });
  try {
    await host.postFromDashboard({ type: THEME_CHANGE, theme: 'light' });
    const calls = (await host.bridgeCalls()).length;
    await (await host.dashboard()).evaluate(() => window.location.reload());
    await host.waitForLogs(LOADED, 2);
    assert.deepEqual(await host.frameReceived(), [REQUEST]);
    assert.deepEqual(await host.attributes(), { theme: 'light', website: 'true' });
    assert.equal((await host.bridgeCalls()).length, calls);
  } finally {
    await host.close();
  }
});

test('when posting the request throws, the page says so and keeps waiting for a theme', LIMIT, async () => {
  const host = await openHost(browser, { colorScheme: 'light' });
  try {
    const logged = host.mark();
    // A frame element that is no longer in the document has no content window to post to; the
    // load event is dispatched by hand, as no real load can reach a detached frame.
    const handled = await host.page.evaluate((frameId) => {
      const frame = document.getElementById(frameId);
      frame.remove();
      return frame.dispatchEvent(new Event('load'));
    }, FRAME_ID);
    assert.equal(handled, true);
    assert.deepEqual(await host.logsFrom(logged), [
      [LOADED],
      [FRAME_UNREACHABLE],
    ]);
    assert.deepEqual(host.pageErrors, []);

    // Still listening: a theme-change from the dashboard origin is applied.
    await host.page.evaluate(([origin, type]) => window.dispatchEvent(new MessageEvent('message', {
      origin, data: { type, theme: 'dark' },
    })), [DASHBOARD_ORIGIN, THEME_CHANGE]);
    assert.deepEqual(await host.attributes(), { theme: 'dark', website: 'true' });
  } finally {
    await host.close();
  }
});
