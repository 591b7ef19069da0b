// The keyboard and the way back in a real X session: which shortcuts stay the dashboard's, the
// frame's keyboard focus, the engine's language under C and real locales, the history, reload
// and home keys, the mouse's back and forward buttons, and the context menu's items.
//
// Keys are typed through XTEST into the focused window (see menu.test.mjs). The sample dashboard
// reports every key press it sees and whether it cancelled it; with `keys: 'cancel'` it cancels
// every key with Ctrl or Alt and every function key, as a web terminal does.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { cleanup, launchMirvolt, withMirvolt, TEST_CONCURRENCY } from './harness.mjs';
import { FRAME_LOAD, HOST_BACKGROUND, PROTOCOL, TRACE } from './lib/expected.mjs';
import { evalOn, themeRequestsTo } from './lib/frame_loads.mjs';
import { settled } from './lib/screen.mjs';

const isKey = (key) => (r) => r.kind === 'key' && r.key === key;
const loadOf = (pred) => (r) => r.kind === 'load' && pred(r);

/**
 * Runs a navigation in the dashboard's live page; its answer is not waited for, since the page
 * is gone before it could send one.
 */
const navigate = (d, code) => d.command({ do: 'eval', code });

/** The ICCCM state of a client window: 'Normal', 'Iconic', or null when it is not managed. */
async function wmState(s, win) {
  const out = await s.run('xprop', ['-id', win, 'WM_STATE']);
  const m = out.stdout.match(/window state: (\w+)/);
  return m ? m[1] : null;
}

/** The frame's first load, after which the frame holds the keyboard focus. */
async function frameReady(d, m) {
  const win = await m.waitForWindow();
  const load = await d.waitFor(FRAME_LOAD, { timeout: 20000 });
  return { win, page: load.page };
}

/**
 * Types `keys`, then a plain "x" as a marker: once the page has seen the marker, the window has
 * handled the keys before it, whatever it did with them.
 */
async function typeThenMarker(s, d, keys) {
  d.clear();
  await s.xdotool('key', '--clearmodifiers', keys, 'x');
  await d.waitFor(isKey('x'));
}

// What each shortcut does when the page leaves it alone; a page that cancels it keeps it.
const SHORTCUTS = [
  { keys: 'ctrl+w', key: 'w', acts: 'exits' },
  { keys: 'ctrl+h', key: 'h', acts: 'minimises' },
  { keys: 'ctrl+m', key: 'm', acts: 'minimises' },
  // Quit is the menu's first, cancelled or not.
  { keys: 'ctrl+q', key: null, acts: 'exits', menuFirst: true },
];

describe('keys stay the dashboard\'s', { concurrency: TEST_CONCURRENCY }, () => {
  for (const { keys, key, acts, menuFirst } of SHORTCUTS) {
    for (const mode of ['cancel', 'pass']) {
      const expected = mode === 'cancel' && !menuFirst ? 'reaches the page only' : acts;
      test(`${keys}, page ${mode === 'cancel' ? 'cancels it' : 'leaves it'}: ${expected}`, async (t) => {
        await withMirvolt(t, { dashboard: { keys: mode } }, async ({ s, d, m }) => {
          const { win } = await frameReady(d, m);
          await s.xdotool('windowactivate', '--sync', win);
          if (expected === 'exits') {
            await s.xdotool('key', '--clearmodifiers', keys);
            assert.deepEqual(await m.waitForExit(), { code: 0, signal: null });
            return;
          }
          if (expected === 'minimises') {
            await s.xdotool('key', '--clearmodifiers', keys);
            assert.equal(await settled(() => wmState(s, win), (st) => st === 'Iconic'), 'Iconic');
            assert.equal(m.proc.exit, null);
            return;
          }
          await typeThenMarker(s, d, keys);
          const seen = d.reports().find(isKey(key));
          assert.ok(seen, `the page saw ${keys}`);
          assert.equal(seen.cancelled, true);
          assert.equal(m.proc.exit, null);
          assert.equal(await wmState(s, win), 'Normal');
        });
      });
    }
  }
});

