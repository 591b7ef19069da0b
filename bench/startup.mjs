#!/usr/bin/env node
// Start-up and memory of Mirvolt beside the engine floor and Chromium's app mode, the serving
// cost of the app-local scheme and the stripped binary's size, printed as one table.
// bench/run builds everything and calls this; on its own (as root, after the build):
//   node bench/startup.mjs --build build/bench [--rounds 11]
//
// Each round runs the three contenders one after the other (A B C A B C ...); a warm-up round
// comes first and is not counted. Every run gets an X session of its own (tests/e2e/harness.mjs:
// Xvfb, dbus, xsettingsd, openbox, a fresh HOME), so no contender finds another's processes,
// caches or website data; starting the session is not measured. One sample dashboard (and, for
// Chromium, one loopback server of the host page) serves the whole benchmark, in the dashboard's
// network namespace, where dashboard.test is 127.0.0.1 and its test CA is trusted.
//
// Per run, from the moment the program is spawned (node's hrtime, CLOCK_MONOTONIC):
//   window   the first top-level window mapped on the session's screen, as bench/map_watch sees
//            its MapNotify (timestamped in the watcher as the event arrives; the session is
//            fresh, so the first such window is the contender's);
//   ready    the sample dashboard's arrival time (CLOCK_MONOTONIC, taken in the server) of the
//            report of the first {type:'request-theme'} message the framed page received;
//   PSS      2 s after ready: Pss of /proc/PID/smaps_rollup summed over the program's process
//            tree (its descendants and its process group: the engine's web and network
//            processes, or the browser's helpers).
// Every contender is started the same way, through the harness's launcher (nsenter into the
// namespace, unshare -m and two bind mounts, then exec), so the wrapper's cost is in all three.
//
// The table goes to stdout, progress lines to stderr.

import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { LineProcess, launchMirvolt, startDashboard, startSession } from '../tests/e2e/harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const REPO = path.resolve(here, '..');

// ---------------------------------------------------------------------------------------------
// Options and prerequisites

function parseArgs(argv) {
  const opts = {
    build: path.join(REPO, 'build/bench'), rounds: 11, chromium: null, mirvolt: null, only: null, variants: [],
    real: false, defaultWorkload: true, realRounds: 3, settleSeconds: 30, hiddenSeconds: 15, soakMinutes: 0,
  };
  for (let i = 0; i < argv.length; i++) {
    const value = () => {
      if (i + 1 >= argv.length) fail(`${argv[i]} needs a value`);
      return argv[++i];
    };
    if (argv[i] === '--build') opts.build = path.resolve(value());
    else if (argv[i] === '--rounds') opts.rounds = Number(value());
    else if (argv[i] === '--chromium') opts.chromium = value();
    else if (argv[i] === '--mirvolt') opts.mirvolt = path.resolve(value());
    else if (argv[i] === '--only') opts.only = value().split(',');
    else if (argv[i] === '--variant') {
      // Another Mirvolt build, run like Mirvolt in the same rounds: LABEL=BINARY.
      const [label, bin] = value().split('=');
      if (!label || !bin || !fs.existsSync(bin)) fail(`--variant needs LABEL=BINARY of an existing file`);
      opts.variants.push({ key: `variant:${label}`, name: label, bin: path.resolve(bin), args: () => [] });
    } else if (argv[i] === '--floor-variant') {
      // The engine floor with extra engine settings (its options, space-separated): LABEL=OPTIONS.
      const [label, ...rest] = value().split('=');
      if (!label || !rest.length) fail('--floor-variant needs LABEL=OPTIONS');
      opts.variants.push({ key: `floor-variant:${label}`, name: label, floorArgs: rest.join('=').split(' ').filter(Boolean) });
    } else if (argv[i] === '--real') opts.real = true;
    else if (argv[i] === '--no-default') opts.defaultWorkload = false;
    else if (argv[i] === '--real-rounds') opts.realRounds = Number(value());
    else if (argv[i] === '--settle') opts.settleSeconds = Number(value());
    else if (argv[i] === '--hidden') opts.hiddenSeconds = Number(value());
    else if (argv[i] === '--soak') opts.soakMinutes = Number(value());
    else fail(`unknown argument ${argv[i]} (use --build DIR, --rounds N, --chromium PATH, --mirvolt BIN, --only mirvolt,floor,chromium, --variant LABEL=BIN, --floor-variant LABEL=OPTIONS, --real, --no-default, --real-rounds N, --settle SECONDS, --hidden SECONDS, --soak MINUTES)`);
  }
  if (!Number.isInteger(opts.realRounds) || opts.realRounds < 1) fail('--real-rounds needs a whole number above 0');
  if (!(opts.settleSeconds > 0)) fail('--settle needs a number of seconds above 0');
  if (!(opts.hiddenSeconds >= 0)) fail('--hidden needs a number of seconds, 0 for none');
  if (!Number.isInteger(opts.soakMinutes) || opts.soakMinutes < 0) fail('--soak needs a whole number of minutes');
  if (opts.soakMinutes > 0 && !opts.real) fail('--soak runs on the real dashboard: add --real');
  if (!Number.isInteger(opts.rounds) || opts.rounds < 1) fail('--rounds needs a whole number above 0');
  return opts;
}

