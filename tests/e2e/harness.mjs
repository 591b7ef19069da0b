// End-to-end harness: the real Mirvolt binary in a private X session, framing the sample
// dashboard over https. Plain Node 20, no npm dependencies. Must run as root (it uses mount and
// network namespaces).
//
// Environment (read here only, never by the product):
//   MIRVOLT_BIN            binary under test (default build/ci/src/mirvolt in the repository)
//   MIRVOLT_E2E_ARTIFACTS  folder for screenshots and logs (default: a temp dir)
//
// API
//   startSession({theme}) -> s          Xvfb (free display, 1920x1080x24, -nolisten tcp), a private
//                                       dbus-daemon, xsettingsd (Adwaita / Adwaita-dark), openbox.
//     s.env, s.display, s.dir           environment for programs in the session; HOME and XDG_* point
//                                       into s.dir, so every session has its own website data store
//                                       (launch twice with the same s for restart tests)
//     await s.setTheme('dark'|'light')  rewrites the xsettingsd config, SIGHUP, waits for the reload
//     await s.screenshot(file)          whole screen (relative names go to the artifacts folder)
//     await s.pixel(x, y) -> '#rrggbb'
//     await s.xdotool(...args) -> stdout (throws on a non-zero exit)
//     await s.run(cmd, args) -> {code, stdout, stderr}
//     await s.stop()
//   startDashboard({host, port, theme, answer, transparent, isolated}) -> d
//                                       samples/dashboard/server.mjs as a child with a fresh CA.
//                                       isolated (default true): it runs in a network namespace of
//                                       its own (loopback only) which launchMirvolt joins, so several
//                                       tests can each have their dashboard on the same fixed port.
//     d.origin, d.caBundle, d.hostsFile, d.pid
//     d.command(obj) -> id              to the live page(s): {do:'post', message}, {do:'post-string',
//                                       text}, {do:'eval', code}, {do:'reload'}, {do:'transparent', on},
//                                       {do:'set-theme', theme, post}, {do:'toggle'}, {do:'answer', mode}
//     await d.eval(code) -> value       runs code in the dashboard page (throws with the page's error)
//     await d.configure(obj)            behaviour of pages loaded from now on ({theme, answer, transparent,
//                                       delay, drop, frameOptions, frameAncestors})
//     await d.listen(on)                false: the port refuses connections from now on; true: it takes them again
//     d.reports()                       every report so far: {kind:'load', href, inFrame, theme,
//                                       width, height}, {kind:'message', data, dataType, origin,
//                                       fromParent}, {kind:'answered', theme, form}, {kind:'posted'},
//                                       {kind:'theme'}, {kind:'resize', width, height},
//                                       {kind:'key', key, ctrl, alt, cancelled}, {kind:'mouse',
//                                       type: mousedown|mouseup|click|mousemove (a button held), target, button},
//                                       {kind:'control-open'}, {kind:'eval-result', id,
//                                       value|error}, {kind:'command-result', id, value|error}
//     await d.waitFor(pred, {timeout})  first report (past or future) matching pred (function or an
//                                       object whose fields must all be equal)
//     d.clear(), await d.stop()
//   launchMirvolt(s, d, {bin, args, env}) -> m
//                                       runs the binary in `unshare -m` with the dashboard's CA bundle
//                                       and hosts file bind-mounted over the system's, inside the
//                                       dashboard's network namespace (d = null: a fresh one)
//     m.pid, m.stdoutLines(), m.stderr()
//     await m.waitForLine(re|string, {timeout, from})   stdout line (from: index of the first line
//                                       to look at, default 0)
//     await m.waitForLineIndex(re|string, {timeout, from})   the same, resolving with the line's index
//     await m.waitForWindow({timeout}) -> X window id of the visible top-level window "Mirvolt"
//     await m.title(), m.geometry() -> {x, y, width, height}, m.frameExtents() -> {left, right,
//       top, bottom}, m.hints() -> {minWidth, minHeight, maxWidth, maxHeight, ...}
//     await m.webViewSize() -> {width, height}   the area the host page sees: measured through the
//                                       dashboard frame, which fills it less the host page's 1px border
//     await m.menuBarHeight()           window inner height minus the web view height
//     await m.key('ctrl+w')             activates the window, types through XTEST
//     await m.closeByWindowManager()    the window manager's Close (_NET_CLOSE_WINDOW): WM_DELETE_WINDOW, as a user closes it
//     await m.waitForExit({timeout}) -> {code, signal}
//     await m.stop()                    always safe
//   withMirvolt(t, {theme, dashboard, bin, env, launch}, async ({s, d, m}) => {...})
//                                       all three, stopped by pid when the test ends, pass or fail;
//                                       on failure a screenshot and the program's output go to the
//                                       artifacts folder. dashboard: options for startDashboard, or
//                                       false for none; launch: false to start no Mirvolt.
//   cleanup(t, ...items)                t.after(() => item.stop()) for each
//   TEST_CONCURRENCY                    tests of one file to run at once (half the cores, at least 1)
//
// Every process is started in a process group of its own and stopped by that id.

