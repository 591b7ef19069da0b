// The dashboard frame's focus scripts (src/core/page_scripts/js/frame_focus.js and
// focus_requests.js, as the build filled them in) in Chromium, in a frame of another origin right
// under a stand-in host page: which element the user's first key hands the focus to, that the
// key then comes from that element (its listeners see it, its cancel holds), and which focus()
// calls are reported as refused. The engine's refusal itself is WebKit's (Chromium lets the
// frame focus): the tests report a refusal as focus_requests.js does, with its event.

import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { HOST_ORIGIN, PAGE_SCRIPTS_DIR, PROTOCOL, launchBrowser } from './harness.mjs';

const FRAME_PAGE = 'https://dash.test/';
// A top page whose origin only starts with the host page's.
const LOOKALIKE_HOST = 'http://mirvolt.localhost:8080';
const REFUSED = PROTOCOL.kFocusRefusedEvent;

// Two fields and a button; each field logs the keydowns its own listener sees, and `cancel`
// marks the field whose listener cancels every key.
const framePage = (fields) => `<!DOCTYPE html><html><body>
${fields}<button id="go">go</button>
<script>
  window.__seen = [];
  for (const input of document.querySelectorAll('input')) {
    input.addEventListener('keydown', (event) => {
      window.__seen.push(input.id + ' ' + event.key);
      if (input.dataset.cancel) event.preventDefault();
    });
  }
</script></body></html>`;

let browser;
let scripts;
before(async () => {
  const read = async (name) => (await readFile(path.join(PAGE_SCRIPTS_DIR, name), 'utf8'))
    .replaceAll('__MIRVOLT_APP_ORIGIN__', HOST_ORIGIN);
  scripts = { frameFocus: await read('frame_focus.js'), focusRequests: await read('focus_requests.js') };
  browser = await launchBrowser();
});
after(async () => { await browser?.close(); });

/** The stand-in host page framing `body`, with the frame (not an element in it) focused. */
async function openFrame(body, { initScripts, top = HOST_ORIGIN }) {
  const context = await browser.newContext();
  await context.route('**/*', (route) => {
    const url = route.request().url();
    if (url === FRAME_PAGE) return route.fulfill({ status: 200, contentType: 'text/html', body });
    if (url === `${HOST_ORIGIN}/` || url === `${LOOKALIKE_HOST}/`) {
      return route.fulfill({ status: 200, contentType: 'text/html',
        body: `<!DOCTYPE html><body style="margin:0"><iframe id="f" src="${FRAME_PAGE}" style="width:600px;height:400px;border:0"></iframe></body>` });
    }
    return route.abort();
  });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  for (const script of initScripts) await page.addInitScript(script);
  await page.goto(`${top}/`);
  const frame = page.frame({ url: FRAME_PAGE });
  await frame.waitForFunction(() => document.readyState === 'complete');
  await page.evaluate(() => document.getElementById('f').focus());
  return { page, frame, errors, close: () => context.close() };
}

const state = (frame) => frame.evaluate(() => ({
  active: document.activeElement?.id || document.activeElement?.nodeName,
  values: Object.fromEntries([...document.querySelectorAll('input')].map((i) => [i.id, i.value])),
  seen: window.__seen,
}));