function fail(message) {
  process.stderr.write(`bench: ${message}\n`);
  process.exit(1);
}

const progress = (line) => process.stderr.write(`bench: ${line}\n`);

function which(name) {
  for (const dir of (process.env.PATH || '/usr/bin:/bin').split(':')) {
    const full = path.join(dir, name);
    try {
      fs.accessSync(full, fs.constants.X_OK);
      return full;
    } catch {
      // not in this folder
    }
  }
  return null;
}

function checkPrerequisites(opts) {
  if (process.getuid && process.getuid() !== 0) fail('run as root (the harness uses mount and network namespaces)');
  const tools = [
    ['Xvfb', 'xvfb'], ['openbox', 'openbox'], ['xsettingsd', 'xsettingsd'], ['dbus-daemon', 'dbus'],
    ['xprop', 'x11-utils'], ['stdbuf', 'coreutils'], ['nsenter', 'util-linux'], ['unshare', 'util-linux'],
    ['ip', 'iproute2'], ['openssl', 'openssl'], ['strip', 'binutils'],
  ];
  for (const [tool, pkg] of tools) if (!which(tool)) fail(`${tool} not found: apt-get install ${pkg}`);
  const netdata = opts.real ? which('netdata') || (fs.existsSync('/usr/sbin/netdata') ? '/usr/sbin/netdata' : null) : null;
  if (opts.real && !netdata) {
    fail('netdata not found: --real needs it: apt-get install netdata (the benchmark runs it itself, in the ' +
      'foreground, on loopback in its own network namespace, with its own configuration and data folders; ' +
      'the package\'s system service is not needed and may stay stopped)');
  }
  const chromium = opts.chromium || which('chromium');
  if ((!opts.only || opts.only.includes('chromium')) && (!chromium || !fs.existsSync(chromium)))
    fail('chromium not found: apt-get install chromium');
  const files = {
    mirvolt: opts.mirvolt || path.join(opts.build, 'src/mirvolt'),
    floor: path.join(opts.build, 'bench/engine_floor'),
    mapWatch: path.join(opts.build, 'bench/map_watch'),
    serveBench: path.join(opts.build, 'bench/mirvolt_serve_bench'),
    dist: path.join(opts.build, 'dist'),
  };
  for (const [what, file] of Object.entries(files))
    if (!fs.existsSync(file)) fail(`${what} not found at ${file}: build first (bench/run does)`);
  return { ...files, chromium, netdata };
}

// ---------------------------------------------------------------------------------------------
// Processes of the benchmark's own, supervised as the harness's are (stopped by their group id,
// and killed when the benchmark goes away)

/** A helper process in a group of its own; `lines` collects its stdout. */
const startHelper = (cmd, args, env) => new LineProcess(path.basename(cmd), cmd, args, { env });

const nowMs = () => Number(process.hrtime.bigint()) / 1e6;
const delay = (ms) => new Promise((r) => setTimeout(r, ms));

// ---------------------------------------------------------------------------------------------
// Measurements

/** The program's process tree: pid's descendants and the members of its process group. */
function treeMembers(rootPid) {
  const table = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      // After "(comm)": state ppid pgrp ...; comm itself may hold spaces and parentheses.
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const comm = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
      table.set(Number(name), { ppid: Number(fields[1]), pgid: Number(fields[2]), comm });
    } catch {
      // gone meanwhile
    }
  }
  const members = new Set([rootPid]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [pid, p] of table) {
      if (!members.has(pid) && (members.has(p.ppid) || p.pgid === rootPid)) {
        members.add(pid);
        grew = true;
      }
    }
  }
  return { members, table };
}

/** Pss (KiB) summed over the program's process tree. */
function treePss(rootPid) {
  const { members, table } = treeMembers(rootPid);
  let kib = 0;
  const names = [];
  for (const pid of members) {
    try {
      const m = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8').match(/^Pss:\s+(\d+) kB/m);
      if (m) {
        kib += Number(m[1]);
        names.push(`${table.get(pid)?.comm ?? pid} ${(Number(m[1]) / 1024).toFixed(0)}`);
      }
    } catch {
      // gone meanwhile, or a zombie
    }
  }
  return { kib, names };
}

/**
 * CPU time (user + system, ms) of each process of the tree, and whether it is a web process: the
 * engine's WebKitWebProcess, or one of Chromium's renderers.
 */
