// The dashboard's pages as the host page's frame loads them: code run in one page, the theme
// requests a page received, and a fresh frame load checked from both ends.
import assert from 'node:assert/strict';

import { FRAME_LOAD, LOADED, PROTOCOL, REFUSED } from './expected.mjs';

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
    && r.data && r.data.type === PROTOCOL.kRequestThemeType).length;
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
  const themesBefore = lines.themes();
  const refusalsBefore = lines.count(REFUSED);
  const known = new Set(d.reports().filter(FRAME_LOAD).map((r) => r.page));
  d.command({ do: 'reload' });
  const load = await d.waitFor((r) => FRAME_LOAD(r) && !known.has(r.page), { timeout });
  await d.waitFor((r) => r.kind === 'message' && r.page === load.page && r.data && r.data.type === PROTOCOL.kRequestThemeType, { timeout });
  await lines.waitCount(LOADED, loadsBefore + 1, { timeout });
  if (answers) {
    await d.waitFor((r) => r.kind === 'answered' && r.page === load.page, { timeout });
    await lines.when(() => lines.themes() >= themesBefore + 1, { timeout, what: 'the host page\u2019s line for the answer' });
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
