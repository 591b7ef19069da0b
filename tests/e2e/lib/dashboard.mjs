// The dashboard driver: samples/dashboard/server.mjs as a child with a fresh test CA, in a
// network namespace of its own, told what to do over its standard input and reporting what its
// pages see on its standard output.
import fs from 'node:fs';
import path from 'node:path';

import { REPO } from './paths.mjs';
import { LineProcess, NETNS_SETUP, cleanEnv, makeTempDir, removeTempDir, requireRoot } from './process.mjs';

const DASHBOARD_SERVER = path.join(REPO, 'samples/dashboard/server.mjs');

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
  const proc = new LineProcess('dashboard', cmd, args, { env: cleanEnv(), stdin: 'pipe' });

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
    /** Ends the answers of the held files (GET /files/NAME?held); resolves with how many. */
    async release() {
      return (await ask({ release: true }, 'released')).count;
    },
    /** Stops taking connections (nothing answers on the port), or takes them again. */
    async listen(on) {
      await ask({ listen: on }, 'listening');
    },
    reports: () => [...reports],
    /** Every request the server has answered so far: {method, path, cookie}. */
    requests: () => {
      readEvents();
      return events.filter((e) => e.event === 'request');
    },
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