import { spawn, execFile } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const REPO = path.resolve(here, '../..');
export const BIN = path.resolve(REPO, process.env.MIRVOLT_BIN || 'build/ci/src/mirvolt');
export const SCREEN = { width: 1920, height: 1080 };
// How many tests of one file run at once: each runs a whole program with its engine processes,
// so a machine with few cores runs them one or two at a time (the test command also runs
// files one after the other there).
export const TEST_CONCURRENCY = Math.max(1, Math.floor(os.availableParallelism() / 2));
const DASHBOARD_SERVER = path.join(REPO, 'samples/dashboard/server.mjs');

// Set-up of a fresh network namespace: loopback up, plus one address that is not a loopback
// address (192.0.2.1, a documentation address that no network routes, and on lo at that).
// Without it glibc's getaddrinfo with AI_ADDRCONFIG and an IPv4-only query, as GLib makes
// them, finds no IPv4 configured and answers "Name or service not known" without reading
// /etc/hosts, so the web view could not resolve the dashboard's host name.
const NETNS_SETUP = 'ip link set lo up && ip addr add 192.0.2.1/32 dev lo';

let artifacts = null;
/** Folder for screenshots and logs. */
export function artifactsDir() {
  if (!artifacts) {
    artifacts = process.env.MIRVOLT_E2E_ARTIFACTS
      ? path.resolve(process.env.MIRVOLT_E2E_ARTIFACTS)
      : fs.mkdtempSync(path.join(os.tmpdir(), 'mirvolt-e2e-artifacts-'));
    fs.mkdirSync(artifacts, { recursive: true });
  }
  return artifacts;
}

// ---------------------------------------------------------------------------------------------
// Processes

const live = new Set();
const tempDirs = new Set();

function makeTempDir(prefix) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  tempDirs.add(dir);
  return dir;
}