describe('the first key goes to the element the dashboard chose', () => {
  const cases = [
    {
      name: 'its autofocus field',
      fields: '<input id="a"><input id="b" autofocus>',
      want: { active: 'b', values: { a: '', b: 'x' }, seen: ['b x'] },
    },
    {
      name: 'the field its script asked for in vain, over the autofocus one',
      fields: '<input id="a" autofocus><input id="b">',
      before: (ev) => document.getElementById('b').dispatchEvent(new Event(ev)),
      want: { active: 'b', values: { a: '', b: 'x' }, seen: ['b x'] },
    },
    {
      name: 'the last of several requests',
      fields: '<input id="a"><input id="b">',
      before: (ev) => ['b', 'a'].forEach((id) => document.getElementById(id).dispatchEvent(new Event(ev))),
      want: { active: 'a', values: { a: 'x', b: '' }, seen: ['a x'] },
    },
    {
      name: 'the autofocus field when the requested one has gone from the page',
      fields: '<input id="a" autofocus><input id="b"><input id="c">',
      before: (ev) => { const c = document.getElementById('c'); c.dispatchEvent(new Event(ev)); c.remove(); },
      want: { active: 'a', values: { a: 'x', b: '' }, seen: ['a x'] },
    },
    {
      name: 'nothing once an element has had the focus: autofocus is spent',
      fields: '<input id="a" autofocus><input id="b">',
      before: () => { document.getElementById('b').focus(); document.getElementById('b').blur(); },
      want: { active: 'BODY', values: { a: '', b: '' }, seen: [] },
    },
    {
      name: 'nothing when the page chose nothing',
      fields: '<input id="a"><input id="b">',
      want: { active: 'BODY', values: { a: '', b: '' }, seen: [] },
    },
    {
      name: 'the cancel of the element\u2019s own listener holds for the key',
      fields: '<input id="a" autofocus data-cancel="1"><input id="b">',
      want: { active: 'a', values: { a: '', b: '' }, seen: ['a x'] },
    },
    {
      name: 'only at the first key: a request refused after it is left to the page',
      fields: '<input id="a"><input id="b">',
      first: 'y',
      before: (ev) => document.getElementById('b').dispatchEvent(new Event(ev)),
      want: { active: 'BODY', values: { a: '', b: '' }, seen: [] },
    },
    // Only the user's own key and press count: the page's made-up ones leave the handover as it is.
    {
      name: 'a keydown the page\u2019s script dispatched hands nothing over',
      fields: '<input id="a"><input id="b" autofocus>',
      before: () => document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'y', bubbles: true })),
      want: { active: 'b', values: { a: '', b: 'x' }, seen: ['b x'] },
    },
    {
      name: 'a mousedown the page\u2019s script dispatched is not the user\u2019s press',
      fields: '<input id="a"><input id="b" autofocus>',
      before: () => document.body.dispatchEvent(new MouseEvent('mousedown', { bubbles: true })),
      want: { active: 'b', values: { a: '', b: 'x' }, seen: ['b x'] },
    },
    {
      name: 'nothing under a top page that is not the host page, though its origin starts the same',
      fields: '<input id="a"><input id="b" autofocus>',
      top: LOOKALIKE_HOST,
      want: { active: 'BODY', values: { a: '', b: '' }, seen: [] },
    },
    {
      name: 'an element that has the focus keeps it, and sees the key once',
      fields: '<input id="a" autofocus><input id="b">',
      before: () => document.getElementById('b').focus(),
      want: { active: 'b', values: { a: '', b: 'x' }, seen: ['b x'] },
    },
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const { page, frame, errors, close } = await openFrame(framePage(c.fields), { initScripts: [scripts.frameFocus], top: c.top });
      try {
        if (c.first) await page.keyboard.press(c.first);
        if (c.before) await frame.evaluate(c.before, REFUSED);
        await page.keyboard.press('x');
        assert.deepEqual(await state(frame), c.want);
        assert.deepEqual(errors, []);
      } finally {
        await close();
      }
    });
  }

  test('after a press of the user\u2019s in the page, nothing is handed over', async () => {
    const { page, frame, close } = await openFrame(framePage('<input id="a" autofocus><input id="b">'), { initScripts: [scripts.frameFocus] });
    try {
      await page.mouse.click(500, 300);
      await page.keyboard.press('x');
      assert.deepEqual(await state(frame), { active: 'BODY', values: { a: '', b: '' }, seen: [] });
    } finally {
      await close();
    }
  });
});

describe('the page world reports the focus() calls that did not take', () => {
  const cases = [
    { name: 'a field that takes the focus', call: 'a', refused: [] },
    { name: 'an element that cannot take it', call: 'plain', refused: ['plain'] },
    { name: 'a field gone from the page', call: 'gone', refused: [] },
    { name: 'nothing under a top page whose origin only starts with the host page\'s', call: 'plain', top: LOOKALIKE_HOST, refused: [] },
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const body = '<input id="a"><div id="plain">text</div>';
      const { frame, errors, close } = await openFrame(framePage(body), { initScripts: [scripts.focusRequests], top: c.top });
      try {
        const got = await frame.evaluate(([ev, id]) => {
          const refused = [];
          addEventListener(ev, (event) => refused.push(event.target.id), true);
          const gone = document.createElement('input');
          gone.id = 'gone';
          const element = id === 'gone' ? gone : document.getElementById(id);
          const result = element.focus();
          const { name, length } = HTMLElement.prototype.focus;
          return { refused, result: result === undefined, name, length };
        }, [REFUSED, c.call]);
        assert.deepEqual(got, { refused: c.refused, result: true, name: 'focus', length: 0 });
        assert.deepEqual(errors, []);
      } finally {
        await close();
      }
    });
  }
});
