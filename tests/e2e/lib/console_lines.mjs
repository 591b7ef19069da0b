// The host page's console lines on the program's standard output, counted as they arrive.
import assert from 'node:assert/strict';

import { EXPECTED_LINE, themeLine } from './expected.mjs';

/**
 * Counts the host page's console lines as they arrive (once each, however many there are).
 * lines.count(text) is the number of lines equal to text (or matching a RegExp given to
 * track()); lines.waitCount(text, n) waits until there are at least n; lines.themes() counts
 * the theme lines.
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
    /** The theme lines so far, of either theme. */
    themes() {
      return c.count(themeLine('dark')) + c.count(themeLine('light'));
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
