// The command bridge's relay without a key (src/core/page_scripts/js/bridge_relay.js as the page world gets
// it on WKWebView before macOS 11), with the main-world bridge (bridge.js) exactly as the shell
// injects them (as the build filled them in, with the run-time values added here), in Chromium. A stand-in for WebKit's message handler records what the relay
// posts; the test answers as the native side does, by calling __mirvoltBridgeAnswer(tag, text).
// Also what the main-world bridge makes of console.log's arguments and how invoke() rejects.

import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import {
  ANSWER_FUNCTION, INTERNALS, LIMIT, LOADED, PAGE_SCRIPTS_DIR, PROTOCOL, REFUSAL, SET_THEME, THEME_UPDATED,
  launchBrowser, openBlankPage,
} from './harness.mjs';

const PAGE = 'http://mirvolt.localhost/';
// kMaxPageRequestBytes of src/core/bridge/request.hpp: 64 KiB less the relay's 256 bytes.
const MAX_PAGE_REQUEST_BYTES = 64 * 1024 - 256;

// The stand-in handler: every post is kept; a post can be made to throw.
function fakeHandler(name) {
  window.__posts = [];
  window.__throwOnPost = false;
  window.webkit = {
    messageHandlers: {
      [name]: {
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
    readFile(path.join(PAGE_SCRIPTS_DIR, 'bridge.js'), 'utf8'),
    readFile(path.join(PAGE_SCRIPTS_DIR, 'bridge_relay.js'), 'utf8'),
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

async function openPage(url = PAGE) {
  return openBlankPage(browser, url, [[fakeHandler, PROTOCOL.kBridgeHandler], ...scripts]);
}

// Starts a call and returns its tag and request as posted; the call's outcome is kept in
// window.__outcomes[name].
async function startCall(page, name, cmd = SET_THEME) {
  return page.evaluate(
    ({ name, cmd, internals }) => {
      window.__outcomes ??= {};
      window.__outcomes[name] = 'pending';
      const before = window.__posts.length;
      window[internals].invoke(cmd, { value: 'dark' }).then(
        (value) => (window.__outcomes[name] = { resolved: value ?? null }),
        (error) => (window.__outcomes[name] = { rejected: error }),
      );
      const post = window.__posts[before];
      return post && { tag: post[0], request: JSON.parse(post[1]) };
    },
    { name, cmd, internals: INTERNALS },
  );
}

// Answers as the native side does, then lets the page's promise callbacks run.
async function answer(page, tag, text) {
  await page.evaluate(
    async ({ tag, text, answerFunction }) => {
      window[answerFunction](tag, text);
      await new Promise((resolve) => setTimeout(resolve, 0));
    },
    { tag, text, answerFunction: ANSWER_FUNCTION },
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
      await answer(page, second.tag, JSON.stringify({ id: second.request.id, ok: false, error: REFUSAL }));
      assert.deepEqual(await outcome(page, 'second'), { rejected: REFUSAL });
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
      const posted = await page.evaluate((line) => {
        console.log(line, { a: 1 });
        return window.__posts.map(([tag, text]) => [typeof tag, JSON.parse(text)]);
      }, LOADED);
      assert.deepEqual(posted, [['string', { kind: PROTOCOL.kConsoleKind, args: [LOADED, '{"a":1}'] }]]);

      await page.evaluate(() => (window.__throwOnPost = true));
      await startCall(page, 'unposted');
      await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 0)));
      assert.deepEqual(await outcome(page, 'unposted'), { rejected: 'invalid request' });
    } finally {
      await close();
    }
  });

  test('in a document of another origin the relay takes no channel: nothing is posted, invoke() is refused', LIMIT, async () => {
    const { page, close } = await openPage('http://other.mirvolt.localhost/');
    try {
      const got = await page.evaluate(async ({ internals, answerFunction }) => {
        console.log('a line');
        let refused = 'pending';
        window[internals].invoke('x', {}).catch((error) => { refused = error; });
        await new Promise((resolve) => setTimeout(resolve, 0));
        return { refused, posts: window.__posts.length, answer: typeof window[answerFunction] };
      }, { internals: INTERNALS, answerFunction: ANSWER_FUNCTION });
      assert.deepEqual(got, { refused: 'the command bridge is not available', posts: 0, answer: 'undefined' });
    } finally {
      await close();
    }
  });

  test('page code cannot replace the answer function', async () => {
    const { page, close } = await openPage();
    try {
      const replaced = await page.evaluate((name) => {
        const original = window[name];
        try {
          window[name] = () => {};
        } catch (e) {
          // strict-mode pages throw; either way the function stays
        }
        return window[name] !== original;
      }, ANSWER_FUNCTION);
      assert.equal(replaced, false);
    } finally {
      await close();
    }
  });
});

// [case, the arguments (page code), the strings the console line carries]
const CONSOLE_ARGS = [
  ['strings as they are', JSON.stringify([THEME_UPDATED, 'dark']), [THEME_UPDATED, 'dark']],
  ['numbers, booleans, null and undefined as String() gives them', '[1.5, -0, true, null, undefined, 10n]', ['1.5', '0', 'true', 'null', 'undefined', '10']],
  ['an Error as its name and message', '[new Error("boom")]', ['Error: boom']],
  ['an Error subclass by its own name', '[new TypeError("bad value")]', ['TypeError: bad value']],
  ['an Error from another realm', '[new (document.body.appendChild(document.createElement("iframe")).contentWindow.RangeError)("far")]', ['RangeError: far']],
  ['an object as JSON', '[{ theme: "dark", list: [1, "a"] }]', ['{"theme":"dark","list":[1,"a"]}']],
  ['an object that JSON cannot carry', '[(() => { const o = {}; o.self = o; return o; })()]', ['[object Object]']],
  ['a function as its text', '[function f() { return 1; }]', ['function f() { return 1; }']],
  ['a lone surrogate made well-formed', '["a\\ud800b"]', ['a\ufffdb']],
  ['control characters kept for the shell to escape', '["a\\nb\\u0007"]', ['a\nb\u0007']],
  ['no arguments', '[]', []],
];

