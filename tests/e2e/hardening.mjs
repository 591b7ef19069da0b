// Helpers for the hardening tests (hostile, faults, recovery, soak) and bench/soak.mjs, on top of
// harness.mjs: the program's process tree and its memory, the host page's console lines
// counted as they arrive, frame loads with their theme requests, and the files a session has.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

/** Lines the host page writes; anything else on standard output is a leak. */
export const REFUSED = 'Could not update window theme: Command shell:window|set_theme not allowed by ACL';
export const LOADED = 'Mirvolt dashboard loaded';
export const EXPECTED_LINE = /^(Mirvolt dashboard loaded|Theme updated from website: (dark|light)|Could not update window theme: Command shell:window\|set_theme not allowed by ACL)$/;
export const FRAME_LOAD = (r) => r.kind === 'load' && r.inFrame && /#macos-frame$/.test(r.href);
export const DARK_QUERY = 'matchMedia("(prefers-color-scheme: dark)").matches';
export const TRACE = { G_MESSAGES_DEBUG: 'mirvolt' };

const delay = (ms) => new Promise((r) => setTimeout(r, ms));

// ---------------------------------------------------------------------------------------------
// Process tree

/** Every process on the machine: {pid, comm, ppid}. */
function processes() {
  const out = [];
  for (const e of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(e)) continue;
    try {
      // comm may hold spaces and parentheses: it ends at the last ")".
      const stat = fs.readFileSync(`/proc/${e}/stat`, 'utf8');
      const close = stat.lastIndexOf(')');
      const fields = stat.slice(close + 2).split(' ');
      out.push({ pid: Number(e), comm: stat.slice(stat.indexOf('(') + 1, close), ppid: Number(fields[1]) });
    } catch {
      // gone meanwhile
    }
  }
  return out;
}

/** The process and all its descendants (by parent id). */
export function processTree(rootPid) {
  const all = processes();
  const tree = all.filter((p) => p.pid === rootPid);
  for (let i = 0; i < tree.length; i++) tree.push(...all.filter((p) => p.ppid === tree[i].pid));
  return tree;
}

/** The engine's helper process of one kind among the program's children: 'web' or 'network'. */
export function engineProcesses(rootPid, kind) {
  const comm = kind === 'web' ? 'WebKitWebProces' : 'WebKitNetworkPr';
  return processTree(rootPid).filter((p) => p.comm === comm);
}

function rollupKb(pid, field) {
  try {
    const m = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8').match(new RegExp(`^${field}:\\s+(\\d+) kB`, 'm'));
    return m ? Number(m[1]) : 0;
  } catch {
    return 0;
  }
}

/** PSS of one process in kB, from smaps_rollup (0 when it is gone). */
export const pssOf = (pid) => rollupKb(pid, 'Pss');

/**
 * The anonymous part of one process's PSS in kB (heaps, the JS heap, the engine's own
 * allocator): what the process itself holds. PSS also counts a share of every library page,
 * and that share moves whenever other processes on the machine map or drop the same libraries,
 * so growth of the process's own memory is read from this figure.
 */
export const anonPssOf = (pid) => rollupKb(pid, 'Pss_Anon');

/** The anonymous PSS of the program's process tree in kB. */
export function treeAnonPssKb(rootPid) {
  return processTree(rootPid).reduce((sum, p) => sum + anonPssOf(p.pid), 0);
}

/** PSS of the program's process tree in kB. */
export function treePssKb(rootPid) {
  return processTree(rootPid).reduce((sum, p) => sum + pssOf(p.pid), 0);
}

/**
 * PSS (or `measure`) once the tree has settled: the engine gives memory back some seconds after a burst (its
 * collector and allocator work on timers). Samples every `interval` ms until two samples in a
 * row differ by less than 2%, and returns the lower.
 */
export async function settledPssKb(rootPid, { samples = 10, interval = 500, measure = treePssKb } = {}) {
  let prev = measure(rootPid);
  for (let i = 0; i < samples; i++) {
    await delay(interval);
    const now = measure(rootPid);
    if (Math.abs(now - prev) < prev * 0.02) return Math.min(now, prev);
    prev = now;
  }
  return prev;
}

/**
 * Waits (up to `timeout` ms) for the tree's PSS to come down to `limitKb` and returns the
 * lowest figure seen, with the time it took.
 */
