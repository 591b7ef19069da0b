// Process supervision for the end-to-end tests: every child in a process group of its own,
// stopped by that id (and killed when the test process itself goes away), its output kept and
// waited on; temporary folders removed with the sessions that used them; short commands run to
// completion.
import { spawn, execFile } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const live = new Set();
const tempDirs = new Set();

export function makeTempDir(prefix) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  tempDirs.add(dir);
  return dir;
}

// The engine's helper processes end a moment after the program they serve and may still be
// writing (a shader cache, say) while the folder goes: removal retries until they are done.
export function removeTempDir(dir) {
  try {
    fs.rmSync(dir, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
  } catch (e) {
    // A folder left in the temp dir is no failure of the test that used it.
    process.stderr.write(`harness: could not remove ${dir}: ${e.message}\n`);
  }
  tempDirs.delete(dir);
}

export function killGroup(pid, signal) {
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

export function withTimeout(promise, ms, what) {
  let timer;
  return Promise.race([
    promise,
    new Promise((_, reject) => {
      // `what` may be a function, so the message shows the state at the time of the timeout.
      timer = setTimeout(() => reject(new Error(`timed out after ${ms} ms waiting for ${typeof what === 'function' ? what() : what}`)), ms);
    }),
  ]).finally(() => clearTimeout(timer));
}

export const delay = (ms) => new Promise((r) => setTimeout(r, ms));

/** Polls fn (short interval) until it returns a value other than undefined/false. */
export async function poll(fn, { timeout, interval = 50, what }) {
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
export class LineProcess {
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

  /**
   * The index of the first stdout line at or after `from` that `pattern` matches: a string
   * matches the whole line, a RegExp or a function is a test.
   */
  waitForLineIndex(pattern, { timeout = 15000, from = 0, what = `stdout line ${pattern}` } = {}) {
    const test = typeof pattern === 'string' ? (l) => l === pattern
      : pattern instanceof RegExp ? (l) => pattern.test(l) : pattern;
    // Wrapped, as index 0 is a found line too.
    return this.when(() => {
      const i = this.lines.findIndex((l, index) => index >= from && test(l));
      return i < 0 ? undefined : { i };
    }, { timeout, what }).then(({ i }) => i);
  }

  /** The line itself, as waitForLineIndex finds it. */
  waitForLine(pattern, options) {
    return this.waitForLineIndex(pattern, options).then((i) => this.lines[i]);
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

export function run(cmd, args, { env, timeout = 30000, input } = {}) {
  return new Promise((resolve) => {
    const child = execFile(cmd, args, { env, timeout, maxBuffer: 64 << 20, encoding: 'utf8' }, (error, stdout, stderr) => {
      const code = error ? (typeof error.code === 'number' ? error.code : null) : 0;
      resolve({ code, stdout, stderr, error: error && code === null ? String(error.message) : undefined });
    });
    if (input !== undefined) child.stdin.end(input);
  });
}

export async function runOk(cmd, args, opts) {
  const r = await run(cmd, args, opts);
  if (r.code !== 0) throw new Error(`${cmd} ${args.join(' ')} failed (${r.code}): ${r.stderr || r.error || ''}`);
  return r.stdout;
}

export function requireRoot() {
  if (process.getuid && process.getuid() !== 0) {
    throw new Error('the e2e harness needs root (it uses mount and network namespaces)');
  }
}

/** Environment with nothing of the caller's desktop in it. */
export function cleanEnv() {
  const env = { ...process.env };
  for (const k of Object.keys(env)) {
    if (k.startsWith('XDG_') || k.startsWith('GTK_') || k.startsWith('GDK_') || k.startsWith('WEBKIT_')) delete env[k];
  }
  for (const k of ['DISPLAY', 'WAYLAND_DISPLAY', 'DBUS_SESSION_BUS_ADDRESS', 'XAUTHORITY', 'SESSION_MANAGER', 'NODE_TEST_CONTEXT']) delete env[k];
  return env;
}

// Set-up of a fresh network namespace: loopback up, plus one address that is not a loopback
// address (192.0.2.1, a documentation address that no network routes, and on lo at that).
// Without it glibc's getaddrinfo with AI_ADDRCONFIG and an IPv4-only query, as GLib makes
// them, finds no IPv4 configured and answers "Name or service not known" without reading
// /etc/hosts, so the web view could not resolve the dashboard's host name.
export const NETNS_SETUP = 'ip link set lo up && ip addr add 192.0.2.1/32 dev lo';