// [case, the call (page code), the plain string it rejects with, the answer the native side gives]
const INVOKE_REJECTIONS = [
  ['a refused command, with the shell\'s text', `${INTERNALS}.invoke(${JSON.stringify(SET_THEME)}, { value: "dark" })`, REFUSAL, REFUSAL],
  ['an empty command, before anything is sent', `${INTERNALS}.invoke("")`, 'invalid command: not a non-empty string'],
  ['arguments that are an array', `${INTERNALS}.invoke("x", [1])`, 'invalid args: not an object'],
  ['arguments that cannot be serialised', `${INTERNALS}.invoke("x", { n: 1n })`, /^invalid args: TypeError: /],
];

// [case, the character the arguments are made of, its UTF-8 bytes, bytes past the cap]: a
// request's text as sent, counted in UTF-8 bytes, at the cap and one byte over it, with
// characters at each edge of the UTF-8 lengths and a pair of surrogates (two UTF-16 units).
const REQUEST_SIZES = [
  ['ASCII at the cap', 'a', 1, 0],
  ['ASCII one byte over', 'a', 1, 1],
  ['U+0080 at the cap', '\u0080', 2, 0],
  ['U+0080 one byte over', '\u0080', 2, 1],
  ['U+07FF one byte over', '\u07ff', 2, 1],
  ['U+0800 at the cap', '\u0800', 3, 0],
  ['U+0800 one byte over', '\u0800', 3, 1],
  ['a surrogate pair at the cap', '\u{1f600}', 4, 0],
  ['a surrogate pair one byte over', '\u{1f600}', 4, 1],
];

// Run in the page: one invoke() whose text is `over` bytes past `cap`, mostly of `fill`.
// What it posted (its text's UTF-8 length) or how it was refused.
async function invokeSized({ fill, bytes, over, cap, internals, kind }) {
  const size = (text) => new TextEncoder().encode(text).length;
  const bridge = window[internals];
  // The call before tells the id this one gets.
  const from = window.__posts.length;
  void bridge.invoke('x', {});
  const id = JSON.parse(window.__posts[from][1]).id + 1;
  const room = cap + over - size(JSON.stringify({ kind, id, cmd: 'x', args: { v: '' } }));
  const count = Math.floor(room / bytes);
  const v = fill.repeat(count) + 'a'.repeat(room - count * bytes);
  let refused = null;
  bridge.invoke('x', { v }).catch((error) => { refused = error; });
  await new Promise((resolve) => setTimeout(resolve, 0));
  const posted = window.__posts.slice(from + 1).map(([, text]) => size(text));
  return { posted, refused };
}

describe('main-world bridge', { concurrency: false }, () => {
  let page;
  let close;
  before(async () => { ({ page, close } = await openPage()); });
  after(async () => { await close?.(); });

  for (const [name, argsCode, expected] of CONSOLE_ARGS) {
    test(`console.log sends one console line: ${name}`, LIMIT, async () => {
      const posted = await page.evaluate((code) => {
        const from = window.__posts.length;
        console.log(...(0, eval)(code));
        return window.__posts.slice(from).map(([, text]) => JSON.parse(text));
      }, argsCode);
      assert.deepEqual(posted, [{ kind: PROTOCOL.kConsoleKind, args: expected }]);
    });
  }

  for (const [name, fill, bytes, over] of REQUEST_SIZES) {
    test(`invoke() sends a request up to the cap in UTF-8 bytes: ${name}`, LIMIT, async () => {
      const got = await page.evaluate(invokeSized, {
        fill, bytes, over, cap: MAX_PAGE_REQUEST_BYTES, internals: INTERNALS, kind: PROTOCOL.kInvokeKind,
      });
      assert.deepEqual(got, over === 0
        ? { posted: [MAX_PAGE_REQUEST_BYTES], refused: null }
        : { posted: [], refused: 'invalid args: request too large' });
    });
  }

  for (const [name, call, expected, refusal] of INVOKE_REJECTIONS) {
    test(`invoke() rejects with a plain string: ${name}`, LIMIT, async () => {
      const post = await page.evaluate((code) => {
        const from = window.__posts.length;
        window.__outcome = 'pending';
        (0, eval)(code).then(
          (value) => { window.__outcome = { resolved: value ?? null }; },
          (error) => { window.__outcome = { type: typeof error, error: String(error) }; });
        const [tag, text] = window.__posts[from] ?? [];
        return tag === undefined ? null : { tag, id: JSON.parse(text).id };
      }, call);
      assert.equal(post !== null, refusal !== undefined, 'a request is posted only when it is valid');
      if (post) await answer(page, post.tag, JSON.stringify({ id: post.id, ok: false, error: refusal }));
      else await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 0)));
      const outcome = await page.evaluate(() => window.__outcome);
      assert.equal(outcome.type, 'string', JSON.stringify(outcome));
      if (expected instanceof RegExp) assert.match(outcome.error, expected);
      else assert.equal(outcome.error, expected);
    });
  }
});
