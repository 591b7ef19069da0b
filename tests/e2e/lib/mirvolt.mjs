// The Mirvolt driver: the binary under test launched into a session, trusting the dashboard's
// test CA and resolving its host name for its own process tree only, and read from outside as a
// user meets it: its output lines, its X window and its properties, keys typed into it.
//   MIRVOLT_BIN  binary under test (default build/ci/src/mirvolt in the repository)
// WINDOWS_BIN is the same build's program with MIRVOLT_DASHBOARD_WINDOWS and MIRVOLT_DOWNLOADS on
// (mirvolt-windows-downloads, beside it).
import fs from 'node:fs';
import path from 'node:path';

import { FRAME_LOAD } from './expected.mjs';
import { REPO } from './paths.mjs';
import { LineProcess, NETNS_SETUP, poll, requireRoot, run, runOk, withTimeout } from './process.mjs';

export const BIN = path.resolve(REPO, process.env.MIRVOLT_BIN || 'build/ci/src/mirvolt');
export const WINDOWS_BIN = path.join(path.dirname(BIN), 'mirvolt-windows-downloads');

function parseXwininfo(out) {
  const num = (label) => {
    const m = out.match(new RegExp(`${label}:\\s+(-?\\d+)`));
    if (!m) throw new Error(`xwininfo has no ${label}: ${out}`);
    return Number(m[1]);
  };
  return { x: num('Absolute upper-left X'), y: num('Absolute upper-left Y'), width: num('Width'), height: num('Height') };
}

/** WM_NORMAL_HINTS as xprop prints them. */
export function parseNormalHints(out) {
  const hints = {};
  const pairs = {
    'program specified minimum size': ['minWidth', 'minHeight'],
    'program specified maximum size': ['maxWidth', 'maxHeight'],
    'program specified base size': ['baseWidth', 'baseHeight'],
    'program specified size': ['width', 'height'],
    'program specified resize increment': ['widthInc', 'heightInc'],
  };
  for (const [label, [w, h]] of Object.entries(pairs)) {
    const m = out.match(new RegExp(`${label}: (\\d+) by (\\d+)`));
    if (m) {
      hints[w] = Number(m[1]);
      hints[h] = Number(m[2]);
    }
  }
  const g = out.match(/window gravity: (\w+)/);
  if (g) hints.gravity = g[1];
  return hints;
}

