#!/usr/bin/env node
// The full soak: 1,000 frame reloads and 100,000 theme-change messages against one running
// Mirvolt, in a private X session with the sample dashboard (the end-to-end harness). Checks
// that every load brought exactly one theme request, that every message reached the host page
// (its line and its refused window-theme request), that the page ends on the last message's
// theme, that nothing but the host page's lines reached standard output, and that the process
// tree's PSS at the end is within 10% of its value after the first 100 reloads. Prints the
// figures; exits 1 when a check fails.
//
//   node bench/soak.mjs [--reloads N] [--messages N] [--mark N]
//   MIRVOLT_BIN=build/ci/src/mirvolt (default)   the binary, built with the test origin
//                                                https://dashboard.test:48443
// Needs root (the harness's namespaces), like the end-to-end tests.
import { launchMirvolt, startDashboard, startSession, BIN } from '../tests/e2e/harness.mjs';
import { lineCounter } from '../tests/e2e/lib/console_lines.mjs';
import { EXPECTED_LINE, FRAME_LOAD, REFUSED } from '../tests/e2e/lib/expected.mjs';
import { currentPage, evalOn } from '../tests/e2e/lib/frame_loads.mjs';
import { mb } from '../tests/e2e/lib/process_tree.mjs';
import { settled, webViewRect } from '../tests/e2e/lib/screen.mjs';
import { soak } from '../tests/e2e/lib/soak.mjs';

function option(name, fallback) {
  const i = process.argv.indexOf(`--${name}`);
  if (i < 0) return fallback;
  const n = Number(process.argv[i + 1]);
  if (!Number.isInteger(n) || n < 1) throw new Error(`--${name} needs a positive whole number`);
  return n;
}

const reloads = option('reloads', 1000);
const messages = option('messages', 100000);
const mark = Math.min(option('mark', 100), reloads);

const say = (text) => console.log(`soak: ${text}`);
let s;
let d;
let m;
const failures = [];
const check = (ok, what) => {
  say(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
};

try {
  say(`${BIN}: ${reloads} reloads, ${messages} theme-change messages, memory mark after ${mark} reloads`);
  s = await startSession({ theme: 'light' });
  d = await startDashboard({});
  m = await launchMirvolt(s, d);
  await d.waitFor(FRAME_LOAD, { timeout: 30000 });
  const lines = lineCounter(m);
  await lines.waitCount(REFUSED, 1, { timeout: 30000 });
  const viewSize = await m.webViewSize();

  const f = await soak({
    s, d, m, lines, reloads, messages, markAt: mark, quietMs: 20000, every: 100,
    progress: (p) => say(`${String(p.reloads).padStart(5)} reloads ${String(p.messages).padStart(7)} messages `
      + `${(p.elapsedMs / 1000).toFixed(1).padStart(7)} s  PSS ${mb(p.pssKb)}`),
  });

  await evalOn(d, currentPage(d), `document.documentElement.classList.add('transparent'), true`);
  const view = await webViewRect(m, viewSize);
  const background = await settled(() => s.pixel(view.x + view.width - 12, view.y + view.height - 12), (p) => p === '#1e1e1e');
  const growth = (f.endPssKb - f.markPssKb) / f.markPssKb;

  say(`duration ${(f.elapsedMs / 1000).toFixed(1)} s for ${f.reloads} reloads and ${f.messages} messages`);
  say(`PSS (lowest over 20 s of quiet): ${mb(f.startPssKb)} at the start, ${mb(f.markPssKb)} after ${mark} reloads, `
    + `${mb(f.endPssKb)} at the end: ${(growth * 100).toFixed(1)}% over the mark`);
  const anonGrowth = (f.anonPssKb.end - f.anonPssKb.mark) / f.anonPssKb.mark;
  say(`anonymous PSS (the tree's own memory, without its share of library pages): ${mb(f.anonPssKb.start)} at the start, `
    + `${mb(f.anonPssKb.mark)} after ${mark} reloads, ${mb(f.anonPssKb.end)} at the end: ${(anonGrowth * 100).toFixed(1)}% over the mark`);
  for (const [name, mark] of Object.entries(f.byProcess.mark)) {
    const start = f.byProcess.start[name];
    const end = f.byProcess.end[name];
    say(`  ${name.padEnd(16)} ${start === undefined ? '-' : mb(start)} at the start, ${mb(mark)} at the mark, `
      + `${end === undefined ? 'gone' : mb(end)} at the end (${end === undefined ? '-' : `${(((end - mark) / mark) * 100).toFixed(1)}%`})`);
  }
  check(f.loadLines === reloads, `one load line per reload (${f.loadLines} for ${reloads}); each load checked for exactly one theme request`);
  check(f.themeLines === reloads + messages, `a theme line per message and per load's answer (${f.themeLines} for ${reloads + messages})`);
  check(f.lastTheme === 'Theme updated from website: dark', `the page ends on the last message's theme (${f.lastTheme})`);
  check(background === '#1e1e1e', `the uncovered host page background is the dark theme's (${background})`);
  const foreign = m.stdoutLines().filter((l) => !EXPECTED_LINE.test(l));
  check(foreign.length === 0, `nothing but the host page's lines on standard output (${foreign.length} other)`);
  // PSS counts a share of every library page, which moves with whatever other processes map
  // the same libraries; the anonymous figure printed above is the tree's own memory, for
  // telling the two apart on a busy machine.
  check(growth <= 0.1, 'PSS at the end within 10% of its value at the mark');
  check(m.proc.exit === null, 'the program still runs');
} catch (e) {
  failures.push(String(e.message ?? e));
  say(`FAIL ${e.message ?? e}`);
} finally {
  if (m) await m.stop();
  if (d) await d.stop();
  if (s) await s.stop();
}
say(failures.length ? `${failures.length} check(s) failed` : 'all checks passed');
process.exit(failures.length ? 1 : 0);
