// The command bridge's relay without a key (src/shell/js/bridge_relay.js as the page world gets
// it on WKWebView before macOS 11), with the main-world bridge (bridge.js) exactly as the shell
// injects them, in Chromium. A stand-in for WebKit's message handler records what the relay
// posts; the test answers as the native side does, by calling __mirvoltBridgeAnswer(tag, text).

import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { after, before, describe, test } from 'node:test';
import { launchBrowser } from './harness.mjs';

const JS = new URL('../../src/shell/js/', import.meta.url);
const PAGE = 'http://mirvolt.localhost/';
// kMaxPageRequestBytes of src/shell/bridge/request.hpp: 64 KiB less the relay's 256 bytes.
const MAX_PAGE_REQUEST_BYTES = 64 * 1024 - 256;

// The stand-in handler: every post is kept; a post can be made to throw.
function fakeHandler() {
  window.__posts = [];
  window.__throwOnPost = false;
  window.webkit = {
    messageHandlers: {
      mirvolt: {
        postMessage(body) {
          if (window.__throwOnPost) throw new Error('cannot post');
          window.__posts.push(body);
        },
      },
    },
  };
}

let browser;
let scripts;

before(async () => {
  const [bridge, relay] = await Promise.all([
    readFile(new URL('bridge.js', JS), 'utf8'),
    readFile(new URL('bridge_relay.js', JS), 'utf8'),
  ]);
  // The shell fills in the label, the request cap, the app-local origin (here the test page's)
  // and an empty key for the page world.
  const cap = (text) => text.replaceAll('__MIRVOLT_MAX_PAGE_REQUEST_BYTES__', String(MAX_PAGE_REQUEST_BYTES));
  scripts = [
    cap(bridge).replace('__MIRVOLT_WINDOW_LABEL__', '"main"'),
    cap(relay).replace('__MIRVOLT_APP_ORIGIN__', new URL(PAGE).origin).replace('__MIRVOLT_BRIDGE_KEY__', ''),
  ];
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
});

async function openPage() {
  const context = await browser.newContext();
  await context.route('**/*', (route) =>
    route.request().url() === PAGE
      ? route.fulfill({ status: 200, contentType: 'text/html', body: '<!DOCTYPE html><title>t</title>' })
      : route.abort(),
  );
  const page = await context.newPage();
  await page.addInitScript(fakeHandler);
  for (const script of scripts) await page.addInitScript(script);
  await page.goto(PAGE);
  return { page, close: () => context.close() };
}

// Starts a call and returns its tag and request as posted; the call's outcome is kept in
// window.__outcomes[name].
async function startCall(page, name, cmd = 'shell:window|set_theme') {
  return page.evaluate(
    ({ name, cmd }) => {
      window.__outcomes ??= {};
      window.__outcomes[name] = 'pending';
      const before = window.__posts.length;
      window.__MIRVOLT_INTERNALS__.invoke(cmd, { value: 'dark' }).then(
        (value) => (window.__outcomes[name] = { resolved: value ?? null }),
        (error) => (window.__outcomes[name] = { rejected: error }),
      );
      const post = window.__posts[before];
      return post && { tag: post[0], request: JSON.parse(post[1]) };
    },
    { name, cmd },
  );
}

// Answers as the native side does, then lets the page's promise callbacks run.
async function answer(page, tag, text) {
  await page.evaluate(
    async ({ tag, text }) => {
      window.__mirvoltBridgeAnswer(tag, text);
      await new Promise((resolve) => setTimeout(resolve, 0));
    },
    { tag, text },
  );
}

const outcome = (page, name) => page.evaluate((name) => window.__outcomes[name], name);

describe('page-world relay', () => {
  test('posts each request as [tag, text] without a key; each call settles on the answer for its own tag', async () => {
    const { page, close } = await openPage();
    try {
      const first = await startCall(page, 'first');
      const second = await startCall(page, 'second');
      for (const call of [first, second]) {
        assert.equal(typeof call.tag, 'string');
        assert.deepEqual(Object.keys(call.request).sort(), ['args', 'cmd', 'id', 'kind']);
      }
      assert.notEqual(first.tag, second.tag);

      // Answered out of order: each answer goes to the call its tag names.
      const refusal = 'Command shell:window|set_theme not allowed by ACL';
      await answer(page, second.tag, JSON.stringify({ id: second.request.id, ok: false, error: refusal }));
      assert.deepEqual(await outcome(page, 'second'), { rejected: refusal });
      assert.equal(await outcome(page, 'first'), 'pending');
      await answer(page, first.tag, JSON.stringify({ id: first.request.id, ok: true, value: 'dark' }));
      assert.deepEqual(await outcome(page, 'first'), { resolved: 'dark' });
    } finally {
      await close();
    }
  });

  test('an answer the native side could not give, or one for another tag, is handled as such', async () => {
    const { page, close } = await openPage();
    try {
      const dropped = await startCall(page, 'dropped');
      await answer(page, dropped.tag, null);
      assert.deepEqual(await outcome(page, 'dropped'), { rejected: 'invalid request' });

      // A tag from an earlier document of the view, or one already answered, settles nothing.
      const waiting = await startCall(page, 'waiting');
      const reply = JSON.stringify({ id: waiting.request.id, ok: true, value: 'light' });
      await answer(page, 'an-earlier-document:1', reply);
      await answer(page, dropped.tag, reply);
      assert.equal(await outcome(page, 'waiting'), 'pending');
      await answer(page, waiting.tag, reply);
      assert.deepEqual(await outcome(page, 'waiting'), { resolved: 'light' });
    } finally {
      await close();
    }
  });

  test('console lines are posted with no key and wait for nothing; a failed post rejects the call', async () => {
    const { page, close } = await openPage();
    try {
      const posted = await page.evaluate(() => {
        console.log('Mirvolt dashboard loaded', { a: 1 });
        return window.__posts.map(([tag, text]) => [typeof tag, JSON.parse(text)]);
      });
      assert.deepEqual(posted, [['string', { kind: 'console', args: ['Mirvolt dashboard loaded', '{"a":1}'] }]]);

      await page.evaluate(() => (window.__throwOnPost = true));
      await startCall(page, 'unposted');
      await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 0)));
      assert.deepEqual(await outcome(page, 'unposted'), { rejected: 'invalid request' });
    } finally {
      await close();
    }
  });

  test('page code cannot replace the answer function', async () => {
    const { page, close } = await openPage();
    try {
      const replaced = await page.evaluate(() => {
        const original = window.__mirvoltBridgeAnswer;
        try {
          window.__mirvoltBridgeAnswer = () => {};
        } catch (e) {
          // strict-mode pages throw; either way the function stays
        }
        return window.__mirvoltBridgeAnswer !== original;
      });
      assert.equal(replaced, false);
    } finally {
      await close();
    }
  });
});