describe('the dashboard frame has the keyboard', { concurrency: TEST_CONCURRENCY }, () => {
  test('after each frame load the frame\'s document has the focus and keys reach it without a click', async (t) => {
    await withMirvolt(t, {}, async ({ s, d, m }) => {
      const { win, page } = await frameReady(d, m);
      const focused = `new Promise((resolve) => {
        if (document.hasFocus()) resolve(true);
        else addEventListener('focus', () => resolve(document.hasFocus()), { once: true });
      })`;
      assert.equal(await evalOn(d, page, focused), true);
      await s.xdotool('windowactivate', '--sync', win);
      await s.xdotool('key', 'k');
      assert.equal((await d.waitFor(isKey('k'))).page, page);

      // A navigation inside the frame: the new document has the focus too.
      d.clear();
      navigate(d, `location.href = '/?step=2'`);
      const next = await d.waitFor(loadOf((r) => r.inFrame && r.href.endsWith('/?step=2')), { timeout: 20000 });
      assert.equal(await evalOn(d, next.page, focused), true);
    });
  });
});

// A sign-in page that focuses its user field as it loads, in the two ways real ones do. The
// user types at once, without a click: name, Tab, password, Return.
const SIGN_IN_PAGES = [
  { form: 'autofocus', how: 'by its autofocus attribute' },
  { form: 'after-fetch', how: 'from its script once its form has come from the server' },
];

const SIGN_IN_READY = (r) => r.kind === 'sign-in-ready';

/** Types a sign-in and returns what the server got from the form. */
async function signIn(s, d, win, user, password, { roundTrip = false } = {}) {
  await s.xdotool('type', '--delay', '20', user);
  if (roundTrip) {
    // The window goes away and comes back: the field keeps the focus.
    await s.xdotool('windowminimize', '--sync', win);
    await s.xdotool('windowactivate', '--sync', win);
  }
  await s.xdotool('key', 'Tab');
  await s.xdotool('type', '--delay', '20', password);
  await s.xdotool('key', 'Return');
  const got = await d.waitFor((r) => r.kind === 'signed-in' && r.user === user, { timeout: 20000 });
  return { user: got.user, password: got.password };
}

describe('the element the dashboard focuses as it loads gets the keys', { concurrency: TEST_CONCURRENCY }, () => {
  for (const { form, how } of SIGN_IN_PAGES) {
    test(`a sign-in page that focuses its field ${how}: typed into at first start and after F5`, async (t) => {
      await withMirvolt(t, { launch: false }, async ({ s, d }) => {
        await d.configure({ signInPage: form });
        const m = await launchMirvolt(s, d);
        cleanup(t, m);
        const win = await m.waitForWindow();
        await s.xdotool('windowactivate', '--sync', win);
        await d.waitFor(SIGN_IN_READY, { timeout: 30000 });
        assert.deepEqual(await signIn(s, d, win, 'ann', 's3cret'), { user: 'ann', password: 's3cret' });
        // The field's own listener had the first key, as a web terminal's input needs it.
        assert.ok(d.reports().some((r) => r.kind === 'field-key' && r.key === 'a'), 'the field saw the first key');
        // Signed in, the site shows its sign-in page again; then F5 loads it once more.
        const after = d.reports().length;
        await d.waitFor((r) => SIGN_IN_READY(r) && d.reports().indexOf(r) >= after, { timeout: 20000 });
        d.clear();
        await s.xdotool('key', 'F5');
        await d.waitFor(SIGN_IN_READY, { timeout: 30000 });
        assert.deepEqual(await signIn(s, d, win, 'bob', 'pa55', { roundTrip: true }), { user: 'bob', password: 'pa55' });
        assert.equal(m.proc.exit, null);
      });
    });
  }

  test('a first key the chosen field cancels (Ctrl+W, as a terminal\'s input does) is the field\'s: Mirvolt stays', async (t) => {
    await withMirvolt(t, { launch: false }, async ({ s, d }) => {
      await d.configure({ signInPage: 'autofocus' });
      const m = await launchMirvolt(s, d);
      cleanup(t, m);
      const win = await m.waitForWindow();
      await s.xdotool('windowactivate', '--sync', win);
      await d.waitFor(SIGN_IN_READY, { timeout: 30000 });
      await s.xdotool('key', '--clearmodifiers', 'ctrl+w', 'x');
      await d.waitFor((r) => r.kind === 'field-key' && r.key === 'x');
      assert.equal(d.reports().find((r) => r.kind === 'field-key' && r.key === 'w')?.cancelled, true);
      assert.equal(m.proc.exit, null);
      assert.equal(await d.eval(`document.getElementById('user').value`), 'x');
    });
  });
});

