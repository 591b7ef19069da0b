// The soak: frame reloads and theme-change messages against one running program, with its
// memory measured along the way (tests/e2e/soak.test.mjs and bench/soak.mjs).
import { LOADED, PROTOCOL, REFUSED, THEME_LINE } from './expected.mjs';
import { evalOn, freshFrameLoad } from './frame_loads.mjs';
import { delay } from './process.mjs';
import { pssOf, processTree, treeAnonPssKb, treePssKb } from './process_tree.mjs';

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
  const themesAtStart = lines.themes();
  let sent = 0;
  for (let i = 1; i <= reloads; i++) {
    const page = await freshFrameLoad(d, lines, { timeout: 60000 });
    const burst = Math.floor((messages * i) / reloads) - sent;
    if (burst > 0) {
      const expected = lines.themes() + burst;
      await evalOn(d, page, `(() => {
        for (let k = ${burst} - 1; k >= 0; k--) parent.postMessage({ type: ${JSON.stringify(PROTOCOL.kThemeChangeType)}, theme: k % 2 ? 'light' : 'dark' }, '*');
        return true;
      })()`, { timeout: 60000 });
      await lines.when(() => lines.themes() >= expected, { timeout: 120000, what: `${expected} theme lines` });
      sent += burst;
    }
    figures.reloads = i;
    figures.messages = sent;
    if (i === markAt) figures.markPssKb = await quietPss('mark');
    if (i % every === 0 || i === reloads) progress({ ...figures, elapsedMs: Date.now() - start, pssKb: treePssKb(m.pid) });
  }
  // Every window-theme request of the host page answered (its first, and one a theme line)
  // before the figures are taken.
  await lines.waitCount(REFUSED, 1 + lines.themes(), { timeout: 120000 });
  figures.endPssKb = await quietPss('end');
  if (figures.markPssKb === null) {
    figures.markPssKb = figures.startPssKb;
    byProcess.mark = byProcess.start;
    anon.mark = anon.start;
  }
  figures.loadLines = lines.count(LOADED) - loadsAtStart;
  figures.themeLines = lines.themes() - themesAtStart;
  figures.lastTheme = lines.last(THEME_LINE) ?? null;
  figures.elapsedMs = Date.now() - start;
  return figures;
}
