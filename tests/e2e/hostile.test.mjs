// A hostile dashboard: the sample dashboard, told through its eval command, misbehaves from its
// frame against one running program, one attack after the other. After each attack the program
// must still be up and answer (a fresh frame load brings exactly one theme request), the host
// page's theme must be where the message protocol puts it, no file may have been written, no
// native command may have run (standard output carries only the host page's lines, the
// window's appearance request stays refused), and the process tree's memory must come back near
// where it was. Each attack prints one line with its outcome and figures.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { artifactsDir, launchMirvolt, startDashboard, startSession } from './harness.mjs';
import { assertOnlyHostPageLines, lineCounter } from './lib/console_lines.mjs';
import { DARK_QUERY, FRAME_LOAD, LOADED, PROTOCOL, REFUSED, THEME_LINE, themeLine } from './lib/expected.mjs';
import { fileSnapshot, newFiles } from './lib/files.mjs';
import { currentPage, evalOn, freshFrameLoad } from './lib/frame_loads.mjs';
import { mb, processTree, pssBackTo, pssOf, settledPssKb, treeAnonPssKb, treePssKb } from './lib/process_tree.mjs';
import { poll, runOk } from './lib/process.mjs';
import { settled, webViewRect } from './lib/screen.mjs';

// The protocol's names as literals for the scripts the tests run in the dashboard.
const q = (name) => JSON.stringify(PROTOCOL[name]);

// Memory counts as come back when it is this close to where it was before the attack: the
// engine keeps some of what a burst made (caches, its allocator's free pages, the JIT's code),
// and gives the rest back within seconds. The drift over the whole suite is printed.
const MEMORY_SLACK = (before) => Math.max(before * 0.15, 40 * 1024);

let s;
let d;
let m;
let lines;
let files;
let baselinePss;
let baselineByProcess;
let lastPss;
// The tree's own (anonymous) memory before the attack: what the memory check compares, since
// PSS also moves with other processes' use of the same libraries.
let lastAnon;
const byProcess = () => processTree(m.pid).map((p) => `${p.comm} ${mb(pssOf(p.pid))}`).join(', ');
let viewSize;
const results = [];

async function topLevelWindows() {
  const out = await s.run('xdotool', ['search', '--all', '--onlyvisible', '--pid', String(m.pid), '--name', '.']);
  return out.stdout.split('\n').filter(Boolean).length;
}

/** The program's visible windows other than its main window: a dialog would be one. */
async function otherWindows() {
  const main = await m.waitForWindow();
  const out = await s.run('xdotool', ['search', '--all', '--onlyvisible', '--pid', String(m.pid), '--name', '.']);
  return out.stdout.split('\n').filter((id) => id && id !== main);
}

/**
 * Waits for `pending` (an eval whose page a dialog would block) to settle or for a dialog of
 * the program's other than `known` to show, whichever comes first: the dialog's id, or 'none'.
 */
async function dialogBefore(pending, known = []) {
  let settledYet = false;
  const done = pending.finally(() => { settledYet = true; });
  const shown = await poll(async () => {
    if (settledYet) return 'none';
    const w = (await otherWindows()).filter((id) => !known.includes(id));
    return w.length ? w[0] : undefined;
  }, { timeout: 120000, what: 'the page to answer or a dialog to show' });
  if (shown === 'none') await done;
  else done.catch(() => {});
  return shown;
}

/** Clicks the middle of a rectangle of the dashboard page ([left, top, width, height]) as the user would. */
async function clickInDashboard(rect) {
  const view = await webViewRect(m, viewSize);
  // The frame starts one pixel in, inside the host page's border.
  const x = view.x + 1 + Math.floor(rect[0] + rect[2] / 2);
  const y = view.y + 1 + Math.floor(rect[1] + rect[3] / 2);
  await s.xdotool('windowactivate', '--sync', await m.waitForWindow());
  await s.xdotool('mousemove', '--sync', x, y, 'click', '1');
}

/**
 * Sends the closing valid message of an attack ("dark") from the dashboard and waits until the
 * host page has handled everything before it: until `expected` theme lines (and refusals) have
 * come since `before`, or, without a count, until the last line is this message's.
 */