export async function launchMirvolt(s, d, { bin = BIN, args = [], env = {}, windowName = 'Mirvolt' } = {}) {
  requireRoot();
  if (!fs.existsSync(bin)) throw new Error(`no Mirvolt binary at ${bin} (set MIRVOLT_BIN)`);
  // The test CA and the dashboard's host name hold for this process tree only; the product
  // checks certificates as always.
  const mounts = 'mount --bind "$1" /etc/ssl/certs/ca-certificates.crt && mount --bind "$2" /etc/hosts && shift 2 && exec "$@"';
  let cmd;
  let cmdArgs;
  if (!d) {
    cmd = 'unshare';
    cmdArgs = ['-mn', '--', 'sh', '-c', `${NETNS_SETUP} && exec "$@"`, 'sh', bin, ...args];
  } else {
    const inner = ['unshare', '-m', '--', 'sh', '-c', mounts, 'sh', d.caBundle, d.hostsFile, bin, ...args];
    [cmd, ...cmdArgs] = d.isolated ? ['nsenter', `--net=/proc/${d.pid}/ns/net`, '--', ...inner] : inner;
  }
  const proc = new LineProcess('mirvolt', cmd, cmdArgs, { env: { ...s.env, ...env } });
  let windowId = null;

  const xprop = async (...a) => runOk('xprop', a, { env: s.env });
  const m = {
    pid: proc.pid,
    proc,
    stdoutLines: () => [...proc.lines],
    stderr: () => proc.err,
    /** The first whole line of standard error matching `pattern` that starts at or after `from` (a character offset). */
    waitForStderrLine(pattern, { timeout = 15000, from = 0 } = {}) {
      return proc.when(() => {
        const lines = proc.err.slice(from).split('\n');
        lines.pop();  // not yet a whole line
        return lines.find((l) => pattern.test(l));
      }, { timeout, what: `stderr line ${pattern}` });
    },
    waitForLine: (pattern, options) => proc.waitForLine(pattern, options),
    waitForLineIndex: (pattern, options) => proc.waitForLineIndex(pattern, options),
    async waitForWindow({ timeout = 20000 } = {}) {
      if (windowId) return windowId;
      let seen = [];
      const found = await poll(async () => {
        if (proc.exit) throw new Error(`mirvolt exited (${JSON.stringify(proc.exit)}) before showing a window\n${proc.tail()}`);
        const r = await run('xdotool', ['search', '--all', '--onlyvisible', '--pid', String(proc.pid), '--name', '.'], { env: s.env });
        const ids = r.stdout.split('\n').filter(Boolean);
        seen = [];
        for (const id of ids) {
          const t = await run('xprop', ['-id', id, '_NET_WM_NAME', 'WM_NAME'], { env: s.env });
          seen.push(`${id}: ${t.stdout.trim()}`);
          if (t.stdout.split('\n').includes(`_NET_WM_NAME(UTF8_STRING) = "${windowName}"`)) return id;
        }
        return undefined;
      }, { timeout, what: `the ${windowName} window` }).catch((e) => {
        throw new Error(`${e.message}\nvisible windows: ${seen.join('; ') || 'none'}\n${proc.tail()}`);
      });
      windowId = found;
      return windowId;
    },
    async title() {
      const out = await xprop('-id', await m.waitForWindow(), '_NET_WM_NAME');
      const t = out.match(/= "(.*)"$/m);
      return t ? JSON.parse(`"${t[1]}"`) : null;
    },
    async geometry() {
      return parseXwininfo(await runOk('xwininfo', ['-id', await m.waitForWindow()], { env: s.env }));
    },
    async frameExtents() {
      const out = await xprop('-id', await m.waitForWindow(), '_NET_FRAME_EXTENTS');
      const e = out.match(/= (\d+), (\d+), (\d+), (\d+)/);
      if (!e) return { left: 0, right: 0, top: 0, bottom: 0 };
      return { left: Number(e[1]), right: Number(e[2]), top: Number(e[3]), bottom: Number(e[4]) };
    },
    async hints() {
      return parseNormalHints(await xprop('-id', await m.waitForWindow(), 'WM_NORMAL_HINTS'));
    },
    async webViewSize() {
      if (!d) throw new Error('webViewSize needs the dashboard: it measures through the dashboard frame');
      await d.waitFor(FRAME_LOAD);
      // The frame fills the host page less the page's 1px border on every side.
      const [w, h] = await d.eval('[window.innerWidth, window.innerHeight]');
      return { width: w + 2, height: h + 2 };
    },
    async menuBarHeight() {
      const [g, v] = [await m.geometry(), await m.webViewSize()];
      return g.height - v.height;
    },
    async key(keys) {
      // GTK 3 ignores synthetic key events sent to a window (XSendEvent), so the window is
      // activated and the keys typed through XTEST into it.
      await s.xdotool('windowactivate', '--sync', await m.waitForWindow());
      await s.xdotool('key', '--clearmodifiers', keys);
    },
    async closeByWindowManager() {
      // The window manager's Close, as its title-bar button does it: _NET_CLOSE_WINDOW asks
      // openbox, which sends WM_DELETE_WINDOW to the client. (Alt+F4 would depend on which
      // window has the focus at the moment the key arrives.)
      await runOk('wmctrl', ['-i', '-c', await m.waitForWindow()], { env: s.env });
    },
    async waitForExit({ timeout = 15000 } = {}) {
      const exit = await withTimeout(proc.exited, timeout, `mirvolt to exit\n${proc.tail()}`);
      return { code: exit.code, signal: exit.signal };
    },
    /** SIGTERM to the program alone (its web processes left to it), as a session ends it. */
    terminate() {
      process.kill(proc.pid, 'SIGTERM');
    },
    stop: () => proc.stop(),
  };
  return m;
}