function treeCpu(rootPid) {
  const { members } = treeMembers(rootPid);
  const cpu = new Map();
  for (const pid of members) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const comm = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
      const cmdline = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      // utime and stime are fields 14 and 15 of stat, in clock ticks (USER_HZ, 100 on Linux).
      const ms = (Number(fields[11]) + Number(fields[12])) * 10;
      cpu.set(pid, { ms, web: comm.startsWith('WebKitWebProces') || cmdline.includes('--type=renderer') });
    } catch {
      // gone meanwhile
    }
  }
  return cpu;
}

/** CPU time spent between two treeCpu readings, by web processes and by the whole tree. */
function cpuSpent(before, after) {
  const spent = { web: 0, all: 0 };
  for (const [pid, a] of after) {
    const ms = a.ms - (before.get(pid)?.ms ?? 0);
    spent.all += ms;
    if (a.web) spent.web += ms;
  }
  return spent;
}

/** The dashboard server's arrival time of the first request-theme report after line `from`. */
function requestThemeAt(d, from) {
  const lines = d.proc.lines;
  for (let i = from; i < lines.length; i++) {
    let ev;
    try {
      ev = JSON.parse(lines[i]);
    } catch {
      continue;
    }
    const r = ev.event === 'report' ? ev.report : null;
    if (r && r.kind === 'message' && r.data && r.data.type === 'request-theme') {
      if (typeof ev.at !== 'number') throw new Error('the dashboard server gives reports no arrival time (samples/dashboard/server.mjs too old?)');
      return ev.at;
    }
  }
  return undefined;
}

// Mirvolt and the engine floor write "mirvolt: trace NS STEP" lines (CLOCK_MONOTONIC, the clock
// of node's hrtime) on stderr when this variable is 1; Chromium writes none.
const TRACE_VARIABLE = 'MIRVOLT_TRACE_STARTUP';

/** Each traced step's first time, in ms from spawn. */
function traceSteps(stderr, spawned) {
  const steps = {};
  for (const m of stderr.matchAll(/^mirvolt: trace (\d+) (\S+)$/gm))
    if (!(m[2] in steps)) steps[m[2]] = Number(m[1]) / 1e6 - spawned;
  return steps;
}

function spkiHash(certFile) {
  // base64(sha256(SubjectPublicKeyInfo)), the form --ignore-certificate-errors-spki-list takes.
  return execFileSync('sh', ['-c', 'openssl x509 -in "$1" -noout -pubkey | openssl pkey -pubin -outform der | openssl dgst -sha256 -binary | base64', 'sh', certFile], { encoding: 'utf8' }).trim();
}

async function runOnce(contender, d, paths) {
  const s = await startSession({ theme: 'light' });
  let m = null;
  let watch = null;
  try {
    watch = startHelper(paths.mapWatch, [], s.env);
    await watch.waitForLine((l) => l === 'ready', { timeout: 10000, what: 'map_watch ready' });
    const args = contender.args(s);
    d.clear();
    const fromLine = d.proc.lines.length;

    const spawned = nowMs();
    m = await launchMirvolt(s, d, { bin: contender.bin, args, env: { [TRACE_VARIABLE]: '1' } });
    let stopping = false;
    const exited = m.proc.exited.then((e) => {
      if (!stopping) throw new Error(`${contender.name} exited (${JSON.stringify(e)})\n${m.proc.tail()}`);
    });
    const mapLine = watch.waitForLine((l) => l.startsWith('map '), { timeout: 60000, what: `the ${contender.name} window` });
    const readyAt = d.proc.when(() => requestThemeAt(d, fromLine), { timeout: 60000, what: `request-theme from ${contender.name}` });
    // Whichever loses the races below may still reject later; that is no news.
    for (const p of [exited, mapLine, readyAt]) p.catch(() => {});
    const [mapped, ready] = await Promise.race([Promise.all([mapLine, readyAt]), exited]);
    const [, , mapNs, size] = mapped.split(' ');
    const windowMs = Number(mapNs) / 1e6 - spawned;
    const readyMs = ready - spawned;

    await Promise.race([delay(2000), exited]);
    const pss = treePss(m.pid);
    stopping = true;
    return { windowMs, readyMs, pssKiB: pss.kib, processes: pss.names, size, steps: traceSteps(m.stderr(), spawned) };
  } finally {
    if (m) await m.stop();
    if (watch) await watch.stop();
    await s.stop();
  }
}

// ---------------------------------------------------------------------------------------------
// Serving benchmark and binary size

function serveFigures(paths) {
  progress('serving benchmark (Google Benchmark, 5 repetitions, medians)');
  const out = execFileSync(paths.serveBench, ['--benchmark_format=json', '--benchmark_repetitions=5',
    '--benchmark_report_aggregates_only=true', '--benchmark_min_time=0.3'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'inherit'] });
  const figures = {};
  for (const b of JSON.parse(out).benchmarks) {
    if (b.aggregate_name !== 'median') continue;
    const [family, arg] = b.run_name.split('/');
    const scale = { ns: 1, us: 1e3, ms: 1e6 }[b.time_unit];
    figures[`${family}/${arg}`] = { ns: b.real_time * scale, label: b.label };
  }
  return figures;
}

