// The program's process tree read from /proc: its processes (the engine's web and network
// processes among them) and their memory, measured once it has settled.
import fs from 'node:fs';

import { delay } from './process.mjs';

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

/** Waits until `pid` no longer exists. */
export async function waitGone(pid, timeout = 10000) {
  const end = Date.now() + timeout;
  while (fs.existsSync(`/proc/${pid}`)) {
    if (Date.now() > end) throw new Error(`process ${pid} still there after ${timeout} ms`);
    await delay(20);
  }
}