describe('the engine\'s language comes from the locale as a valid tag', { concurrency: TEST_CONCURRENCY }, () => {
  const cases = [
    { locale: 'C', language: 'en-US' },
    { locale: 'C.UTF-8', language: 'en-US' },
    { locale: 'POSIX', language: 'en-US' },
    { locale: 'de_DE.UTF-8', language: 'de-DE' },
  ];
  for (const { locale, language } of cases) {
    test(`LANG=${locale}: navigator.language is ${language}`, async (t) => {
      const env = { LANG: locale, LC_ALL: locale, LC_MESSAGES: locale, LANGUAGE: '' };
      await withMirvolt(t, { env }, async ({ d, m }) => {
        const { page } = await frameReady(d, m);
        const r = await evalOn(d, page, `(() => {
          const tag = navigator.language;
          let canonical = null;
          try { canonical = Intl.getCanonicalLocales(tag)[0]; } catch (e) { canonical = String(e); }
          return { tag, canonical, formats: new Intl.NumberFormat(tag).format(1) };
        })()`);
        assert.deepEqual(r, { tag: language, canonical: language, formats: '1' });
      });
    });
  }
});

describe('the way back', { concurrency: TEST_CONCURRENCY }, () => {
  // Two navigations inside the frame; Alt+Left and Alt+Right, then the mouse's buttons 8 and 9,
  // walk the window's history through them.
  test('Alt+Left / Alt+Right and mouse buttons 8 / 9 go back and forward through frame navigations', async (t) => {
    await withMirvolt(t, {}, async ({ s, d, m }) => {
      const { win, page } = await frameReady(d, m);
      const at = (suffix) => loadOf((r) => r.inFrame && r.href.endsWith(suffix));
      navigate(d, `location.href = '/?step=2'`);
      await d.waitFor(at('/?step=2'), { timeout: 20000 });

      const steps = [
        { input: ['key', '--clearmodifiers', 'alt+Left'], to: `/${PROTOCOL.kFrameFragment}` },
        { input: ['key', '--clearmodifiers', 'alt+Right'], to: '/?step=2' },
        { input: ['click', '8'], to: `/${PROTOCOL.kFrameFragment}` },
        { input: ['click', '9'], to: '/?step=2' },
      ];
      const g = await m.geometry();
      await s.xdotool('windowactivate', '--sync', win);
      await s.xdotool('mousemove', '--sync', g.x + Math.round(g.width / 2), g.y + Math.round(g.height / 2));
      for (const { input, to } of steps) {
        d.clear();
        await s.xdotool(...input);
        const load = await d.waitFor(at(to), { timeout: 20000 });
        assert.equal(load.inFrame, true, `${input.join(' ')} loads ${to} in the frame`);
      }
    });
  });

  test('a page that cancels Alt+Left keeps it: the frame stays where it is', async (t) => {
    await withMirvolt(t, { dashboard: { keys: 'cancel' } }, async ({ s, d, m }) => {
      const { win, page } = await frameReady(d, m);
      navigate(d, `location.href = '/?step=2'`);
      const second = await d.waitFor(loadOf((r) => r.inFrame && r.href.endsWith('/?step=2')), { timeout: 20000 });
      await s.xdotool('windowactivate', '--sync', win);
      await typeThenMarker(s, d, 'alt+Left');
      assert.equal(d.reports().find(isKey('ArrowLeft'))?.cancelled, true);
      // The marker went to the same document: no navigation had replaced it.
      assert.equal(d.reports().find(isKey('x')).page, second.page);
      assert.equal(await evalOn(d, second.page, 'location.search'), '?step=2');
    });
  });

  for (const keys of ['F5', 'ctrl+r']) {
    test(`${keys} reloads the dashboard frame at its current address, and one theme request follows`, async (t) => {
      await withMirvolt(t, {}, async ({ s, d, m }) => {
        const { win, page } = await frameReady(d, m);
        navigate(d, `location.href = '/?step=2'`);
        const before = await d.waitFor(loadOf((r) => r.inFrame && r.href.endsWith('/?step=2')), { timeout: 20000 });
        await s.xdotool('windowactivate', '--sync', win);
        d.clear();
        await s.xdotool('key', '--clearmodifiers', keys);
        const after = await d.waitFor(loadOf((r) => r.inFrame && r.href.endsWith('/?step=2')), { timeout: 20000 });
        assert.notEqual(after.page, before.page);
        await d.waitFor((r) => r.kind === 'answered' && r.page === after.page);
        // A command round trip after the answer: anything the load brought has arrived.
        await evalOn(d, after.page, 'true');
        assert.equal(themeRequestsTo(d, after.page), 1);
        // The host page stayed: the dashboard's first address was not loaded again.
        assert.equal(d.reports().filter(FRAME_LOAD).length, 0);
      });
    });
  }

  test('after a top-level navigation F5 reloads that document, and Alt+Home brings the dashboard back', async (t) => {
    await withMirvolt(t, {}, async ({ s, d, m }) => {
      const { win, page } = await frameReady(d, m);
      navigate(d, `top.location.href = location.origin + '/?top=1'`);
      const top = await d.waitFor(loadOf((r) => !r.inFrame && r.href.endsWith('/?top=1')), { timeout: 20000 });
      await s.xdotool('windowactivate', '--sync', win);
      d.clear();
      await s.xdotool('key', '--clearmodifiers', 'F5');
      const reloaded = await d.waitFor(loadOf((r) => !r.inFrame && r.href.endsWith('/?top=1')), { timeout: 20000 });
      assert.notEqual(reloaded.page, top.page);

      d.clear();
      await s.xdotool('key', '--clearmodifiers', 'alt+Home');
      const back = await d.waitFor(FRAME_LOAD, { timeout: 20000 });
      assert.equal(back.inFrame, true);
      await d.waitFor((r) => r.kind === 'answered' && r.page === back.page);
    });
  });
});