// The engine's helper processes end a moment after the program they serve and may still be
// writing (a shader cache, say) while the folder goes: removal retries until they are done.
function removeTempDir(dir) {
  try {
    fs.rmSync(dir, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
  } catch (e) {
    // A folder left in the temp dir is no failure of the test that used it.
    process.stderr.write(`harness: could not remove ${dir}: ${e.message}\n`);
  }
  tempDirs.delete(dir);
}

// One GStreamer plug-in registry for every session of this run: each fresh home would
// otherwise have the engine scan every plug-in at its first media use, which on a machine with
// few cores takes longer than a test waits.
const GST_REGISTRY = path.join(os.tmpdir(), `mirvolt-e2e-gst-registry-${process.getuid?.() ?? 0}.bin`);

function killGroup(pid, signal) {
  try {
    process.kill(-pid, signal);
    return true;
  } catch {
    return false;
  }
}

// Last resort when the test process itself goes away: nothing it started may outlive it.
process.on('exit', () => {
  for (const p of live) killGroup(p.pid, 'SIGKILL');
  for (const dir of tempDirs) fs.rmSync(dir, { recursive: true, force: true });
});
for (const sig of ['SIGINT', 'SIGTERM']) {
  process.once(sig, () => {
    process.exit(128 + os.constants.signals[sig]);
  });
}

function withTimeout(promise, ms, what) {
  let timer;
  return Promise.race([
    promise,
    new Promise((_, reject) => {
      // `what` may be a function, so the message shows the state at the time of the timeout.
      timer = setTimeout(() => reject(new Error(`timed out after ${ms} ms waiting for ${typeof what === 'function' ? what() : what}`)), ms);
    }),
  ]).finally(() => clearTimeout(timer));
}

const delay = (ms) => new Promise((r) => setTimeout(r, ms));

/** Polls fn (short interval) until it returns a value other than undefined/false. */
async function poll(fn, { timeout, interval = 50, what }) {
  const end = Date.now() + timeout;
  for (;;) {
    const v = await fn();
    if (v !== undefined && v !== false && v !== null) return v;
    if (Date.now() > end) throw new Error(`timed out after ${timeout} ms waiting for ${what}`);
    await delay(interval);
  }
}

/**
 * A child in a process group of its own, with its output kept as lines (stdout) and text
 * (stderr), and waiters on both.
 */
class Proc {
  constructor(name, cmd, args, { env, cwd, extraFds = 0, stdin = 'ignore' } = {}) {
    this.name = name;
    const stdio = [stdin, 'pipe', 'pipe', ...Array(extraFds).fill('pipe')];
    this.child = spawn(cmd, args, { env, cwd, stdio, detached: true });
    this.pid = this.child.pid;
    this.lines = [];
    this.err = '';
    this.waiters = new Set();
    this.exit = null;
    this.exited = new Promise((resolve) => {
      this.child.on('exit', (code, signal) => {
        // 'exit' may come before the last of the child's output has been read: the exit counts
        // once standard output has ended too (or, should a grandchild hold it open, soon after).
        const done = () => {
          if (this.exit) return;
          this.exit = { code, signal };
          live.delete(this);
          this.notify();
          resolve(this.exit);
        };
        if (this.child.stdout.readableEnded) return done();
        const grace = setTimeout(done, 2000);
        this.child.stdout.once('end', () => {
          clearTimeout(grace);
          setImmediate(done);
        });
      });
      this.child.on('error', (e) => {
        this.exit = { code: null, signal: null, error: e };
        live.delete(this);
        this.notify();
        resolve(this.exit);
      });
    });
    if (this.pid) live.add(this);
    let partial = '';
    this.child.stdout.setEncoding('utf8');
    this.child.stdout.on('data', (chunk) => {
      partial += chunk;
      const parts = partial.split('\n');
      partial = parts.pop();
      this.lines.push(...parts);
      this.notify();
    });
    this.child.stdout.on('end', () => {
      if (partial) this.lines.push(partial);
      partial = '';
      this.notify();
    });
    this.child.stderr.setEncoding('utf8');
    this.child.stderr.on('data', (chunk) => {
      this.err += chunk;
      this.notify();
    });
  }

  notify() {
    for (const w of [...this.waiters]) w();
  }

  /** Resolves with check()'s first truthy result, re-checked on every output and on exit. */
  when(check, { timeout, what }) {
    let waiter;
    const p = new Promise((resolve, reject) => {
      waiter = () => {
        let v;
        try {
          v = check();
        } catch (e) {
          reject(e);
          return;
        }
        if (v) resolve(v);
        else if (this.exit) reject(new Error(`${this.name} exited (${JSON.stringify(this.exit)}) while waiting for ${typeof what === 'function' ? what() : what}\n${this.tail()}`));
      };
      this.waiters.add(waiter);
      waiter();
    });
    return withTimeout(p, timeout, () => `${typeof what === 'function' ? what() : what} from ${this.name}\n${this.tail()}`).finally(() => this.waiters.delete(waiter));
  }

  tail() {
    const out = this.lines.slice(-20).join('\n');
    const err = this.err.split('\n').slice(-20).join('\n');
    return `--- stdout (last lines)\n${out}\n--- stderr (last lines)\n${err}`;
  }

  /** SIGTERM to the group, SIGKILL after a grace period; resolves once the child has exited. */
  async stop(grace = 3000) {
    if (!this.pid) return this.exit;
    killGroup(this.pid, 'SIGTERM');
    if (!this.exit) {
      const done = await Promise.race([this.exited.then(() => true), delay(grace).then(() => false)]);
      if (!done) killGroup(this.pid, 'SIGKILL');
      await this.exited;
    }
    // Children that outlive the leader (web processes, activated services) share its group.
    killGroup(this.pid, 'SIGKILL');
    return this.exit;
  }
}

function run(cmd, args, { env, timeout = 30000, input } = {}) {
  return new Promise((resolve) => {
    const child = execFile(cmd, args, { env, timeout, maxBuffer: 64 << 20, encoding: 'utf8' }, (error, stdout, stderr) => {
      const code = error ? (typeof error.code === 'number' ? error.code : null) : 0;
      resolve({ code, stdout, stderr, error: error && code === null ? String(error.message) : undefined });
    });
    if (input !== undefined) child.stdin.end(input);
  });
}

async function runOk(cmd, args, opts) {
  const r = await run(cmd, args, opts);
  if (r.code !== 0) throw new Error(`${cmd} ${args.join(' ')} failed (${r.code}): ${r.stderr || r.error || ''}`);
  return r.stdout;
}

function requireRoot() {
  if (process.getuid && process.getuid() !== 0) {
    throw new Error('the e2e harness needs root (it uses mount and network namespaces)');
  }
}

// ---------------------------------------------------------------------------------------------
// X session

function displayIsFree(n) {
  return !fs.existsSync(`/tmp/.X11-unix/X${n}`) && !fs.existsSync(`/tmp/.X${n}-lock`);
}

/** Starts Xvfb on a free display; another starter may take a number first, then try the next. */
async function startXvfb(env) {
  let n = 100 + (process.pid % 700);
  for (let attempt = 0; attempt < 20; attempt++, n++) {
    while (!displayIsFree(n)) n++;
    // -displayfd: Xvfb writes the display number once it accepts connections.
    const x = new Proc(`Xvfb :${n}`, 'Xvfb', [`:${n}`, '-screen', '0', `${SCREEN.width}x${SCREEN.height}x24`,
      '-nolisten', 'tcp', '-noreset', '-displayfd', '3'], { env, extraFds: 1 });
    const ready = new Promise((resolve) => {
      let text = '';
      x.child.stdio[3].setEncoding('utf8');
      x.child.stdio[3].on('data', (c) => {
        text += c;
        if (text.includes('\n')) resolve(true);
      });
      x.exited.then(() => resolve(false));
    });
    if (await withTimeout(ready, 10000, 'Xvfb')) return { proc: x, display: `:${n}` };
    await x.stop();
  }
  throw new Error('no free X display found');
}

function xsettingsConfig(theme) {
  return `Net/ThemeName "${theme === 'dark' ? 'Adwaita-dark' : 'Adwaita'}"\n`;
}

/** Environment with nothing of the caller's desktop in it. */
function cleanEnv() {
  const env = { ...process.env };
  for (const k of Object.keys(env)) {
    if (k.startsWith('XDG_') || k.startsWith('GTK_') || k.startsWith('GDK_') || k.startsWith('WEBKIT_')) delete env[k];
  }
  for (const k of ['DISPLAY', 'WAYLAND_DISPLAY', 'DBUS_SESSION_BUS_ADDRESS', 'XAUTHORITY', 'SESSION_MANAGER', 'NODE_TEST_CONTEXT']) delete env[k];
  return env;
}

export async function startSession({ theme = 'light' } = {}) {
  requireRoot();
  const dir = makeTempDir('mirvolt-e2e-session-');
  const procs = [];
  const stopAll = async () => {
    for (const p of procs.reverse()) await p.stop();
    procs.length = 0;
  };
  try {
    const home = path.join(dir, 'home');
    const runtime = path.join(dir, 'runtime');
    for (const d of [home, runtime]) fs.mkdirSync(d, { recursive: true, mode: 0o700 });
    const env = {
      ...cleanEnv(),
      HOME: home,
      XDG_CONFIG_HOME: path.join(home, '.config'),
      XDG_DATA_HOME: path.join(home, '.local/share'),
      XDG_CACHE_HOME: path.join(home, '.cache'),
      XDG_STATE_HOME: path.join(home, '.local/state'),
      XDG_RUNTIME_DIR: runtime,
      // Test-side settings of system libraries, not of the product: no shader cache for Mesa
      // to write while a session is being removed, one plug-in registry for GStreamer.
      MESA_SHADER_CACHE_DISABLE: 'true',
      GST_REGISTRY_1_0: GST_REGISTRY,
    };

    const x = await startXvfb(env);
    procs.push(x.proc);
    env.DISPLAY = x.display;

    // A socket file, not an abstract one: it stays reachable from other network namespaces.
    const bus = new Proc('dbus-daemon', 'dbus-daemon', ['--session', '--nofork', '--print-address=1',
      `--address=unix:path=${path.join(runtime, 'bus')}`], { env });
    procs.push(bus);
    env.DBUS_SESSION_BUS_ADDRESS = await bus.when(() => bus.lines.find((l) => l.startsWith('unix:')), { timeout: 10000, what: 'bus address' });

    const conf = path.join(dir, 'xsettingsd.conf');
    fs.writeFileSync(conf, xsettingsConfig(theme));
    const xs = new Proc('xsettingsd', 'xsettingsd', ['-c', conf], { env });
    procs.push(xs);
    await xs.when(() => xs.err.includes('Took ownership of selection'), { timeout: 10000, what: 'xsettingsd' });

    // openbox sets _NET_SUPPORTING_WM_CHECK once it manages the screen; xprop -spy reports it.
    // (stdbuf: xprop's output is a pipe here, and a buffered change would never arrive.)
    // (No atom named: xprop gives up on an atom nobody has interned yet.)
    const spy = new Proc('xprop', 'stdbuf', ['-oL', 'xprop', '-root', '-spy'], { env });
    // The stock configuration, but windows without a position of their own go to the top left
    // corner: openbox would otherwise centre them and hide a window that fails to centre itself.
    const rc = path.join(dir, 'openbox-rc.xml');
    const stock = fs.readFileSync('/etc/xdg/openbox/rc.xml', 'utf8');
    const placed = stock.replace(/(<placement>[\s\S]*?<center>)yes(<\/center>)/, '$1no$2');
    if (placed === stock) throw new Error('cannot turn off centred placement in /etc/xdg/openbox/rc.xml');
    fs.writeFileSync(rc, placed);
    const wm = new Proc('openbox', 'openbox', ['--sm-disable', '--config-file', rc], { env });
    procs.push(wm);
    try {
      await spy.when(() => spy.lines.some((l) => l.startsWith('_NET_SUPPORTING_WM_CHECK(WINDOW)')), { timeout: 10000, what: 'openbox' });
    } finally {
      await spy.stop();
    }

    let currentTheme = theme;
    const s = {
      dir,
      env,
      display: x.display,
      get theme() {
        return currentTheme;
      },
      async setTheme(next) {
        if (next !== 'dark' && next !== 'light') throw new Error(`bad theme ${next}`);
        const loaded = (xs.err.match(/Loaded \d+ setting/g) || []).length;
        fs.writeFileSync(conf, xsettingsConfig(next));
        process.kill(xs.pid, 'SIGHUP');
        await xs.when(() => (xs.err.match(/Loaded \d+ setting/g) || []).length > loaded, { timeout: 10000, what: 'xsettingsd reload' });
        currentTheme = next;
      },
      run: (cmd, args = [], opts = {}) => run(cmd, args, { env, ...opts }),
      async xdotool(...args) {
        return (await runOk('xdotool', args.map(String), { env })).trim();
      },
      async screenshot(file) {
        const target = path.isAbsolute(file) ? file : path.join(artifactsDir(), file);
        await runOk('import', ['-window', 'root', target], { env });
        return target;
      },
      async pixel(px, py) {
        const out = await runOk('import', ['-window', 'root', '-crop', `1x1+${px}+${py}`, '-depth', '8', 'txt:-'], { env });
        const m = out.match(/#([0-9A-Fa-f]{6})/);
        if (!m) throw new Error(`cannot read pixel: ${out}`);
        return `#${m[1].toLowerCase()}`;
      },
      async stop() {
        await stopAll();
        removeTempDir(dir);
      },
    };
    return s;
  } catch (e) {
    await stopAll();
    removeTempDir(dir);
    throw e;
  }
}

// ---------------------------------------------------------------------------------------------
// Dashboard

function matcher(pred) {
  if (typeof pred === 'function') return pred;
  return (r) => Object.entries(pred).every(([k, v]) => r[k] === v);
}

export async function startDashboard({ host = 'dashboard.test', port = 48443, theme, answer, transparent, keys, isolated = true } = {}) {
  requireRoot();
  const dir = makeTempDir('mirvolt-e2e-dashboard-');
  const hostsFile = path.join(dir, 'hosts');
  fs.writeFileSync(hostsFile, `${fs.readFileSync('/etc/hosts', 'utf8').trimEnd()}\n127.0.0.1 ${host}\n`);

  const serverArgs = [DASHBOARD_SERVER, '--ipc', '--host', host, '--port', String(port), '--cert-dir', path.join(dir, 'certs')];
  if (theme) serverArgs.push('--theme', theme);
  if (answer) serverArgs.push('--answer', answer);
  if (transparent) serverArgs.push('--transparent');
  if (keys) serverArgs.push('--keys', keys);
  // In its own network namespace the fixed port is always free and nothing leaves loopback.
  const [cmd, args] = isolated
    ? ['unshare', ['-n', '--', 'sh', '-c', `${NETNS_SETUP} && exec "$@"`, 'sh', process.execPath, ...serverArgs]]
    : [process.execPath, serverArgs];
  const proc = new Proc('dashboard', cmd, args, { env: cleanEnv(), stdin: 'pipe' });

  let reports = [];
  let parsed = 0;
  const events = [];
  const readEvents = () => {
    for (; parsed < proc.lines.length; parsed++) {
      let ev;
      try {
        ev = JSON.parse(proc.lines[parsed]);
      } catch {
        continue;
      }
      if (ev.event === 'report') reports.push(ev.report);
      else events.push(ev);
    }
  };
  proc.child.stdout.on('data', readEvents);

  let ready;
  try {
    ready = await proc.when(() => {
      readEvents();
      return events.find((e) => e.event === 'ready');
    }, { timeout: 20000, what: 'dashboard ready' });
  } catch (e) {
    await proc.stop();
    removeTempDir(dir);
    throw e;
  }

  let nextId = 1;
  const write = (obj) => proc.child.stdin.write(`${JSON.stringify(obj)}\n`);
  // One message to the server and its answer, the event named `answer` (or its error).
  const ask = async (obj, answer) => {
    const before = events.length;
    write(obj);
    const ev = await proc.when(() => {
      readEvents();
      return events.slice(before).find((e) => e.event === answer || e.event === 'error');
    }, { timeout: 10000, what: `dashboard ${Object.keys(obj)[0]}` });
    if (ev.event === 'error') throw new Error(ev.message);
    return ev;
  };
  const d = {
    origin: ready.origin,
    caBundle: ready.caBundle,
    caCert: ready.caCert,
    hostsFile,
    host,
    port,
    isolated,
    pid: proc.pid,
    proc,
    command(obj) {
      const cmdObj = { id: `c${nextId++}`, ...obj };
      write({ command: cmdObj });
      return cmdObj.id;
    },
    async eval(code, { timeout = 15000 } = {}) {
      const id = d.command({ do: 'eval', code });
      const r = await d.waitFor((x) => x.kind === 'eval-result' && x.id === id, { timeout });
      if (r.error !== undefined) throw new Error(`in the dashboard: ${r.error}`);
      return r.value;
    },
    async configure(obj) {
      return (await ask({ configure: obj }, 'configured')).behaviour;
    },
    /** Stops taking connections (nothing answers on the port), or takes them again. */
    async listen(on) {
      await ask({ listen: on }, 'listening');
    },
    reports: () => [...reports],
    clear() {
      reports = [];
    },
    waitFor(pred, { timeout = 15000 } = {}) {
      const match = matcher(pred);
      return proc.when(() => {
        readEvents();
        return reports.find(match);
      }, { timeout, what: () => `dashboard report ${typeof pred === 'function' ? pred.toString() : JSON.stringify(pred)}\nlast reports: ${JSON.stringify(reports.slice(-10))}` });
    },
    async stop() {
      await proc.stop();
      removeTempDir(dir);
    },
  };
  return d;
}

// ---------------------------------------------------------------------------------------------
// Mirvolt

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

export async function launchMirvolt(s, d, { bin = BIN, args = [], env = {} } = {}) {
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
  const proc = new Proc('mirvolt', cmd, cmdArgs, { env: { ...s.env, ...env } });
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
    waitForLine(pattern, { timeout = 15000, from = 0 } = {}) {
      return m.waitForLineIndex(pattern, { timeout, from }).then((i) => proc.lines[i]);
    },
    waitForLineIndex(pattern, { timeout = 15000, from = 0 } = {}) {
      const test = typeof pattern === 'string' ? (l) => l === pattern : (l) => pattern.test(l);
      // Wrapped, as index 0 is a found line too.
      return proc
        .when(
          () => {
            const i = proc.lines.findIndex((l, index) => index >= from && test(l));
            return i < 0 ? undefined : { i };
          },
          { timeout, what: `stdout line ${pattern}` },
        )
        .then(({ i }) => i);
    },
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
          if (/_NET_WM_NAME\(UTF8_STRING\) = "Mirvolt"$/m.test(t.stdout)) return id;
        }
        return undefined;
      }, { timeout, what: 'the Mirvolt window' }).catch((e) => {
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
      await d.waitFor((r) => r.kind === 'load' && r.inFrame && /#macos-frame$/.test(r.href));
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
    stop: () => proc.stop(),
  };
  return m;
}

// ---------------------------------------------------------------------------------------------
// Test helpers

/** Stops every item (anything with stop()) when the test ends, pass or fail. */
export function cleanup(t, ...items) {
  for (const item of items) if (item) t.after(() => item.stop());
}

function safeName(name) {
  return String(name).replace(/[^A-Za-z0-9._-]+/g, '_').slice(0, 80);
}

export async function withMirvolt(t, options, fn) {
  const { theme = 'light', dashboard = {}, bin, env, launch = true } = options || {};
  let s;
  let d;
  let m;
  try {
    s = await startSession({ theme });
    d = dashboard === false ? null : await startDashboard(dashboard);
    m = launch ? await launchMirvolt(s, d, { bin, env }) : null;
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