function strippedSize(bin) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'mirvolt-bench-strip-'));
  try {
    const copy = path.join(dir, 'mirvolt');
    execFileSync('strip', ['-o', copy, bin]);
    return { stripped: fs.statSync(copy).size, unstripped: fs.statSync(bin).size };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// ---------------------------------------------------------------------------------------------
// Table

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const n = s.length;
  return n % 2 ? s[(n - 1) / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
};
const stats = (xs) => ({ min: Math.min(...xs), median: median(xs), max: Math.max(...xs) });
const fmt = (x, digits = 0) => x.toFixed(digits);
const ratio = (x) => `${x.toFixed(2)}x`;

function renderTable(rows, header) {
  const widths = header.map((h, i) => Math.max(h.length, ...rows.map((r) => String(r[i]).length)));
  const line = (cells) => cells.map((c, i) => (i === 0 ? String(c).padEnd(widths[i]) : String(c).padStart(widths[i]))).join('  ');
  return [line(header), line(widths.map((w) => '-'.repeat(w))), ...rows.map(line)].join('\n');
}

function report({ opts, contenders, results, serve, size, load }) {
  const out = [];
  const base = results.mirvolt;
  const med = (key, field) => median(results[key].map((r) => r[field]));
  out.push(`Mirvolt start-up and memory: ${opts.rounds} interleaved rounds after 1 warm-up, a fresh X session per run`);
  out.push(`(Xvfb 1920x1080x24 + openbox; load average ${load.start.toFixed(1)} at start, ${load.end.toFixed(1)} at end, ${os.cpus().length} CPUs)`);
  out.push('');
  const rows = contenders.map((c) => {
    const w = stats(results[c.key].map((r) => r.windowMs));
    const rd = stats(results[c.key].map((r) => r.readyMs));
    const pss = results[c.key].map((r) => r.pssKiB / 1024);
    return [c.name,
      fmt(w.min), fmt(w.median), fmt(w.max), ratio(w.median / med('mirvolt', 'windowMs')),
      fmt(rd.min), fmt(rd.median), fmt(rd.max), ratio(rd.median / med('mirvolt', 'readyMs')),
      fmt(median(pss), 1), ratio(median(pss) / (med('mirvolt', 'pssKiB') / 1024)),
      String(median(results[c.key].map((r) => r.processes.length)))];
  });
  out.push(renderTable(rows, ['contender', 'window min', 'median', 'max', 'ratio', 'ready min', 'median', 'max', 'ratio', 'PSS MiB', 'ratio', 'procs']));
  out.push('times in ms from spawn; ratio = median / Mirvolt\'s median; PSS: median, 2 s after ready, whole process tree');
  out.push('');
  const traced = contenders.filter((c) => results[c.key].some((r) => Object.keys(r.steps).length));
  if (traced.length) {
    // Steps in the order of their median time in the first traced contender, the others' own
    // steps after them.
    const stepMedian = (key, step) => {
      const xs = results[key].map((r) => r.steps[step]).filter((x) => x !== undefined);
      return xs.length ? median(xs) : undefined;
    };
    const names = [];
    for (const c of traced) {
      const own = [...new Set(results[c.key].flatMap((r) => Object.keys(r.steps)))]
        .filter((n) => !names.includes(n))
        .sort((a, b) => stepMedian(c.key, a) - stepMedian(c.key, b));
      names.push(...own);
    }
    const cell = (x) => (x === undefined ? '-' : fmt(x));
    const steps = names.map((n) => [n, ...traced.map((c) => cell(stepMedian(c.key, n)))]);
    steps.push(['window mapped', ...traced.map((c) => fmt(med(c.key, 'windowMs')))]);
    steps.push(['ready', ...traced.map((c) => fmt(med(c.key, 'readyMs')))]);
    out.push(`Start-up trace (${TRACE_VARIABLE}=1): median ms from spawn at which each step ended`);
    out.push(renderTable(steps, ['step', ...traced.map((c) => c.name)]));
    out.push('');
  }
  const vs = (key, field) => med('mirvolt', field) / med(key, field);
  const target = (value, limit) => `${ratio(value)} (target <= ${limit}: ${value <= limit ? 'met' : 'MISSED'})`;
  out.push('Mirvolt against the others (Mirvolt median / other median):');
  if (results.floor) {
    out.push(`  ready   / floor     ${target(vs('floor', 'readyMs'), 0.95)}`);
    out.push(`  window  / floor     ${target(vs('floor', 'windowMs'), 1.0)}`);
    out.push(`  PSS     / floor     ${target(vs('floor', 'pssKiB'), 1.05)}`);
  }
  if (results.chromium) {
    out.push(`  ready   / Chromium  ${target(vs('chromium', 'readyMs'), 1.0)}`);
    out.push(`  PSS     / Chromium  ${target(vs('chromium', 'pssKiB'), 0.8)}`);
  }
  out.push('');
  const srows = [];
  for (const arg of ['0', '1']) {
    const req = serve[`BM_Request/${arg}`];
    const dec = serve[`BM_BareDecode/${arg}`];
    const cp = serve[`BM_Copy/${arg}`];
    srows.push([req.label, fmt(req.ns), fmt(dec.ns), fmt(cp.ns), `${(req.ns / dec.ns).toFixed(2)}x`,
      req.ns / dec.ns <= 2 ? 'met' : 'MISSED']);
  }
  out.push('Serving one app-local request (ns, medians of 5 repetitions):');
  out.push(renderTable(srows, ['file', 'request', 'bare decode', 'copy', 'request/decode', 'target <= 2x']));
  out.push('');
  out.push(`Release binary: ${(size.stripped / 1024).toFixed(0)} KiB stripped (${(size.unstripped / 1024).toFixed(0)} KiB as built)`);
  return out.join('\n');
}

// ---------------------------------------------------------------------------------------------

/** The loopback server of the host page for Chromium, in the dashboard's network namespace. */
async function startHostServer(d, paths) {
  const host = startHelper('nsenter', [`--net=/proc/${d.pid}/ns/net`, '--', process.execPath,
    path.join(here, 'host_server.mjs'), '--root', paths.dist, '--port', String(HOST_PORT)], process.env);
  await host.waitForLine((l) => l === 'ready', { timeout: 10000, what: 'the host page server' });
  return host;
}

const HOST_PORT = 48080;

/** The contenders in their order, with the variants after Mirvolt. */
function makeContenders(opts, paths, d) {
  // Chromium checks certificates against NSS, not the system bundle the harness bind-mounts:
  // the dashboard's own leaf certificate is named to it by its key's hash, for this run only.
  const spki = spkiHash(path.join(path.dirname(d.caCert), 'server.crt'));
  let contenders = [
    { key: 'mirvolt', name: 'Mirvolt', bin: paths.mirvolt, args: () => [] },
    { key: 'floor', name: 'engine floor', bin: paths.floor, args: () => [paths.dist] },
    {
      key: 'chromium', name: 'Chromium --app', bin: paths.chromium,
      args: (s) => [
        `--app=http://127.0.0.1:${HOST_PORT}/`, `--user-data-dir=${path.join(s.dir, 'chromium-profile')}`,
        '--no-first-run', '--no-default-browser-check', '--disable-background-networking',
        '--disable-component-update', '--disable-sync', '--window-size=1200,800',
        `--ignore-certificate-errors-spki-list=${spki}`,
        ...(process.getuid() === 0 ? ['--no-sandbox'] : []),
      ],
    },
  ];
  if (opts.only && !opts.only.includes('mirvolt')) fail('--only must name mirvolt: the table sets the others against it');
  if (opts.only) contenders = contenders.filter((c) => opts.only.includes(c.key));
  const variants = opts.variants.map((v) => (v.floorArgs ? { ...v, bin: paths.floor, args: () => [...v.floorArgs, paths.dist] } : v));
  contenders.splice(1, 0, ...variants);
  return contenders;
}

/** Each contender once per round (A B C A B C ...), after one warm-up round that is not kept. */
async function inRounds(contenders, rounds, runOne, describe) {
  const results = Object.fromEntries(contenders.map((c) => [c.key, []]));
  for (let round = 0; round <= rounds; round++) {
    for (const c of contenders) {
      const r = await runOne(c);
      progress(`${round === 0 ? 'warm-up' : `round ${round}/${rounds}`} ${c.name}: ${describe(r)}`);
      if (round > 0) results[c.key].push(r);
    }
  }
  return results;
}

async function defaultWorkload(opts, paths, serve, size) {
  const load = { start: os.loadavg()[0] };
  progress('starting the sample dashboard');
  const d = await startDashboard({});
  let host = null;
  try {
    host = await startHostServer(d, paths);
    const contenders = makeContenders(opts, paths, d);
    const results = await inRounds(contenders, opts.rounds, (c) => runOnce(c, d, paths), (r) =>
      `window ${fmt(r.windowMs)} ms (${r.size}), ready ${fmt(r.readyMs)} ms, ` +
      `PSS ${(r.pssKiB / 1024).toFixed(1)} MiB over ${r.processes.length} processes (MiB: ${r.processes.join(', ')})`);
    load.end = os.loadavg()[0];
    process.stdout.write(`${report({ opts, contenders, results, serve, size, load })}\n`);
  } finally {
    if (host) await host.stop();
    await d.stop();
  }
}

// ---------------------------------------------------------------------------------------------
// The real dashboard: netdata behind the dashboard's TLS

const NETDATA_PORT = 19999;

/** netdata.conf for a foreground netdata of the benchmark's own: loopback, folders under dir. */
function netdataConfig(dir) {
  for (const sub of ['etc', 'log', 'cache', 'lib']) fs.mkdirSync(path.join(dir, sub), { recursive: true });
  const file = path.join(dir, 'netdata.conf');
  fs.writeFileSync(file, `[global]
  run as user = root
  hostname = mirvolt-bench
[db]
  mode = ram
[directories]
  config = ${dir}/etc
  log = ${dir}/log
  cache = ${dir}/cache
  lib = ${dir}/lib
  home = ${dir}
[logs]
  debug = none
  error = ${dir}/log/error.log
  access = none
[web]
  bind to = 127.0.0.1:${NETDATA_PORT}
[registry]
  enabled = no
[health]
  enabled = no
[ml]
  enabled = no
[plugins]
  python.d = no
  charts.d = no
  go.d = no
  apps = no
`);
  return file;
}

/** One contender against netdata: first chart, then PSS and CPU over the settle time. */
async function runReal(contender, d, proxy, settleMs, hiddenSeconds) {
  const s = await startSession({ theme: 'light' });
  let m = null;
  try {
    const from = proxy.lines.length;
    const spawned = nowMs();
    // netdata stops at its splash under the harness's C locale (navigator.language "C" makes
    // Intl throw in WebKit); a user's session has a real one.
    const env = { [TRACE_VARIABLE]: '1', LANG: 'en_US.UTF-8' };
    m = await launchMirvolt(s, d, { bin: contender.bin, args: contender.args(s), env });
    let stopping = false;
    const exited = m.proc.exited.then((e) => {
      if (!stopping) throw new Error(`${contender.name} exited (${JSON.stringify(e)})\n${m.proc.tail()}`);
    });
    const chart = proxy.waitForLine((l) => l.includes('"first-chart"'), { timeout: 120000, what: `the first netdata chart in ${contender.name}`, from });
    for (const p of [exited, chart]) p.catch(() => {});
    const line = await Promise.race([chart, exited]);
    const { at, timing } = JSON.parse(line);
    const chartMs = at - spawned;
    const before = treeCpu(m.pid);
    await Promise.race([delay(settleMs), exited]);
    const cpu = cpuSpent(before, treeCpu(m.pid));
    const pss = treePss(m.pid);
    const hidden = hiddenSeconds > 0 ? await hiddenPhase(s, m, proxy, hiddenSeconds * 1000, exited) : null;
    stopping = true;
    return { chartMs, timing, pssKiB: pss.kib, processes: pss.names, webCpuMs: cpu.web, treeCpuMs: cpu.all, hidden };
  } finally {
    if (m) await m.stop();
    await s.stop();
  }
}

/** The contender's one visible top-level window (the session is fresh, so it is the only one). */
async function contenderWindow(s) {
  const found = await s.run('xdotool', ['search', '--onlyvisible', '--name', '.']);
  const ids = found.stdout.split('\n').filter(Boolean);
  let best = null;
  for (const id of ids) {
    const info = await s.run('xwininfo', ['-id', id]);
    const w = Number(/Width: (\d+)/.exec(info.stdout)?.[1] ?? 0);
    const h = Number(/Height: (\d+)/.exec(info.stdout)?.[1] ?? 0);
    if (w * h > (best?.area ?? 0)) best = { id, area: w * h };
  }
  if (!best) throw new Error('no visible window to minimise');
  return best.id;
}

/**
 * Minimised: the window is iconified, CPU is measured over `hiddenMs` after a 2 s pause, then
 * the window is raised again and the time until a chart next changes is taken.
 */
async function hiddenPhase(s, m, proxy, hiddenMs, exited) {
  const win = await contenderWindow(s);
  const from = proxy.lines.length;
  await s.xdotool('windowminimize', win);
  await Promise.race([delay(2000), exited]);
  const pageHidden = proxy.lines.slice(from).some((l) => l.includes('"hidden"'));
  const before = treeCpu(m.pid);
  await Promise.race([delay(hiddenMs), exited]);
  const cpu = cpuSpent(before, treeCpu(m.pid));
  const shownFrom = proxy.lines.length;
  const shownAt = nowMs();
  await s.xdotool('windowactivate', win);
  const current = proxy.waitForLine((l) => l.includes('"current"'), { timeout: 10000, what: 'a chart changing after the window is shown', from: shownFrom });
  current.catch(() => {});
  const line = await Promise.race([current, exited]).catch(() => null);
  return {
    pageHidden,
    webCpuMs: cpu.web, treeCpuMs: cpu.all,
    currentMs: line ? JSON.parse(line).at - shownAt : null,
  };
}

/**
 * One contender left on the live board for `minutes`: the process tree's PSS once a minute from
 * the first chart. Growth is taken from the 2-minute mark, after the board's warm-up.
 */
async function soakReal(contender, d, proxy, minutes) {
  const s = await startSession({ theme: 'light' });
  let m = null;
  try {
    const from = proxy.lines.length;
    m = await launchMirvolt(s, d, { bin: contender.bin, args: contender.args(s), env: { LANG: 'en_US.UTF-8' } });
    await proxy.waitForLine((l) => l.includes('"first-chart"'), { timeout: 120000, what: `the first netdata chart in ${contender.name}`, from });
    const perMinute = [];
    for (let minute = 1; minute <= minutes; minute++) {
      await delay(60000);
      if (m.proc.exit) throw new Error(`${contender.name} exited during the soak (${JSON.stringify(m.proc.exit)})`);
      perMinute.push(treePss(m.pid).kib);
      progress(`soak ${contender.name}: minute ${minute}/${minutes}, PSS ${(perMinute.at(-1) / 1024).toFixed(1)} MiB`);
    }
    return perMinute;
  } finally {
    if (m) await m.stop();
    await s.stop();
  }
}

function reportSoak(opts, contenders, soaks) {
  const out = [`Soak: ${opts.soakMinutes} minutes on the live board, PSS of the whole process tree (MiB) at each minute after the first chart`];
  const minutes = Array.from({ length: opts.soakMinutes }, (_, i) => String(i + 1));
  const rows = contenders.map((c) => {
    const mib = soaks[c.key].map((k) => k / 1024);
    const base = mib[Math.min(1, mib.length - 1)];
    return [c.name, ...mib.map((v) => fmt(v, 0)), `${fmt((100 * (mib.at(-1) - base)) / base, 1)} %`];
  });
  out.push(renderTable(rows, ['contender', ...minutes, 'growth after minute 2']));
  return out.join('\n');
}

function reportReal({ opts, contenders, results, load }) {
  const out = [];
  const med = (key, field) => median(results[key].map((r) => r[field]));
  out.push(`Real dashboard: netdata behind https://dashboard.test:48443 (TLS reverse proxy on loopback): ` +
    `${opts.realRounds} interleaved rounds after 1 warm-up, ${opts.settleSeconds} s each after the first chart`);
  out.push(`(load average ${load.start.toFixed(1)} at start, ${load.end.toFixed(1)} at end, ${os.cpus().length} CPUs)`);
  out.push('');
  const rows = contenders.map((c) => {
    const chart = stats(results[c.key].map((r) => r.chartMs));
    return [c.name, fmt(chart.min), fmt(chart.median), fmt(chart.max), ratio(chart.median / med('mirvolt', 'chartMs')),
      fmt(med(c.key, 'pssKiB') / 1024, 1), ratio(med(c.key, 'pssKiB') / med('mirvolt', 'pssKiB')),
      fmt(med(c.key, 'webCpuMs') / 1000, 2), ratio(med(c.key, 'webCpuMs') / med('mirvolt', 'webCpuMs')),
      fmt(med(c.key, 'treeCpuMs') / 1000, 2)];
  });
  out.push(renderTable(rows, ['contender', 'first chart min', 'median', 'max', 'ratio', 'PSS MiB', 'ratio', 'web CPU s', 'ratio', 'tree CPU s']));
  out.push(`first chart: ms from spawn until a script in netdata's page finds a canvas painted in colour; PSS: whole process`);
  out.push(`tree ${opts.settleSeconds} s after it; CPU: user + system time over those ${opts.settleSeconds} s, of the web process(es)`);
  out.push(`(WebKitWebProcess; Chromium's renderers) and of the whole tree; medians; ratio = median / Mirvolt's median`);
  if (contenders.every((c) => results[c.key].every((r) => r.timing))) {
    // Where the first chart's time goes: up to the board's document (the shell, the engine's
    // processes, the host page, the frame's request) and inside it, by the document's own timings.
    out.push('');
    out.push('First chart, where the time goes (medians, ms): before the board\'s document starts, then from its start');
    const part = (r, name) => {
      const t = r.timing;
      return { before: r.chartMs - t.chart, response: t.responseEnd, dom: t.domContentLoaded, load: t.load,
        resources: t.lastResourceEnd, chart: t.chart, afterLoad: t.chart - t.load }[name];
    };
    const names = ['before', 'response', 'dom', 'load', 'resources', 'chart', 'afterLoad'];
    const rows2 = contenders.map((c) => [c.name, ...names.map((n) => fmt(median(results[c.key].map((r) => part(r, n))))),
      fmt(median(results[c.key].map((r) => r.timing.resources)))]);
    out.push(renderTable(rows2, ['contender', 'to document', 'answered', 'DOM ready', 'loaded', 'last resource', 'chart', 'chart after load', 'resources']));
    out.push('to document: from spawn to the board document\'s time origin; the others from that origin (navigation timing:');
    out.push('responseEnd, domContentLoadedEventEnd, loadEventEnd, the last resource\'s responseEnd, the chart\'s performance.now())');
  }
  if (opts.hiddenSeconds > 0) {
    out.push('');
    out.push(`Minimised: CPU over ${opts.hiddenSeconds} s, 2 s after the window is iconified; then shown again`);
    const perSecond = (r, field, seconds) => r[field] / seconds;
    const hiddenRows = contenders.map((c) => {
      const rs = results[c.key];
      const treeHidden = stats(rs.map((r) => perSecond(r.hidden, 'treeCpuMs', opts.hiddenSeconds)));
      const treeShown = median(rs.map((r) => perSecond(r, 'treeCpuMs', opts.settleSeconds)));
      const mirvoltHidden = median(results.mirvolt.map((r) => perSecond(r.hidden, 'treeCpuMs', opts.hiddenSeconds)));
      const current = rs.map((r) => r.hidden.currentMs).filter((v) => v !== null);
      return [c.name, fmt(treeHidden.min), fmt(treeHidden.median), fmt(treeHidden.max), ratio(treeHidden.median / mirvoltHidden),
        `${fmt((100 * treeHidden.median) / treeShown, 1)} %`, `${rs.filter((r) => r.hidden.pageHidden).length}/${rs.length}`,
        current.length ? fmt(median(current)) : 'never', `${current.length}/${rs.length}`];
    });
    out.push(renderTable(hiddenRows, ['contender', 'tree CPU ms/s min', 'median', 'max', 'ratio', 'of shown', 'page hidden', 'current after ms', 'runs']));
    out.push(`tree CPU ms/s: the whole tree's CPU time per second while minimised; of shown: against the same tree's rate while shown;`);
    out.push(`page hidden: runs in which the page saw visibilityState "hidden"; current after: ms from raising the window to the`);
    out.push(`next change of a drawn chart (median of the runs where one came within 10 s)`);
  }
  return out.join('\n');
}

async function realWorkload(opts, paths) {
  const load = { start: os.loadavg()[0] };
  progress('starting netdata and its TLS proxy on the dashboard\'s host name');
  // The sample dashboard's harness gives the network namespace, the certificate for
  // dashboard.test and the CA the contenders trust; its own server listens on another port and
  // is not used. netdata and the proxy run in that namespace, in the foreground, as children
  // of this benchmark.
  const d = await startDashboard({ port: 48444 });
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'mirvolt-bench-netdata-'));
  let netdata = null;
  let proxy = null;
  let host = null;
  try {
    netdata = startHelper('nsenter', [`--net=/proc/${d.pid}/ns/net`, '--', paths.netdata, '-D', '-c', netdataConfig(dir)],
      { ...process.env, DO_NOT_TRACK: '1' });
    proxy = startHelper('nsenter', [`--net=/proc/${d.pid}/ns/net`, '--', process.execPath, path.join(here, 'tls_proxy.mjs'),
      '--cert-dir', path.dirname(d.caCert), '--port', '48443', '--upstream', String(NETDATA_PORT)], process.env);
    await proxy.waitForLine((l) => l.includes('"ready"'), { timeout: 60000, what: 'netdata behind the TLS proxy' });
    host = await startHostServer(d, paths);
    const contenders = makeContenders(opts, paths, d);
    if (opts.soakMinutes > 0) {
      const soaks = {};
      for (const c of contenders) soaks[c.key] = await soakReal(c, d, proxy, opts.soakMinutes);
      process.stdout.write(`\n${reportSoak(opts, contenders, soaks)}\n`);
      return;
    }
    const results = await inRounds(contenders, opts.realRounds, (c) => runReal(c, d, proxy, opts.settleSeconds * 1000, opts.hiddenSeconds), (r) =>
      `first chart ${fmt(r.chartMs)} ms, PSS ${(r.pssKiB / 1024).toFixed(1)} MiB (MiB: ${r.processes.join(', ')}), ` +
      `web CPU ${(r.webCpuMs / 1000).toFixed(2)} s, tree CPU ${(r.treeCpuMs / 1000).toFixed(2)} s` +
      (r.hidden ? `; minimised: tree CPU ${(r.hidden.treeCpuMs / 1000).toFixed(2)} s, page hidden ${r.hidden.pageHidden}, ` +
        `current after ${r.hidden.currentMs === null ? 'never' : `${fmt(r.hidden.currentMs)} ms`}` : ''));
    load.end = os.loadavg()[0];
    process.stdout.write(`\n${reportReal({ opts, contenders, results, load })}\n`);
  } finally {
    if (host) await host.stop();
    if (proxy) await proxy.stop();
    if (netdata) await netdata.stop();
    await d.stop();
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// ---------------------------------------------------------------------------------------------

async function main() {
  const opts = parseArgs(process.argv.slice(2));
  const paths = checkPrerequisites(opts);
  if (opts.defaultWorkload) {
    const serve = serveFigures(paths);
    const size = strippedSize(paths.mirvolt);
    await defaultWorkload(opts, paths, serve, size);
  }
  if (opts.real) await realWorkload(opts, paths);
}

main().catch((e) => {
  process.stderr.write(`bench: ${e.stack || e}\n`);
  process.exit(1);
});