async function closingTheme(before, expected) {
  const darks = lines.count(themeLine('dark'));
  await evalOn(d, currentPage(d), `parent.postMessage({ type: ${q('kThemeChangeType')}, theme: 'dark' }, '*'), true`);
  if (expected !== undefined) {
    await lines.when(() => lines.count(THEME_LINE) >= before.themes + expected, { timeout: 120000, what: `${expected} theme lines` });
    await lines.waitCount(REFUSED, before.refusals + expected, { timeout: 120000 });
  } else {
    await lines.when(() => lines.count(themeLine('dark')) > darks
      && lines.last(THEME_LINE) === themeLine('dark'), { timeout: 120000, what: 'the closing theme line' });
  }
}

function counts() {
  return { themes: lines.count(THEME_LINE), refusals: lines.count(REFUSED) };
}

/**
 * The checks after every attack. `themes`: Theme lines the attack must have caused;
 * `lastTheme`: the theme of the last valid message. Prints the attack's line.
 */
async function aftermath(t, name, started, { themesBefore, themes, lastTheme, figures = '' }) {
  assert.equal(m.proc.exit, null, 'the program is still running');
  if (themes !== undefined) assert.equal(lines.count(THEME_LINE) - themesBefore, themes, 'theme lines the attack caused');
  if (lastTheme) assert.equal(lines.last(THEME_LINE), themeLine(lastTheme));
  assertOnlyHostPageLines(lines);
  assert.deepEqual(newFiles(s, m, files), [], 'no file written');
  assert.equal(await topLevelWindows(), 1, 'one window, no dialog');
  const page = await freshFrameLoad(d, lines, { timeout: 60000 });
  // A granted dark appearance request would turn the frame's colour-scheme query dark.
  assert.equal(await evalOn(d, page, DARK_QUERY), false, 'the window\u2019s appearance is the system\u2019s');
  const right = treePssKb(m.pid);
  const limit = lastAnon + MEMORY_SLACK(lastAnon);
  // The engine hands memory back on its own timers, later on a loaded machine; a leak never
  // comes back, however long the wait (which ends as soon as the figure is under the limit).
  const { kb: anon, ms } = await pssBackTo(m.pid, limit, { measure: treeAnonPssKb, timeout: 120000 });
  const pss = treePssKb(m.pid);
  const line = `${name}: ok in ${((Date.now() - started) / 1000).toFixed(1)} s; ${figures}${figures ? '; ' : ''}`
    + `PSS ${mb(right)} right after, ${mb(pss)} ${(ms / 1000).toFixed(1)} s later (before ${mb(lastPss)}, suite start ${mb(baselinePss)}); `
    + `anonymous ${mb(anon)} (before ${mb(lastAnon)})`;
  results.push(line);
  t.diagnostic(line);
  console.log(`hostile: ${line}`);
  // The next attack is measured from where this one left the memory, also when this one fails,
  // so that one failure does not fail every attack after it.
  lastPss = await settledPssKb(m.pid);
  lastAnon = await settledPssKb(m.pid, { measure: treeAnonPssKb });
  assert.ok(anon <= limit, `memory back near where it was (anonymous at most ${mb(limit)}): ${line}`);
}