export async function pssBackTo(rootPid, limitKb, { timeout = 60000, interval = 500, measure = treePssKb } = {}) {
  const start = Date.now();
  let low = Infinity;
  for (;;) {
    low = Math.min(low, measure(rootPid));
    if (low <= limitKb || Date.now() - start > timeout) return { kb: low, ms: Date.now() - start };
    await delay(interval);
  }
}

export const mb = (kb) => `${(kb / 1024).toFixed(1)} MB`;

/**
 * Reads `read()` until `ok(value)` holds or `timeout` ms have passed, and returns the last value:
 * what the screen shows settles a few frames after the page has changed, later on a loaded
 * machine.
 */
export async function settled(read, ok, { timeout = 15000, interval = 200 } = {}) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await read();
    if (ok(value) || Date.now() > end) return value;
    await delay(interval);
  }
}

/** Waits until `pid` no longer exists. */
export async function waitGone(pid, timeout = 10000) {
  const end = Date.now() + timeout;
  while (fs.existsSync(`/proc/${pid}`)) {
    if (Date.now() > end) throw new Error(`process ${pid} still there after ${timeout} ms`);
    await delay(20);
  }
}

// ---------------------------------------------------------------------------------------------
// Console lines

/**
 * Counts the host page's console lines as they arrive (once each, however many there are).
 * lines.count(text) is the number of lines equal to text (or matching a RegExp given to
 * track()); lines.waitCount(text, n) waits until there are at least n.
 */
export function lineCounter(m) {
  let seen = 0;
  const exact = new Map();
  const patterns = [];
  let unexpected = [];
  const last = new Map();
  const scan = () => {
    const all = m.proc.lines;
    for (; seen < all.length; seen++) {
      const line = all[seen];
      exact.set(line, (exact.get(line) || 0) + 1);
      for (const p of patterns) if (p.re.test(line)) { p.n++; last.set(p.re, line); }
      if (!EXPECTED_LINE.test(line) && unexpected.length < 20) unexpected.push(line);
    }
  };
  const c = {
    track(re) {
      patterns.push({ re, n: 0 });
      scan();
      return c;
    },
    count(key) {
      scan();
      if (key instanceof RegExp) return patterns.find((p) => p.re === key).n;
      return exact.get(key) || 0;
    },
    /** The last line matching re (kept as they come for a tracked pattern, else searched). */
    last(re) {
      scan();
      if (last.has(re) || patterns.some((p) => p.re === re)) return last.get(re);
      const all = m.proc.lines;
      for (let i = all.length - 1; i >= 0; i--) if (re.test(all[i])) return all[i];
      return undefined;
    },
    total() {
      scan();
      return seen;
    },
    unexpected() {
      scan();
      return unexpected;
    },
    when(check, opts) {
      return m.proc.when(check, opts);
    },
    waitCount(key, n, { timeout = 60000 } = {}) {
      return m.proc.when(() => c.count(key) >= n, { timeout, what: () => `${n} lines ${key} (have ${c.count(key)})` });
    },
  };
  return c;
}

/** Nothing but the host page's lines on standard output. */
export function assertOnlyHostPageLines(lines) {
  assert.deepEqual(lines.unexpected(), [], 'standard output carries only the host page\u2019s lines');
}

// ---------------------------------------------------------------------------------------------
// Dashboard pages

/**
 * Runs code in the dashboard and returns the value `page` reports. Commands go to every live
 * page of the server, so code meant for one page only checks where it runs itself.
 */
export async function evalOn(d, page, code, { timeout = 30000 } = {}) {
  const id = d.command({ do: 'eval', code });
  const r = await d.waitFor((x) => x.kind === 'eval-result' && x.id === id && x.page === page, { timeout });
  if (r.error !== undefined) throw new Error(`in the dashboard page ${page}: ${r.error}`);
  return r.value;
}

/** Request-theme messages that `page` has reported receiving from the host page. */
export function themeRequestsTo(d, page) {
  return d.reports().filter((r) => r.kind === 'message' && r.page === page && r.fromParent
    && r.data && r.data.type === 'request-theme').length;
}

/**
 * A fresh load of the dashboard frame (the frame reloads itself), checked: the host page logs
 * one load line, the new page gets exactly one theme request, and still answers commands. When
 * the page answers the request (`answers`, the sample's default), the host page's line for the
 * answer and its refused request are waited for too, so that nothing of this load is still on
 * its way afterwards. Returns the new page's id.
 */
