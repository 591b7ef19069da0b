// Test glue: how many tests of a file run at once, clean-up tied to a test's end, and
// withMirvolt, which gives a test a session, a dashboard and the program, and keeps what a
// failing test leaves behind.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { startDashboard } from './dashboard.mjs';
import { launchMirvolt } from './mirvolt.mjs';
import { artifactsDir } from './paths.mjs';
import { startSession } from './x_session.mjs';

// How many tests of one file run at once: each runs a whole program with its engine processes,
// so a machine with few cores runs them one or two at a time (the test command also runs
// files one after the other there).
export const TEST_CONCURRENCY = Math.max(1, Math.floor(os.availableParallelism() / 2));

/** Stops every item (anything with stop()) when the test ends, pass or fail. */
export function cleanup(t, ...items) {
  for (const item of items) if (item) t.after(() => item.stop());
}

function safeName(name) {
  return String(name).replace(/[^A-Za-z0-9._-]+/g, '_').slice(0, 80);
}

export async function withMirvolt(t, options, fn) {
  const { theme = 'light', dashboard = {}, bin, env, windowName, launch = true } = options || {};
  let s;
  let d;
  let m;
  try {
    s = await startSession({ theme });
    d = dashboard === false ? null : await startDashboard(dashboard);
    m = launch ? await launchMirvolt(s, d, { bin, env, windowName }) : null;
    return await fn({ s, d, m });
  } catch (e) {
    try {
      const base = safeName(t.name || 'test');
      if (s) await s.screenshot(`${base}.png`);
      if (m) {
        fs.writeFileSync(path.join(artifactsDir(), `${base}.stdout.txt`), m.stdoutLines().join('\n'));
        fs.writeFileSync(path.join(artifactsDir(), `${base}.stderr.txt`), m.stderr());
      }
      if (d) fs.writeFileSync(path.join(artifactsDir(), `${base}.reports.json`), JSON.stringify(d.reports(), null, 1));
      e.message += `\n(artifacts in ${artifactsDir()})`;
    } catch {
      // The artifacts are a help; the test's own error is what counts.
    }
    throw e;
  } finally {
    if (m) await m.stop();
    if (d) await d.stop();
    if (s) await s.stop();
  }
}