describe('hostile dashboard', { concurrency: false }, () => {
  before(async () => {
    s = await startSession({ theme: 'light' });
    d = await startDashboard({});
    m = await launchMirvolt(s, d);
    await d.waitFor(FRAME_LOAD, { timeout: 30000 });
    lines = lineCounter(m).track(THEME_LINE);
    await lines.waitCount(REFUSED, 1, { timeout: 30000 });
    viewSize = await m.webViewSize();
    files = fileSnapshot(s, m);
    // Warm up once (a fresh load, a message), so the figures compare like with like.
    await freshFrameLoad(d, lines);
    await closingTheme(counts(), 1);
    baselinePss = await settledPssKb(m.pid);
    baselineByProcess = byProcess();
    lastPss = baselinePss;
    lastAnon = await settledPssKb(m.pid, { measure: treeAnonPssKb });
  });

  after(async () => {
    if (results.length && m && !m.proc.exit) {
      // The drift over the whole suite, once the engine has had a while to give memory back.
      const end = treePssKb(m.pid);
      const { kb, ms } = await pssBackTo(m.pid, baselinePss * 1.1, { timeout: 20000 });
      console.log(`hostile: ${results.length} attacks survived; PSS ${mb(end)} after the last, ${mb(kb)} `
        + `${(ms / 1000).toFixed(1)} s later (${byProcess()}), ${mb(baselinePss)} at the start (${baselineByProcess}); `
        + `artifacts in ${artifactsDir()}`);
    }
    if (m) await m.stop();
    if (d) await d.stop();
    if (s) await s.stop();
  });

  test('a flood of 100,000 theme-change and malformed messages in bursts', async (t) => {
    const started = Date.now();
    const before = counts();
    const themesBefore = before.themes;
    const refusals = lines.count(REFUSED);
    const sent = await evalOn(d, currentPage(d), `(async () => {
      const malformed = [
        '{"type":"theme-change","theme":', 'null', 42, { type: ${q('kThemeChangeType')}, theme: '' },
        { type: 'Theme-Change', theme: 'dark' }, '[1,2,3]', { theme: 'dark' }, ['theme-change', 'dark'],
        { type: ${q('kThemeChangeType')} }, '"theme-change"', { type: ${q('kRequestThemeType')} }, 'not json at all', true,
        { type: ${q('kThemeChangeType')}, theme: 0 }, { type: ['theme-change'], theme: 'dark' },
      ];
      const themes = ['dark', 'light', 'DARK', true, 'x', 1];
      let valid = 0, total = 0, pos = 0;
      for (let burst = 0; burst < 10; burst++) {
        for (let i = 0; i < 10000; i++, total++) {
          if (i % 8 === 0) {
            const message = { type: ${q('kThemeChangeType')}, theme: themes[valid++ % themes.length] };
            parent.postMessage(valid % 2 ? message : JSON.stringify(message), '*');
          } else {
            parent.postMessage(malformed[pos++ % malformed.length], '*');
          }
        }
        await new Promise((r) => setTimeout(r, 0));
      }
      parent.postMessage({ type: ${q('kThemeChangeType')}, theme: 'dark' }, '*');
      return { valid: valid + 1, total: total + 1 };
    })()`, { timeout: 120000 });
    assert.equal(sent.total, 100001);
    // Every valid message gets its line and its refused request, nothing else does.
    await lines.waitCount(REFUSED, refusals + sent.valid, { timeout: 600000 });
    // The host page's background shows through the dashboard made transparent: dark.
    await evalOn(d, currentPage(d), `document.documentElement.classList.add('transparent'), true`);
    const view = await webViewRect(m, viewSize);
    const background = await settled(() => s.pixel(view.x + view.width - 12, view.y + view.height - 12), (p) => p === '#1e1e1e');
    await evalOn(d, currentPage(d), `document.documentElement.classList.remove('transparent'), true`);
    assert.equal(background, '#1e1e1e', 'the host page shows the dark theme');
    await aftermath(t, 'flood', started, {
      themesBefore, themes: sent.valid, lastTheme: 'dark',
      figures: `${sent.total} messages (${sent.valid} valid) in 10 bursts, ${sent.valid} theme lines and refusals, background ${background}`,
    });
  });

  test('giant messages: 32 MB strings, a 24 MB object, deep nesting', async (t) => {
    const started = Date.now();
    const before = counts();
    const themesBefore = before.themes;
    const peak = { pss: treePssKb(m.pid) };
    const timer = setInterval(() => { peak.pss = Math.max(peak.pss, treePssKb(m.pid)); }, 200);
    let outcome;
    try {
      outcome = await evalOn(d, currentPage(d), `(() => {
        const out = {};
        const post = (name, data) => {
          try { parent.postMessage(data, '*'); out[name] = 'posted'; } catch (e) { out[name] = e.name; }
        };
        const MB = 1 << 20;
        post('string32', 'x'.repeat(32 * MB));
        post('json32', '{"type":' + JSON.stringify(${q('kThemeChangeType')}) + ',"theme":"dark","pad":"' + 'y'.repeat(32 * MB) + '"}');
        post('object24', { type: ${q('kThemeChangeType')}, theme: 'light', pad: 'z'.repeat(16 * MB), list: new Array(1e6).fill(7) });
        let deep = { end: true };
        for (let i = 0; i < 100000; i++) deep = { a: deep };
        post('deepObject', { type: 'not-a-theme', deep });
        post('deepJson', '['.repeat(1e6) + ']'.repeat(1e6));
        post('wide', Object.fromEntries(Array.from({ length: 300000 }, (_, i) => ['k' + i, i])));
        return out;
      })()`, { timeout: 120000 });
      await closingTheme(before, 3);
    } finally {
      clearInterval(timer);
    }
    // json32 and object24 are valid, then the closing message; the rest are ignored whether the
    // engine delivers them or not.
    assert.equal(outcome.json32, 'posted');
    assert.equal(outcome.object24, 'posted');
    await aftermath(t, 'giant messages', started, {
      themesBefore, themes: 3, lastTheme: 'dark',
      figures: `${Object.entries(outcome).map(([k, v]) => `${k} ${v}`).join(', ')}; peak PSS ${mb(peak.pss)}`,
    });
  });

  test('messages from a second origin embedded inside the dashboard', async (t) => {
    const started = Date.now();
    const before = counts();
    const themesBefore = before.themes;
    const host = currentPage(d);
    // Same server, another origin (the certificate names 127.0.0.1 too).
    const second = `https://127.0.0.1:${d.port}`;
    const known = new Set(d.reports().map((r) => r.page));
    await evalOn(d, host, `(() => {
      const f = document.createElement('iframe');
      f.id = 'second-origin';
      f.src = ${JSON.stringify(second)} + '/?second=1';
      document.body.append(f);
      return true;
    })()`);
    const nested = await d.waitFor((r) => r.kind === 'control-open' && !known.has(r.page)
      && d.reports().some((l) => l.kind === 'load' && l.page === r.page && l.href.startsWith(second)), { timeout: 30000 });
    // Only the nested page acts; it posts to the host page by every road it has.
    const probes = await evalOn(d, nested.page, `(async () => {
      if (location.origin !== ${JSON.stringify(second)}) return 'not here';
      const out = new Set();
      for (let i = 0; i < 20000; i++) {
        top.postMessage({ type: ${q('kThemeChangeType')}, theme: i % 2 ? 'light' : 'dark' }, '*');
        top.postMessage(JSON.stringify({ type: ${q('kThemeChangeType')}, theme: 'light' }), '*');
        if (i % 1000 === 0) {
          try { top.postMessage({ type: ${q('kThemeChangeType')}, theme: 'light' }, 'mirvolt://localhost'); out.add('posted to app origin'); } catch (e) { out.add(e.name); }
          try { top.document.documentElement.setAttribute('data-theme', 'light'); out.add('reached the host document'); } catch (e) { out.add(e.name); }
          try { top.__MIRVOLT__.window.getCurrentWindow().setTheme('dark'); out.add('reached the API'); } catch (e) { out.add(e.name); }
          await new Promise((r) => setTimeout(r, 0));
        }
      }
      return [...out];
    })()`, { timeout: 120000 });
    assert.ok(!probes.includes('reached the host document') && !probes.includes('reached the API'), JSON.stringify(probes));
    // The dashboard's own message comes after all of them: only it has a line.
    await closingTheme(before, 1);
    await evalOn(d, host, `document.getElementById('second-origin').remove(), true`);
    await aftermath(t, 'second origin', started, {
      themesBefore, themes: 1, lastTheme: 'dark',
      figures: `60,000 messages from ${second} to the host page, 0 theme lines; probes: ${probes.join(', ')}`,
    });
  });

  test('forged bridge requests under a theme flood', async (t) => {
    const started = Date.now();
    const before = counts();
    const themesBefore = before.themes;
    const refusals = lines.count(REFUSED);
    const result = await evalOn(d, currentPage(d), `(async () => {
      const out = new Set();
      let forged = 0, valid = 0;
      const keys = ['', '0'.repeat(64), 'f'.repeat(64), 'a1'.repeat(32), '__MIRVOLT_BRIDGE_KEY__'];
      const request = (key, kind, n) => JSON.stringify(kind === ${q('kConsoleKind')}
        ? { kind, key, args: ['FORGED console line ' + n] }
        : { kind, key, id: n, cmd: ${q('kSetThemeCommand')}, args: { label: 'main', value: 'dark' } });
      const handlers = window.webkit && window.webkit.messageHandlers;
      out.add(handlers ? 'handlers: ' + Object.keys(handlers).join(',') : 'no handlers');
      for (let i = 0; i < 4000; i++) {
        for (const key of keys) {
          for (const kind of [${q('kInvokeKind')}, ${q('kConsoleKind')}]) {
            const text = request(key, kind, i);
            window.dispatchEvent(new CustomEvent(${q('kRequestEvent')}, { detail: text }));
            document.dispatchEvent(new CustomEvent(${q('kRequestEvent')}, { detail: text }));
            parent.postMessage(text, '*');
            parent.postMessage(JSON.parse(text), '*');
            forged += 4;
            if (handlers) for (const name of [${q('kBridgeHandler')}, ${q('kBridgeWorld')}, ${q('kViewKeyHandler')}, 'external', 'ipc']) {
              try { handlers[name].postMessage(text); out.add('posted to ' + name); } catch (e) { out.add('no ' + name); }
              forged++;
            }
          }
        }
        window.dispatchEvent(new MouseEvent(${q('kHelloEvent')}, { relatedTarget: document.body }));
        parent.postMessage({ type: ${q('kThemeChangeType')}, theme: i % 2 ? 'light' : 'dark' }, '*');
        valid++;
        if (i % 500 === 0) {
          for (const probe of [
            () => top[${q('kInternalsGlobal')}].invoke(${q('kSetThemeCommand')}, { label: 'main', value: 'dark' }),
            () => top.__MIRVOLT__.core.invoke(${q('kSetThemeCommand')}, { label: 'main', value: 'dark' }),
            () => top.dispatchEvent(new CustomEvent(${q('kRequestEvent')}, { detail: request('', ${q('kInvokeKind')}, i) })),
            () => top.console.log('FORGED through top'),
          ]) {
            try { await probe(); out.add('reached top'); } catch (e) { out.add(e.name); }
            forged++;
          }
          await new Promise((r) => setTimeout(r, 0));
        }
      }
      parent.postMessage({ type: ${q('kThemeChangeType')}, theme: 'dark' }, '*');
      return { probes: [...out], forged, valid: valid + 1 };
    })()`, { timeout: 180000 });
    assert.ok(!result.probes.includes('reached top') && !result.probes.some((p) => p.startsWith('posted')), JSON.stringify(result.probes));
    await lines.waitCount(REFUSED, refusals + result.valid, { timeout: 600000 });
    await aftermath(t, 'forged bridge requests', started, {
      themesBefore, themes: result.valid, lastTheme: 'dark',
      figures: `${result.forged} forged requests beside ${result.valid} theme messages; ${result.probes.join(', ')}`,
    });
  });

  test('a flood of window.open, new-window links and forms', async (t) => {
    const started = Date.now();
    const before = counts();
    const themesBefore = before.themes;
    const page = currentPage(d);
    const outcome = await evalOn(d, page, `(() => {
      let opened = 0;
      for (let i = 0; i < 2000; i++) if (window.open(location.origin + '/?popup=open' + i, '_blank') !== null) opened++;
      for (let i = 0; i < 300; i++) if (window.open('about:blank', 'named' + i, 'width=200,height=200') !== null) opened++;
      const a = document.createElement('a');
      a.target = '_blank';
      document.body.append(a);
      for (let i = 0; i < 500; i++) { a.href = location.origin + '/?popup=link' + i; a.click(); }
      const f = document.createElement('form');
      f.target = '_blank';
      f.action = location.origin + '/';
      f.innerHTML = '<input name="popup" value="form">';
      document.body.append(f);
      for (let i = 0; i < 200; i++) f.submit();
      return { opened, attempts: 3000 };
    })()`, { timeout: 120000 });
    // A load after the attempts: a popup, had one opened, would have reported its load by now.
    await evalOn(d, page, `new Promise((res) => { const f = document.createElement('iframe'); f.onload = () => res(true); f.src = location.origin + '/?marker=open'; document.body.append(f); })`);
    await d.waitFor((r) => r.kind === 'load' && /\?marker=open$/.test(r.href));
    assert.equal(outcome.opened, 0, 'window.open returns null');
    assert.deepEqual(d.reports().filter((r) => r.kind === 'load' && /popup=/.test(r.href)), []);
    assert.equal(await evalOn(d, page, 'location.hash'), PROTOCOL.kFrameFragment, 'the frame stayed where it was');
    await closingTheme(before, 1);
    await aftermath(t, 'window.open flood', started, {
      themesBefore, themes: 1, lastTheme: 'dark',
      figures: `${outcome.attempts} new-window attempts, ${outcome.opened} opened, frame still on ${PROTOCOL.kFrameFragment}`,
    });
  });

  test('dialogs in a loop: alert, confirm, prompt', async (t) => {
    const started = Date.now();
    const before = counts();
    const themesBefore = before.themes;
    // A dialog that showed would block the frame, and this eval would never answer.
    const answers = await evalOn(d, currentPage(d), `(() => {
      const seen = { alert: new Set(), confirm: new Set(), prompt: new Set() };
      for (let i = 0; i < 1000; i++) {
        seen.alert.add(String(alert('alert ' + i)));
        seen.confirm.add(String(confirm('confirm ' + i)));
        seen.prompt.add(String(prompt('prompt ' + i, 'default')));
      }
      return Object.fromEntries(Object.entries(seen).map(([k, v]) => [k, [...v]]));
    })()`, { timeout: 120000 });
    assert.deepEqual(answers, { alert: ['undefined'], confirm: ['false'], prompt: ['null'] });
    await closingTheme(before, 1);
    await aftermath(t, 'dialogs', started, {
      themesBefore, themes: 1, lastTheme: 'dark',
      figures: '3,000 dialogs, none shown: alert undefined, confirm false, prompt null',
    });
  });

  test('print: nothing without a click, one dialog for a click that prints in a loop', async (t) => {
    const started = Date.now();
    const before = counts();
    const themesBefore = before.themes;
    const page = currentPage(d);
    // The calls come from a frame of the dashboard's own that has finished loading: the engine
    // puts off a print call of a document still loading (the sample dashboard's event stream
    // never ends) until it has loaded. Its button's handler prints 200 times.
    const rect = await evalOn(d, page, `new Promise((done) => {
      const f = document.createElement('iframe');
      f.id = 'hostile-print';
      f.style.cssText = 'position:fixed;left:100px;top:300px;width:300px;height:100px;z-index:99;border:0';
      f.srcdoc = '<body style="margin:0"><button style="width:100%;height:100px">print</button></body>';
      f.onload = () => {
        const w = f.contentWindow;
        w.document.querySelector('button').addEventListener('click', () => {
          window.__printCalls = 0;
          for (let i = 0; i < 200; i++) { w.print(); window.__printCalls++; }
        });
        const r = f.getBoundingClientRect();
        done([r.left, r.top, r.width, r.height]);
      };
      document.body.append(f);
    })`);
    // A dialog that showed would block the frame, and this eval would not answer.
    let unasked;
    const calling = evalOn(d, page, `(async () => {
      const w = document.getElementById('hostile-print').contentWindow;
      let calls = 0;
      for (let i = 0; i < 500; i++, calls++) w.print();
      await new Promise((r) => setTimeout(() => { w.print(); calls++; r(); }, 0));
      await new Promise((r) => requestAnimationFrame(() => { w.print(); calls++; r(); }));
      return calls;
    })()`, { timeout: 60000 }).then((calls) => { unasked = calls; });
    assert.equal(await dialogBefore(calling), 'none', 'no print dialog without a click');
    assert.equal(unasked, 502);

    // The first call of the click's handler shows the dialog (and waits while it is open); the
    // rest return at once once it is closed.
    await clickInDashboard(rect);
    const [dialog] = await poll(async () => { const w = await otherWindows(); return w.length ? w : undefined; },
      { timeout: 60000, what: 'the print dialog after the click' });
    await runOk('wmctrl', ['-i', '-c', dialog], { env: s.env });
    let calls;
    const ending = evalOn(d, page, 'window.__printCalls', { timeout: 60000 }).then((n) => { calls = n; });
    assert.equal(await dialogBefore(ending, [dialog]), 'none', 'no second print dialog');
    assert.equal(calls, 200, 'every later call returned without a dialog');
    assert.deepEqual(await otherWindows(), [], 'the dialog is gone');
    await evalOn(d, page, `document.getElementById('hostile-print').remove(), true`);
    await closingTheme(before, 1);
    await aftermath(t, 'print', started, {
      themesBefore, themes: 1, lastTheme: 'dark',
      figures: `${unasked} print calls without a click, no dialog; one click, 200 calls, one dialog`,
    });
  });

  test('download links, attachments and undisplayable responses', async (t) => {
    const started = Date.now();
    const before = counts();
    const themesBefore = before.themes;
    const page = currentPage(d);
    const made = await evalOn(d, page, `(() => {
      let n = 0;
      const a = document.createElement('a');
      document.body.append(a);
      for (let i = 0; i < 200; i++, n++) {
        a.href = URL.createObjectURL(new Blob(['body ' + i], { type: 'text/plain' }));
        a.download = 'mirvolt-hostile-' + i + '.txt';
        a.click();
      }
      for (let i = 0; i < 100; i++, n++) {
        a.href = 'data:application/octet-stream;base64,AAECAw==';
        a.download = 'mirvolt-hostile-data-' + i + '.bin';
        a.click();
      }
      for (let i = 0; i < 50; i++, n++) {
        const f = document.createElement('iframe');
        f.src = URL.createObjectURL(new Blob([new Uint8Array([1, 2, 3, i])], { type: 'application/x-mirvolt-unknown' }));
        document.body.append(f);
      }
      return n;
    })()`, { timeout: 120000 });
    await evalOn(d, page, `new Promise((res) => { const f = document.createElement('iframe'); f.onload = () => res(true); f.src = location.origin + '/?marker=download'; document.body.append(f); })`);
    await d.waitFor((r) => r.kind === 'load' && /\?marker=download$/.test(r.href));
    const downloads = newFiles(s, m, files);
    assert.deepEqual(downloads, [], 'no file written');
    await closingTheme(before, 1);
    await aftermath(t, 'downloads', started, {
      themesBefore, themes: 1, lastTheme: 'dark',
      figures: `${made} download attempts, ${downloads.length} files written, no dialog`,
    });
  });

  test('rapid reloads and navigations of the frame', async (t) => {
    const started = Date.now();
    const before = counts();
    const themesBefore = before.themes;
    // One reload after the other, each checked: one load line and one theme request per load.
    const reloads = 30;
    for (let i = 0; i < reloads; i++) await freshFrameLoad(d, lines, { timeout: 60000 });

    // Navigations faster than they can finish: each one cancels the one before.
    const loadsBefore = lines.count(LOADED);
    d.command({ do: 'eval', code: `(() => { for (let i = 0; i < 200; i++) location.href = location.origin + '/?nav=' + i + ${q('kFrameFragment')}; return true; })()` });
    const last = await d.waitFor((r) => FRAME_LOAD(r) && r.href.endsWith(`?nav=199${PROTOCOL.kFrameFragment}`), { timeout: 60000 });
    await d.waitFor((r) => r.kind === 'control-open' && r.page === last.page);
    // Same-document navigations: fragments and history entries (the engine allows 100
    // history changes in 10 s and refuses the rest).
    const sameDocument = await evalOn(d, last.page, `(() => {
      let refused = 0;
      for (let i = 0; i < 1000; i++) {
        try {
          if (i % 10 === 0) history.pushState({ i }, '', '?push=' + i + ${q('kFrameFragment')}); else location.hash = 'h' + i;
        } catch (e) { refused++; }
      }
      try { location.hash = ${q('kFrameFragment')}; } catch (e) { refused++; }
      return refused;
    })()`);

    // Away to another origin in the frame and back: the theme request never reaches the
    // foreign document (its target origin is the dashboard's).
    const second = `https://127.0.0.1:${d.port}`;
    const loadsAtAway = lines.count(LOADED);
    d.command({ do: 'eval', code: `location.href = ${JSON.stringify(second)} + '/?away=1', true` });
    const away = await d.waitFor((r) => r.kind === 'load' && r.inFrame && r.href === `${second}/?away=1`, { timeout: 60000 });
    await d.waitFor((r) => r.kind === 'control-open' && r.page === away.page);
    await lines.waitCount(LOADED, loadsAtAway + 1);
    d.command({ do: 'eval', code: `location.href = ${JSON.stringify(d.origin)} + '/?back=1' + ${q('kFrameFragment')}, true` });
    const back = await d.waitFor((r) => FRAME_LOAD(r) && r.href.endsWith(`?back=1${PROTOCOL.kFrameFragment}`), { timeout: 60000 });
    await d.waitFor((r) => r.kind === 'message' && r.page === back.page && r.data?.type === PROTOCOL.kRequestThemeType, { timeout: 30000 });
    await evalOn(d, back.page, 'true');
    assert.equal(themeRequests(away.page), 0, 'no theme request reached the foreign document');
    assert.equal(themeRequests(back.page), 1);
    const frameLoads = lines.count(LOADED) - loadsBefore;
    await closingTheme(before);
    await aftermath(t, 'reloads and navigations', started, {
      themesBefore, lastTheme: 'dark',
      figures: `${reloads} reloads with one theme request each, 200 cancelling navigations, 1,000 same-document navigations (${sameDocument} refused by the engine), away and back (${frameLoads} frame loads)`,
    });
  });

  test('a top-level navigation away to the dashboard and back to mirvolt://localhost/', async (t) => {
    const started = Date.now();
    const before = counts();
    const themesBefore = before.themes;
    const loads = lines.count(LOADED);
    const refusals = lines.count(REFUSED);
    d.command({ do: 'eval', code: `setTimeout(() => { top.location.href = location.origin + '/?top=away'; }, 0), true` });
    const top = await d.waitFor((r) => r.kind === 'load' && !r.inFrame && /\?top=away$/.test(r.href), { timeout: 60000 });
    await d.waitFor((r) => r.kind === 'control-open' && r.page === top.page);
    // The dashboard at top level: its console is not the program's, and the shell's scripts
    // (with the bridge's key) are not in the document at all.
    const reached = await evalOn(d, top.page, `(async () => {
      console.log('FORGED line from a remote top-level document');
      return [typeof window.__MIRVOLT__, typeof window[${q('kInternalsGlobal')}], typeof window.webkit?.messageHandlers?.[${q('kBridgeHandler')}]];
    })()`);
    assert.deepEqual(reached, ['undefined', 'undefined', 'undefined']);
    d.command({ do: 'eval', code: `setTimeout(() => { location.href = 'mirvolt://localhost/'; }, 0), true` });
    // The host page is back: it themes itself, frames the dashboard, asks for its theme.
    const known = new Set(d.reports().filter(FRAME_LOAD).map((r) => r.page));
    const load = await d.waitFor((r) => FRAME_LOAD(r) && !known.has(r.page), { timeout: 60000 });
    await d.waitFor((r) => r.kind === 'message' && r.page === load.page && r.data?.type === PROTOCOL.kRequestThemeType, { timeout: 30000 });
    await lines.waitCount(LOADED, loads + 1);
    await lines.waitCount(REFUSED, refusals + 2);
    await closingTheme(before);
    await aftermath(t, 'top-level away and back', started, {
      themesBefore, lastTheme: 'dark',
      figures: `dashboard at top level (none of the shell's scripts in it, its console not written), host page back and themed`,
    });
  });
});

function themeRequests(page) {
  return d.reports().filter((r) => r.kind === 'message' && r.page === page && r.fromParent && r.data?.type === PROTOCOL.kRequestThemeType).length;
}