export async function freshFrameLoad(d, lines, { timeout = 30000, answers = true } = {}) {
  const loadsBefore = lines.count(LOADED);
  const themes = () => lines.count('Theme updated from website: dark') + lines.count('Theme updated from website: light');
  const themesBefore = themes();
  const refusalsBefore = lines.count(REFUSED);
  const known = new Set(d.reports().filter(FRAME_LOAD).map((r) => r.page));
  d.command({ do: 'reload' });
  const load = await d.waitFor((r) => FRAME_LOAD(r) && !known.has(r.page), { timeout });
  await d.waitFor((r) => r.kind === 'message' && r.page === load.page && r.data && r.data.type === 'request-theme', { timeout });
  await lines.waitCount(LOADED, loadsBefore + 1, { timeout });
  if (answers) {
    await d.waitFor((r) => r.kind === 'answered' && r.page === load.page, { timeout });
    await lines.when(() => themes() >= themesBefore + 1, { timeout, what: 'the host page\u2019s line for the answer' });
    await lines.waitCount(REFUSED, refusalsBefore + 1, { timeout });
  }
  // A round trip through the page after the request: its reports come in order, so a second
  // request would have been reported by now.
  await evalOn(d, load.page, 'true', { timeout });
  assert.equal(themeRequestsTo(d, load.page), 1, `theme requests to the fresh page ${load.page}`);
  assert.equal(lines.count(LOADED), loadsBefore + 1, 'one load line for the fresh load');
  return load.page;
}

/** The current frame page: the last frame load reported. */
export function currentPage(d) {
  const loads = d.reports().filter(FRAME_LOAD);
  return loads.length ? loads[loads.length - 1].page : null;
}

// ---------------------------------------------------------------------------------------------
// Files

// The engine's own website data and caches: the persistent store the product keeps on purpose.
// Beside it, the caches that system libraries keep for any program that uses them: Mesa's
// shader cache (GL drawing) and GStreamer's plug-in registry (media).
const DATA_STORE = /^\.(local\/share|cache)\/co\.mirvolt\.app(\/|$)|^\.cache\/(mesa_shader_cache|gstreamer-1\.0)(\/|$)/;

/**
 * Every entry below `dir` (symbolic links are not followed), as {path, rel, dirent}, `rel`
 * relative to `dir`; a folder whose relative path `skip` accepts is left out with all below it.
 */
export function entriesBelow(dir, { skip = () => false } = {}) {
  const out = [];
  const visit = (d) => {
    let entries = [];
    try {
      entries = fs.readdirSync(d, { withFileTypes: true });
    } catch {
      return;
    }
    for (const dirent of entries) {
      const p = path.join(d, dirent.name);
      const rel = path.relative(dir, p);
      if (skip(rel)) continue;
      out.push({ path: p, rel, dirent });
      if (dirent.isDirectory() && !dirent.isSymbolicLink()) visit(p);
    }
  };
  visit(dir);
  return out;
}

/**
 * The files a session could be written to: the session's home (its website data store left out)
 * and the program's working directory (top level only: it is the repository's).
 */
export function fileSnapshot(s, m) {
  const home = new Set(entriesBelow(s.env.HOME, { skip: (rel) => DATA_STORE.test(rel) })
    .filter((e) => !e.dirent.isDirectory() || e.dirent.isSymbolicLink())
    .map((e) => e.rel));
  let cwd = process.cwd();
  try {
    cwd = fs.readlinkSync(`/proc/${m.pid}/cwd`);
  } catch {
    // exited: the test's own directory is the program's
  }
  const top = new Set(fs.readdirSync(cwd));
  return { home, cwd, top };
}

/** Files that appeared since `before` was taken. */
export function newFiles(s, m, before) {
  const now = fileSnapshot(s, m);
  return [
    ...[...now.home].filter((f) => !before.home.has(f)).map((f) => path.join(s.env.HOME, f)),
    ...[...now.top].filter((f) => !before.top.has(f)).map((f) => path.join(before.cwd, f)),
  ];
}

// ---------------------------------------------------------------------------------------------
// Screen

