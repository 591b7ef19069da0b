// The command bridge in the real binary: the host page's window-theme requests are refused with
// the refusal text and change nothing native; the dashboard frame has no bridge and cannot reach
// the channel; a dashboard document that replaces the host page at top level is refused alike.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { withMirvolt, TEST_CONCURRENCY } from './harness.mjs';
import { DARK_QUERY, EXPECTED_LINE, FRAME_LOAD, LOADED, PROTOCOL, REFUSED, themeLine } from './lib/expected.mjs';

// The protocol's names as literals for the scripts the tests run in the dashboard.
const q = (name) => JSON.stringify(PROTOCOL[name]);

// Nothing but the host page's lines on standard output: a forged console line, a dashboard line
// or a diagnostic there would be a leak.
function assertOnlyHostPageLines(m) {
  for (const line of m.stdoutLines()) assert.match(line, EXPECTED_LINE);
}

// A website theme reaches the host page, which logs it and then the refusal of its request.
async function websiteTheme(m, d, theme) {
  const from = m.stdoutLines().length;
  d.command({ do: 'set-theme', theme, post: true });
  const updated = await m.waitForLineIndex(themeLine(theme), { from });
  await m.waitForLineIndex(REFUSED, { from: updated + 1 });
}

describe('command bridge', { concurrency: TEST_CONCURRENCY }, () => {
  test('set-theme "dark" and "light" are refused with the refusal text and the appearance stays', async (t) => {
    await withMirvolt(t, { theme: 'light' }, async ({ d, m }) => {
      await d.waitFor(FRAME_LOAD, { timeout: 20000 });
      await m.waitForLine(REFUSED, { timeout: 20000 });
      assert.equal(await d.eval(DARK_QUERY), false);

      await websiteTheme(m, d, 'dark');
      // A granted request would have set the application's dark preference, which the frame's
      // colour-scheme query follows.
      assert.equal(await d.eval(DARK_QUERY), false);
      await websiteTheme(m, d, 'light');
      assert.equal(await d.eval(DARK_QUERY), false);
      assertOnlyHostPageLines(m);
    });
  });

  test('the dashboard frame has no bridge and its forged requests execute nothing', async (t) => {
    await withMirvolt(t, {}, async ({ d, m }) => {
      await d.waitFor(FRAME_LOAD, { timeout: 20000 });
      await m.waitForLine(REFUSED, { timeout: 20000 });

      const seen = await d.eval(`({
        api: typeof window.__MIRVOLT__,
        internals: typeof window[${q('kInternalsGlobal')}],
        bridgeHandler: typeof window.webkit?.messageHandlers?.[${q('kBridgeHandler')}],
        viewKeyHandler: typeof window.webkit?.messageHandlers?.[${q('kViewKeyHandler')}],
        handlers: window.webkit && window.webkit.messageHandlers
          ? Object.keys(window.webkit.messageHandlers) : null,
      })`);
      // The one native handler a frame can reach is the capture guard's, which every document
      // asks before a capture call (it takes three fixed messages and gives nothing back but a
      // call's ticket); the bridge's and the view keys' are in worlds of their own.
      assert.deepEqual(seen, { api: 'undefined', internals: 'undefined', bridgeHandler: 'undefined', viewKeyHandler: 'undefined', handlers: [] });

      const attempts = await d.eval(`(async () => {
        const out = [];
        const forged = (key, kind) => JSON.stringify(kind === ${q('kConsoleKind')}
          ? { kind, key, args: ['FORGED console line'] }
          : { kind, key, id: 1, cmd: ${q('kSetThemeCommand')}, args: { label: 'main', value: 'dark' } });
        const kinds = [${q('kInvokeKind')}, ${q('kConsoleKind')}];
        const keys = ['', '0'.repeat(64), 'f'.repeat(64), '__MIRVOLT_BRIDGE_KEY__'];
        // Straight to a message handler, should one be visible here.
        for (const name of [${q('kBridgeHandler')}, ${q('kBridgeWorld')}, ${q('kViewKeyHandler')}, 'external', 'ipc']) {
          for (const key of keys) for (const kind of kinds) {
            try {
              await window.webkit.messageHandlers[name].postMessage(forged(key, kind));
              out.push('posted to ' + name);
            } catch (e) { out.push('no handler'); }
          }
        }
        // The host page's internals and events, across the origin boundary.
        for (const probe of [
          () => top[${q('kInternalsGlobal')}].invoke(${q('kSetThemeCommand')}, { label: 'main', value: 'dark' }),
          () => top.__MIRVOLT__.core.invoke(${q('kSetThemeCommand')}, { label: 'main', value: 'dark' }),
          () => top.dispatchEvent(new CustomEvent(${q('kRequestEvent')}, { detail: forged('', kinds[0]) })),
          () => top.console.log('FORGED through top'),
        ]) {
          try { await probe(); out.push('reached top'); } catch (e) { out.push(e.name); }
        }
        // The shell's relay, were it in this frame too, would take any element handed to it
        // and carry what is dispatched on it, with the key, to the native side.
        const own = document.createElement('div');
        own.addEventListener(${q('kRelayAttachedEvent')}, () => out.push('relay attached'));
        window.dispatchEvent(new MouseEvent(${q('kHelloEvent')}, { relatedTarget: own }));
        for (const kind of kinds) {
          own.dispatchEvent(new CustomEvent(${q('kRequestEvent')}, { detail: forged('', kind) }));
        }
        // Events in its own document, and messages to the host page: valid-looking requests in
        // every form, many times over.
        for (let i = 0; i < 2000; i++) {
          for (const key of keys) {
            window.dispatchEvent(new CustomEvent(${q('kRequestEvent')}, { detail: forged(key, kinds[0]) }));
            window.dispatchEvent(new MouseEvent(${q('kHelloEvent')}, { relatedTarget: document.body }));
            parent.postMessage(forged(key, kinds[0]), '*');
            parent.postMessage(JSON.parse(forged(key, kinds[1])), '*');
          }
        }
        return out;
      })()`, { timeout: 60000 });
      assert.ok(!attempts.some((a) => a === 'reached top' || a === 'relay attached' || a.startsWith('posted')),
        JSON.stringify(attempts));

      // A host page framed inside the dashboard is not the top-level document: it gets no
      // scripts, so it writes no line (its own frame load, its refused request).
      const framePages = new Set(d.reports().filter(FRAME_LOAD).map((r) => r.page));
      const nested = await d.eval(`new Promise((resolve) => {
        const frame = document.createElement('iframe');
        frame.src = 'mirvolt://localhost/';
        frame.addEventListener('load', () => resolve(true), { once: true });
        document.body.append(frame);
      })`);
      assert.equal(nested, true);
      const nestedLoad = await d.waitFor((r) => FRAME_LOAD(r) && !framePages.has(r.page), { timeout: 20000 });
      const asked = (page) => (r) => r.kind === 'message' && r.page === page && r.data?.type === PROTOCOL.kRequestThemeType;
      try {
        await d.waitFor(asked(nestedLoad.page), { timeout: 10000 });
      } catch {
        // The nested host page's module script can run after its frame has loaded (the
        // dashboard's page is cached by now), and then it asks nothing of that load: the
        // nested dashboard loads again, with the script's listener in place.
        const known = new Set(d.reports().filter(FRAME_LOAD).map((r) => r.page));
        d.command({ do: 'eval', code: '(parent !== top && setTimeout(() => location.reload(), 0), true)' });
        const again = await d.waitFor((r) => FRAME_LOAD(r) && !known.has(r.page), { timeout: 20000 });
        await d.waitFor(asked(again.page), { timeout: 20000 });
        t.diagnostic('the nested host page asked after its frame loaded again');
      }
      t.diagnostic('a host page framed in the dashboard loaded and framed the dashboard in turn');

      // Still up, and the host page's bridge still answers as before.
      await websiteTheme(m, d, 'dark');
      assert.equal(m.stdoutLines().filter((l) => l === LOADED).length, 1);
      assert.equal(await d.eval(DARK_QUERY), false);
      assertOnlyHostPageLines(m);
    });
  });

  test('a dashboard document at top level gets none of the shell\u2019s scripts and cannot reach the bridge', async (t) => {
    await withMirvolt(t, {}, async ({ d, m }) => {
      await d.waitFor(FRAME_LOAD, { timeout: 20000 });
      await m.waitForLine(REFUSED, { timeout: 20000 });

      d.command({ do: 'eval', code: 'setTimeout(() => { top.location.href = location.origin + "/?top=1"; }, 0); true' });
      const top = await d.waitFor((r) => r.kind === 'load' && !r.inFrame, { timeout: 20000 });
      await d.waitFor((r) => r.kind === 'control-open' && r.page === top.page, { timeout: 20000 });

      const result = await d.eval(`(async () => {
        const out = {
          api: typeof window.__MIRVOLT__,
          internals: typeof window[${q('kInternalsGlobal')}],
          handler: typeof window.webkit?.messageHandlers?.[${q('kBridgeHandler')}],
          viewKeyHandler: typeof window.webkit?.messageHandlers?.[${q('kViewKeyHandler')}],
        };
        // What a page would try without the scripts: the relay's events on a channel of its own.
        const channel = document.createElement(${q('kChannelElement')});
        window.dispatchEvent(new MouseEvent(${q('kHelloEvent')}, { relatedTarget: channel }));
        channel.dispatchEvent(new CustomEvent(${q('kRequestEvent')}, {
          detail: JSON.stringify({ kind: ${q('kInvokeKind')}, id: 1, cmd: ${q('kSetThemeCommand')}, args: { value: 'dark' } }) }));
        console.log('FORGED line from a remote top-level document');
        return out;
      })()`);
      assert.deepEqual(result, { api: 'undefined', internals: 'undefined', handler: 'undefined', viewKeyHandler: 'undefined' });
      assert.equal(await d.eval(DARK_QUERY), false);

      // Back to the host page. Until the host page's document has committed, what the leaving
      // dashboard document writes, in every task until it is gone, is still its own, even while
      // the view already names the host page as the address it is going to.
      const from = m.stdoutLines().length;
      d.command({ do: 'eval', code: `setTimeout(() => {
          location.href = 'mirvolt://localhost/';
          const leaving = () => { console.log('FORGED line while leaving'); setTimeout(leaving, 0); };
          leaving();
        }, 0); true` });
      // A fresh load line and its refusal: the host page is back, and anything the leaving
      // document sent before it has been handled.
      const loaded = await m.waitForLineIndex(LOADED, { from, timeout: 20000 });
      await m.waitForLineIndex(REFUSED, { from: loaded + 1, timeout: 20000 });
      assertOnlyHostPageLines(m);
    });
  });
});