describe('the context menu', { concurrency: TEST_CONCURRENCY }, () => {
  /** Opens the context menu at the element `id` of the dashboard and returns its items. */
  async function contextMenuAt(s, d, m, page, id, from) {
    const g = await m.geometry();
    const bar = g.height - (await m.webViewSize()).height;
    const r = await evalOn(d, page, `(() => { const r = document.getElementById(${JSON.stringify(id)}).getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 }; })()`);
    await s.xdotool('windowactivate', '--sync', await m.waitForWindow());
    await s.xdotool('mousemove', '--sync', Math.round(g.x + 1 + r.x), Math.round(g.y + bar + 1 + r.y), 'click', '3');
    const line = await m.waitForStderrLine(/^mirvolt: context menu: /, { from });
    await s.xdotool('key', 'Escape');
    return line.replace(/^mirvolt: context menu: /, '').split(', ');
  }

  test('a link and an image offer no new window and no download; Back to the Dashboard only away from the host page', async (t) => {
    await withMirvolt(t, { env: TRACE }, async ({ s, d, m }) => {
      const { page } = await frameReady(d, m);
      await evalOn(d, page, `(() => {
        const a = document.createElement('a'); a.id = 'probe-link'; a.href = '/?linked=1'; a.textContent = 'a link';
        a.style = 'display:block;font-size:40px;position:fixed;left:20px;top:200px';
        const img = document.createElement('img'); img.id = 'probe-image'; img.width = 80; img.height = 80;
        img.style = 'position:fixed;left:20px;top:300px';
        img.src = 'data:image/svg+xml,' + encodeURIComponent('<svg xmlns="http://www.w3.org/2000/svg" width="80" height="80"><rect width="80" height="80" fill="red"/></svg>');
        document.body.append(a, img);
        return new Promise((r) => (img.complete ? r(true) : img.addEventListener('load', () => r(true))));
      })()`);
      const dead = ['open-link-in-new-window', 'download-link-to-disk', 'open-image-in-new-window',
        'download-image-to-disk', 'open-frame-in-new-window', 'inspect-element'];

      let items = await contextMenuAt(s, d, m, page, 'probe-link', 0);
      assert.ok(items.includes('copy-link-to-clipboard'), items.join(', '));
      for (const item of dead) assert.ok(!items.includes(item), `${item} in ${items.join(', ')}`);
      assert.ok(!items.includes('back-to-dashboard'));

      items = await contextMenuAt(s, d, m, page, 'probe-image', m.stderr().length);
      assert.ok(items.includes('copy-image-to-clipboard'), items.join(', '));
      for (const item of dead) assert.ok(!items.includes(item), `${item} in ${items.join(', ')}`);

      // Away from the host page the menu offers the way back, and it works.
      navigate(d, `top.location.href = location.origin + '/?top=1'`);
      const top = await d.waitFor(loadOf((r) => !r.inFrame && r.href.endsWith('/?top=1')), { timeout: 20000 });
      await evalOn(d, top.page, `(() => {
        const p = document.createElement('p'); p.id = 'probe-text'; p.textContent = 'plain text';
        p.style = 'position:fixed;left:20px;top:200px;font-size:40px'; document.body.append(p); return true; })()`);
      const g = await m.geometry();
      const bar = g.height - 800;
      const r = await evalOn(d, top.page, `(() => { const r = document.getElementById('probe-text').getBoundingClientRect();
        return { x: r.left + r.width / 2, y: r.top + r.height / 2 }; })()`);
      const from = m.stderr().length;
      await s.xdotool('mousemove', '--sync', Math.round(g.x + r.x), Math.round(g.y + bar + r.y), 'click', '3');
      const line = await m.waitForStderrLine(/^mirvolt: context menu: /, { from });
      items = line.replace(/^mirvolt: context menu: /, '').split(', ');
      assert.equal(items.at(-1), 'back-to-dashboard', items.join(', '));
      d.clear();
      // The last item of the open menu: Up from the top wraps to it.
      await s.xdotool('key', 'Up', 'Return');
      await d.waitFor(FRAME_LOAD, { timeout: 20000 });
    });
  });

  test('the host page at another address of its origin offers no way back to itself', async (t) => {
    await withMirvolt(t, { env: TRACE }, async ({ s, d, m }) => {
      const { page } = await frameReady(d, m);
      // The asset table answers an address that names no asset with the host page.
      navigate(d, `top.location.href = 'mirvolt://localhost/elsewhere.html?from=frame'`);
      const load = await d.waitFor((r) => FRAME_LOAD(r) && r.page !== page, { timeout: 20000 });
      await evalOn(d, load.page, `(() => {
        const p = document.createElement('p'); p.id = 'probe-text'; p.textContent = 'plain text';
        p.style = 'position:fixed;left:20px;top:200px;font-size:40px'; document.body.append(p); return true; })()`);
      const items = await contextMenuAt(s, d, m, load.page, 'probe-text', m.stderr().length);
      assert.ok(items.includes('reload'), items.join(', '));
      assert.ok(!items.includes('back-to-dashboard'), items.join(', '));
    });
  });
});

