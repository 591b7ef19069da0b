// A bounded soak against one running program: 60 frame reloads and 10,000 theme-change
// messages. Every load brings exactly one theme request, every message its line and its
// refused request, and the host page ends on the last message's theme. The memory figures are
// printed, not judged here (bench/soak.mjs runs the full soak and judges them).
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { withMirvolt } from './harness.mjs';
import { assertOnlyHostPageLines, lineCounter } from './lib/console_lines.mjs';
import { FRAME_LOAD, REFUSED, themeLine } from './lib/expected.mjs';
import { currentPage, evalOn } from './lib/frame_loads.mjs';
import { mb } from './lib/process_tree.mjs';
import { settled, webViewRect } from './lib/screen.mjs';
import { soak } from './lib/soak.mjs';

const RELOADS = 60;
const MESSAGES = 10000;

test(`soak: ${RELOADS} frame reloads and ${MESSAGES} theme-change messages`, async (t) => {
  await withMirvolt(t, {}, async ({ s, d, m }) => {
    await d.waitFor(FRAME_LOAD, { timeout: 30000 });
    const lines = lineCounter(m);
    await lines.waitCount(REFUSED, 1, { timeout: 30000 });
    const viewSize = await m.webViewSize();

    const f = await soak({ s, d, m, lines, reloads: RELOADS, messages: MESSAGES, markAt: 10, quietMs: 3000, every: 20,
      progress: (p) => t.diagnostic(`${p.reloads} reloads, ${p.messages} messages, ${(p.elapsedMs / 1000).toFixed(1)} s, PSS ${mb(p.pssKb)}`) });

    assert.equal(f.loadLines, RELOADS, 'one load line a reload');
    // Each load's answer and each message: one theme line each.
    assert.equal(f.themeLines, RELOADS + MESSAGES);
    assert.equal(f.lastTheme, themeLine('dark'));
    assertOnlyHostPageLines(lines);
    // The page's theme as it shows: the dashboard made transparent uncovers the host page's dark.
    await evalOn(d, currentPage(d), `document.documentElement.classList.add('transparent'), true`);
    const view = await webViewRect(m, viewSize);
    assert.equal(await settled(() => s.pixel(view.x + view.width - 12, view.y + view.height - 12), (p) => p === '#1e1e1e'), '#1e1e1e');

    const line = `soak: ${f.reloads} reloads and ${f.messages} messages in ${(f.elapsedMs / 1000).toFixed(1)} s; `
      + `PSS ${mb(f.startPssKb)} at the start, ${mb(f.markPssKb)} after 10 reloads, ${mb(f.endPssKb)} at the end `
      + `(${(((f.endPssKb - f.markPssKb) / f.markPssKb) * 100).toFixed(1)}% over the mark); anonymous PSS `
      + `${mb(f.anonPssKb.mark)} after 10 reloads, ${mb(f.anonPssKb.end)} at the end`;
    t.diagnostic(line);
    console.log(line);
  });
});
