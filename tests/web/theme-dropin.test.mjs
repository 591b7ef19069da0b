// samples/dashboard/mirvolt-theme.js outside Mirvolt: it must stay silent towards every page
// that is not the host page. A page of another origin frames a dashboard that includes the
// script; its requests get no answer and the script's theme changes never reach it. (Its
// answers to the real host page are proved end to end, against the engine Mirvolt uses.)
//
// Ordering, not time: the frame's own listener is registered after the script's, so when it
// has seen a message the script has seen it too, and its "seen" reply to the parent, sent after
// anything the script would have sent, arrives after it.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { after, before, describe, test } from 'node:test';

import { launchBrowser, LIMIT, REQUEST_THEME } from './harness.mjs';

const PARENT = 'https://elsewhere.test';
const DASHBOARD = 'https://dash.test';
const SCRIPT = await readFile(new URL('../../samples/dashboard/mirvolt-theme.js', import.meta.url), 'utf8');

const FRAME_PAGE = `<!DOCTYPE html><html><head>
<script src="/mirvolt-theme.js"></script>
<script>
  let answers = 0;
  const link = MirvoltTheme.connect({ theme: () => 'dark', onAnswer: () => { answers += 1; } });
  window.addEventListener('message', (event) => {
    if (event.data && event.data.type === 'do') {
      try {
        if (event.data.what === 'themeChanged') link.themeChanged();
        if (event.data.what === 'self-request') window.postMessage({ type: ${JSON.stringify(REQUEST_THEME)} }, '*');
        if (event.data.what === 'send') MirvoltTheme.send('dark');
      } catch (e) {
        parent.postMessage({ type: 'threw', error: String(e) }, '*');
      }
      window.postMessage({ type: 'probe' }, '*');
      return;
    }
    if (event.data && event.data.type === 'probe') parent.postMessage({ type: 'seen', answers }, '*');
  });
</script></head><body>dashboard</body></html>`;

const PARENT_PAGE = `<!DOCTYPE html><html><body>
<iframe id="f" src="${DASHBOARD}/"></iframe>
<script>
  window.received = [];
  window.addEventListener('message', (event) => window.received.push(event.data));
</script></body></html>`;

/** Both sites, answered by route; anything else is aborted. */
function routeSites(page) {
  return page.route('**/*', (route) => {
    const url = new URL(route.request().url());
    const html = (body) => route.fulfill({ status: 200, contentType: 'text/html', body });
    if (url.origin === PARENT && url.pathname === '/') return html(PARENT_PAGE);
    if (url.origin === DASHBOARD && url.pathname === '/') return html(FRAME_PAGE);
    if (url.origin === DASHBOARD && url.pathname === '/mirvolt-theme.js')
      return route.fulfill({ status: 200, contentType: 'text/javascript', body: SCRIPT });
    return route.abort();
  });
}

describe('mirvolt-theme.js towards other pages', () => {
  let browser;
  let page;
  before(async () => {
    browser = await launchBrowser();
    page = await browser.newPage();
    await routeSites(page);
    await page.goto(`${PARENT}/`);
    await page.waitForFunction(() => document.getElementById('f').contentWindow && window.frames[0], null, LIMIT);
    await page.frameLocator('#f').locator('body').waitFor(LIMIT);
  });
  after(() => browser?.close());

  const CASES = [
    { name: 'a request-theme object from another origin', post: { type: REQUEST_THEME } },
    { name: 'a request-theme as JSON text from another origin', post: JSON.stringify({ type: REQUEST_THEME }) },
    { name: 'a request-theme the dashboard posts to itself', post: { type: 'do', what: 'self-request' } },
    { name: 'a theme change of its own', post: { type: 'do', what: 'themeChanged' } },
    { name: 'MirvoltTheme.send', post: { type: 'do', what: 'send' } },
  ];
  for (const c of CASES) {
    test(`${c.name}: nothing answered, nothing sent to this page`, async () => {
      const received = await page.evaluate(async (message) => {
        window.received = [];
        const frame = document.getElementById('f').contentWindow;
        frame.postMessage(message, '*');
        // An action of the frame's own is followed by its own probe; a message from here by ours.
        if (typeof message !== 'object' || message.type !== 'do') frame.postMessage({ type: 'probe' }, '*');
        await new Promise((resolve) => {
          const seen = (event) => {
            if (event.data && event.data.type === 'seen') {
              window.removeEventListener('message', seen);
              resolve();
            }
          };
          window.addEventListener('message', seen);
        });
        return window.received;
      }, c.post);
      assert.deepEqual(received, [{ type: 'seen', answers: 0 }]);
    });
  }

  test('a top-level dashboard: sending throws nothing and names the normalised theme', async () => {
    const top = await browser.newPage();
    try {
      await routeSites(top);
      await top.goto(`${DASHBOARD}/`);
      const result = await top.evaluate(() => [MirvoltTheme.send('Dark'), MirvoltTheme.send(true), MirvoltTheme.send('dark')]);
      assert.deepEqual(result, ['light', 'light', 'dark']);
    } finally {
      await top.close();
    }
  });
});