describe('the toolkit follows a dark desktop', { concurrency: TEST_CONCURRENCY }, () => {
  // The session's theme is Adwaita or Adwaita-dark (xsettingsd); no Adwaita-dark is installed
  // on the test machine, so GTK falls back to its built-in theme, dark only with the dark
  // preference.
  const luminance = (hex) => {
    const [r, g, b] = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  for (const theme of ['light', 'dark']) {
    test(`with the session theme ${theme}, the menu bar is ${theme}`, async (t) => {
      await withMirvolt(t, { theme }, async ({ s, d, m }) => {
        await frameReady(d, m);
        const g = await m.geometry();
        const bar = await m.menuBarHeight();
        // The bar's right end, where no menu title is drawn.
        const pixel = await s.pixel(g.x + g.width - 40, g.y + Math.floor(bar / 2));
        assert.equal(luminance(pixel) < 128, theme === 'dark', `menu bar pixel ${pixel}`);
      });
    });
  }

  test('with the session dark, the web area is never light, from the window\u2019s first frame on', async (t) => {
    // The dashboard is transparent and never answers, so the host page's own dark background is
    // all the web area may show once the page has painted; before that, the engine draws nothing
    // and the window's own (toolkit) background shows, which must be dark too.
    await withMirvolt(t, { theme: 'dark', dashboard: { transparent: true, answer: 'none' }, launch: false }, async ({ s, d }) => {
      const m = await launchMirvolt(s, d);
      cleanup(t, m);
      const g = await m.geometry();
      // Well below the menu bar, away from the border: the web area only.
      const at = [g.x + Math.floor(g.width / 2), g.y + Math.floor(g.height * 0.75)];
      // Every pixel read from the window's first appearance until the host page's own dark
      // background is on the screen (the toolkit's background shows until the page's first paint).
      const seen = [await s.pixel(...at)];
      const end = Date.now() + 20000;
      while (seen.at(-1) !== HOST_BACKGROUND.dark && Date.now() < end) seen.push(await s.pixel(...at));
      assert.equal(seen.at(-1), HOST_BACKGROUND.dark, `the host page never painted: ${seen.join(' ')}`);
      const light = seen.filter((p) => luminance(p) >= 128);
      assert.deepEqual(light, [], `web area pixels from the first frame on: ${seen.join(' ')}`);
    });
  });
});