/** The lowest and highest grey level (0..255) in a rectangle of the screen. */
export async function greyRange(s, { x, y, width, height }) {
  const r = await s.run('import', ['-window', 'root', '-crop', `${width}x${height}+${x}+${y}`, '-colorspace', 'Gray',
    '-depth', '8', '-format', '%[fx:round(255*minima)] %[fx:round(255*maxima)]', 'info:-']);
  const [min, max] = r.stdout.trim().split(/\s+/).map(Number);
  return { min, max };
}

/** The web view's rectangle on the screen: the bottom of the window, below the menu bar. */
export async function webViewRect(m, viewSize) {
  const g = await m.geometry();
  return { x: g.x, y: g.y + g.height - viewSize.height, width: viewSize.width, height: viewSize.height };
}

// ---------------------------------------------------------------------------------------------
// Soak

/**
 * Frame reloads and theme-change messages against one running program (`m`, framing `d`,
 * session `s`): `reloads` fresh frame loads, each checked for one load line and exactly one
 * theme request, each followed by a burst of theme-change messages (`messages` in all, the last
 * of every burst "dark"), waited for until the host page has logged each one and its refused
 * request. Memory is measured (lowest PSS over `quietMs` of quiet) after `markAt` reloads and at
 * the end. `progress(figures)` is called every `every` reloads. Returns the figures.
 */
export async function soak({ s, d, m, lines, reloads, messages, markAt = 100, quietMs = 5000, every = 100, progress = () => {} }) {
  const start = Date.now();
  const themes = () => lines.count('Theme updated from website: dark') + lines.count('Theme updated from website: light');
  // The lowest PSS over a quiet spell, of the tree and of each process by name (the program,
  // the engine's web and network processes), so that growth can be told apart.
  const byProcess = {};
  const anon = {};
  const quietPss = async (label) => {
    let low = treePssKb(m.pid);
    let lowAnon = treeAnonPssKb(m.pid);
    const lows = {};
    const end = Date.now() + quietMs;
    for (;;) {
      for (const p of processTree(m.pid)) lows[p.comm] = Math.min(lows[p.comm] ?? Infinity, pssOf(p.pid));
      if (Date.now() >= end) break;
      await delay(250);
      low = Math.min(low, treePssKb(m.pid));
      lowAnon = Math.min(lowAnon, treeAnonPssKb(m.pid));
    }
    byProcess[label] = lows;
    anon[label] = lowAnon;
    return low;
  };
  const figures = { reloads: 0, messages: 0, startPssKb: await quietPss('start'), markPssKb: null, endPssKb: null, loadLines: 0, themeLines: 0, byProcess, anonPssKb: anon };
  const loadsAtStart = lines.count(LOADED);
  const themesAtStart = themes();
  let sent = 0;
  for (let i = 1; i <= reloads; i++) {
    const page = await freshFrameLoad(d, lines, { timeout: 60000 });
    const burst = Math.floor((messages * i) / reloads) - sent;
    if (burst > 0) {
      const expected = themes() + burst;
      await evalOn(d, page, `(() => {
        for (let k = ${burst} - 1; k >= 0; k--) parent.postMessage({ type: 'theme-change', theme: k % 2 ? 'light' : 'dark' }, '*');
        return true;
      })()`, { timeout: 60000 });
      await lines.when(() => themes() >= expected, { timeout: 120000, what: `${expected} theme lines` });
      sent += burst;
    }
    figures.reloads = i;
    figures.messages = sent;
    if (i === markAt) figures.markPssKb = await quietPss('mark');
    if (i % every === 0 || i === reloads) progress({ ...figures, elapsedMs: Date.now() - start, pssKb: treePssKb(m.pid) });
  }
  // Every window-theme request of the host page answered (its first, and one a theme line)
  // before the figures are taken.
  await lines.waitCount(REFUSED, 1 + themes(), { timeout: 120000 });
  figures.endPssKb = await quietPss('end');
  if (figures.markPssKb === null) {
    figures.markPssKb = figures.startPssKb;
    byProcess.mark = byProcess.start;
    anon.mark = anon.start;
  }
  figures.loadLines = lines.count(LOADED) - loadsAtStart;
  figures.themeLines = themes() - themesAtStart;
  figures.lastTheme = lines.last(/^Theme updated from website: /) ?? null;
  figures.elapsedMs = Date.now() - start;
  return figures;
}
