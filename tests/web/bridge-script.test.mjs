// The command bridge's page-side script (src/shell/js/bridge.js) in a real browser, with a
// stand-in for the relay that the shell puts in its own script world: what each console.log
// call sends as a console line, and how invoke() answers the page.

import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { after, before, describe, test } from 'node:test';
import { HOST_ORIGIN, LIMIT, launchBrowser } from './harness.mjs';

const BRIDGE_SOURCE = new URL('../../src/shell/js/bridge.js', import.meta.url);

let browser;
let page;
before(async () => {
  browser = await launchBrowser();
  const context = await browser.newContext();
  await context.route('**/*', (route) => (new URL(route.request().url()).origin === HOST_ORIGIN
    ? route.fulfill({ status: 200, contentType: 'text/html', body: '<!DOCTYPE html><title>bridge</title>' })
    : route.abort()));
  page = await context.newPage();
  // The relay's part: take the channel element the bridge hands over, record each request,
  // answer each invocation as the shell does for a command with no grant.
  await page.addInitScript(() => {
    window.__requests = [];
    window.addEventListener('mirvolt:bridge-hello', (event) => {
      const channel = event.relatedTarget;
      channel.addEventListener('mirvolt:request', (request) => {
        window.__requests.push(request.detail);
        const message = JSON.parse(request.detail);
        if (message.kind !== 'invoke') return;
        const reply = { id: message.id, ok: false, error: `Command ${message.cmd} not allowed by ACL` };
        queueMicrotask(() => channel.dispatchEvent(new CustomEvent('mirvolt:reply', { detail: JSON.stringify(reply) })));
      });
      channel.dispatchEvent(new Event('mirvolt:relay-attached'));
    }, { capture: true, once: true });
  });
  // The label goes in as a JSON string literal, as the shell writes it.
  const bridge = (await readFile(BRIDGE_SOURCE, 'utf8')).replaceAll('__MIRVOLT_WINDOW_LABEL__', JSON.stringify('main'));
  await page.addInitScript({ content: bridge });
  await page.goto(`${HOST_ORIGIN}/`);
});
after(async () => { await browser?.close(); });

/** The console line request that console.log(...args) sends, args given as page code. */
async function consoleRequest(argsCode) {
  return page.evaluate((code) => {
    const from = window.__requests.length;
    console.log(...(0, eval)(code));
    return window.__requests.slice(from).map((text) => JSON.parse(text));
  }, argsCode);
}

// [case, the arguments (page code), the strings the console line carries]
const CONSOLE_ARGS = [
  ['strings as they are', '["Theme updated from website:", "dark"]', ['Theme updated from website:', 'dark']],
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

describe('console.log becomes one console line request', { concurrency: false }, () => {
  for (const [name, argsCode, expected] of CONSOLE_ARGS) {
    test(name, LIMIT, async () => {
      assert.deepEqual(await consoleRequest(argsCode), [{ kind: 'console', args: expected }]);
    });
  }
});

// [case, the call (page code), the plain string it rejects with]
const INVOKE_REJECTIONS = [
  ['a refused command, with the shell\'s text', '__MIRVOLT_INTERNALS__.invoke("shell:window|set_theme", { label: "main", value: "dark" })',
    'Command shell:window|set_theme not allowed by ACL'],
  ['an empty command, before anything is sent', '__MIRVOLT_INTERNALS__.invoke("")', 'invalid command: not a non-empty string'],
  ['arguments that are an array', '__MIRVOLT_INTERNALS__.invoke("x", [1])', 'invalid args: not an object'],
  ['arguments that cannot be serialised', '__MIRVOLT_INTERNALS__.invoke("x", { n: 1n })', /^invalid args: TypeError: /],
];

describe('invoke() rejects with a plain string', { concurrency: false }, () => {
  for (const [name, call, expected] of INVOKE_REJECTIONS) {
    test(name, LIMIT, async () => {
      const outcome = await page.evaluate((code) => (0, eval)(code).then(
        (value) => ({ resolved: value }),
        (error) => ({ type: typeof error, error: typeof error === 'string' ? error : String(error) })), call);
      assert.equal(outcome.type, 'string', JSON.stringify(outcome));
      if (expected instanceof RegExp) assert.match(outcome.error, expected);
      else assert.equal(outcome.error, expected);
    });
  }
});
