// Mutation testing: puts each fault of bench/mutants.list into a copy of the tree, one at a
// time, builds, runs the test layer the list names for it, and reports whether a test caught it.
// See bench/mutants (the command) and the README for when to run it.
//
// The working tree is never edited: every worker has its own copy of the tree under
// build/mutants/wN (refreshed from the working tree at start, with its own build folder), and a
// mutated file is written back from the copy's original as soon as its run ends, and on Ctrl-C.
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const ROOT = path.resolve(fileURLToPath(new URL('..', import.meta.url)));
const LIST = path.join(ROOT, 'bench', 'mutants.list');
const WORK = path.resolve(ROOT, process.env.MIRVOLT_MUTANTS_BUILD ?? 'build/mutants');
const ORIGIN = 'https://dashboard.test:48443';
// The machine may be shared: builds use at most 4 jobs in all, and at most 2 end-to-end test
// files run at once (one per worker).
const TOTAL_BUILD_JOBS = 4;

// The kinds of fault the list is kept by: each mutant names the one it is, so the list shows
// which kinds each part of the tree is guarded against, not only which cases.
export const KINDS = {
  boundary: 'a limit moved by one: a status at the edge of a class, a size at its cap',
  scheme: 'an allow-list let through what it does not list: another scheme, host or origin',
  form: 'two forms of one value compared wrongly: a default port left out or written out, case',
  order: 'an order rule broken: the last one no longer decides, or the first',
  repetition: 'something that must happen again happens only once, or a timer not restarted',
  trust: 'input from outside taken as the user\'s or as checked: a forged event, a partial reader',
  unasserted: 'something nobody asserted: an attribute, a title, a grant, a fallback',
  logic: 'a check dropped or inverted, a wrong value, a missing step',
};

function usage() {
  return `usage: bench/mutants [--jobs N] [--kind KIND] [--list | --check] [ID|NAME ...]
  ID or NAME    run only these mutants (numbers, or names as in bench/mutants.list)
  --kind KIND   run only mutants of this kind (${Object.keys(KINDS).join(', ')})
  --jobs N      workers (tree copies) at once, 1 to 4 (default 2)
  --list        print the list and exit
  --check       tell for each mutant whether it applies to the working tree, build nothing`;
}

// ---------------------------------------------------------------------------------------------
// The list.
//
//   ## 12 bridge-escape-ignored: what the fault is
//   file  src/core/bridge/request.cpp
//   test  unit | web FILE... | e2e FILE... | ctest REGEX
//   kind  boundary | scheme | form | order | repetition | trust | unasserted | logic
//         (left out: logic)
//   equivalent  why it can never behave differently     (the mutant is not run)
//   gone  what removed the code                         (the mutant is not run)
//   - a line the mutant replaces
//   + the line it puts there
//     a line of context (two spaces, then the line as it is)
//
// The "-" and context lines, in order, must occur exactly once in the file; the mutant writes
// the "+" and context lines in their place.

export function parseList(text) {
  const mutants = [];
  let current = null;
  const fail = (n, why) => { throw new Error(`bench/mutants.list:${n}: ${why}`); };
  text.split('\n').forEach((line, index) => {
    const n = index + 1;
    const header = /^## (\d+) ([a-z0-9-]+): (.+)$/.exec(line);
    if (header) {
      current = { id: Number(header[1]), name: header[2], what: header[3], file: null, test: null, kind: 'logic',
        equivalent: null, gone: null, before: [], after: [], line: n };
      mutants.push(current);
      return;
    }
    if (line.startsWith('#') || (line.trim() === '' && !current)) return;
    if (!current) fail(n, 'text before the first mutant');
    if (line.trim() === '') return;
    const field = /^(file|test|kind|equivalent|gone) +(.+)$/.exec(line);
    if (field) { current[field[1]] = field[2].trim(); return; }
    if (line.startsWith('- ')) current.before.push(line.slice(2));
    else if (line.startsWith('+ ')) current.after.push(line.slice(2));
    else if (line.startsWith('  ')) { current.before.push(line.slice(2)); current.after.push(line.slice(2)); }
    else if (line === '-' || line === '+') (line === '-' ? current.before : current.after).push('');
    else fail(n, `not a field, "- ", "+ " or context line: ${line}`);
  });
  const ids = new Set();
  for (const m of mutants) {
    if (ids.has(m.id)) fail(m.line, `mutant ${m.id} listed twice`);
    ids.add(m.id);
    if (!Object.hasOwn(KINDS, m.kind)) fail(m.line, `mutant ${m.id}: unknown kind "${m.kind}" (${Object.keys(KINDS).join(', ')})`);
    if (m.equivalent || m.gone) continue;
    if (!m.file || !m.test) fail(m.line, `mutant ${m.id} needs "file" and "test"`);
    if (m.before.length === 0) fail(m.line, `mutant ${m.id} changes nothing`);
    if (!/^(unit|web|e2e|ctest)( |$)/.test(m.test)) fail(m.line, `mutant ${m.id}: unknown test layer "${m.test}"`);
  }
  return mutants;
}

// The file's text with the mutant in it, or why it does not apply.
export function applyMutant(text, mutant) {
  const before = mutant.before.join('\n');
  const after = mutant.after.join('\n');
  let count = 0;
  for (let at = text.indexOf(before); at !== -1; at = text.indexOf(before, at + 1)) count++;
  if (count !== 1) return { error: `its lines occur ${count} times in ${mutant.file}, not once` };
  return { text: text.replace(before, () => after) };
}

// ---------------------------------------------------------------------------------------------
// Running things.

function run(cmd, args, { cwd, env = {}, log }) {
  return new Promise((resolve) => {
    const child = spawn(cmd, args, { cwd, env: { ...process.env, ...env }, stdio: ['ignore', 'pipe', 'pipe'] });
    children.add(child);
    let out = '';
    const take = (chunk) => { out += chunk; if (log) fs.appendFileSync(log, chunk); };
    child.stdout.on('data', take);
    child.stderr.on('data', take);
    child.on('close', (code, signal) => { children.delete(child); resolve({ code: code ?? 128, signal, out }); });
  });
}

// Names of the tests that failed, from GoogleTest, ctest or node's test runner.
export function failedTests(layer, out) {
  const names = new Set();
  if (layer === 'unit') {
    for (const m of out.matchAll(/^\[  FAILED  \] ([A-Za-z_][\w/]*\.[\w/]+)[ ,]/gm)) names.add(m[1]);
  } else if (layer === 'ctest') {
    for (const m of out.matchAll(/^\s*\d+ - (\S+) \((Failed|Timeout|SEGFAULT|Subprocess aborted|Exception)/gm)) names.add(m[1]);
  } else {
    // The innermost failing test of each chain: a "not ok" line not followed by deeper ones.
    const lines = out.split('\n');
    lines.forEach((line, i) => {
      const m = /^(\s*)not ok \d+ - (.+)$/.exec(line);
      if (!m) return;
      const depth = m[1].length;
      const previous = lines.slice(0, i).reverse().find((l) => /^\s*(not )?ok \d+ - /.test(l));
      // Subtests are printed before their parent's result, so a deeper result just above
      // means this is a suite or a test with failing subtests.
      const isParent = previous !== undefined && previous.search(/\S/) > depth;
      if (!isParent) names.add(m[2].replace(/ # .*$/, ''));
    });
  }
  return [...names];
}

const children = new Set();

class Worker {
  constructor(index) {
    this.index = index;
    this.tree = path.join(WORK, `w${index}`);
    this.build = path.join(this.tree, 'build', 'ci');
    this.log = path.join(WORK, `w${index}.log`);
    this.mutated = null;  // { file, original } while a mutant is in
    this.jobs = 1;
  }

  // Copies the working tree (tracked files and new ones not ignored) into this worker's tree.
  // A file is written only when its content differs, and then with a fresh time, so the build
  // stays incremental and still sees every change (a mutant left in by a killed run included).
  // A file the working tree no longer has goes from the copy too (a moved test would otherwise
  // stay behind and be built twice).
  async refresh() {
    fs.mkdirSync(this.tree, { recursive: true });
    fs.writeFileSync(this.log, '');
    const listed = spawnSync('git', ['ls-files', '-z', '--cached', '--others', '--exclude-standard'], { cwd: ROOT, encoding: 'utf8' });
    if (listed.status !== 0) throw new Error(`git ls-files failed: ${listed.stderr}`);
    const names = listed.stdout.split('\0').filter(Boolean);
    this.removeStale(new Set(names.filter((name) => fs.existsSync(path.join(ROOT, name)))));
    for (const name of names) {
      const from = path.join(ROOT, name);
      const to = path.join(this.tree, name);
      const source = fs.lstatSync(from, { throwIfNoEntry: false });
      if (!source || !source.isFile()) continue;  // deleted in the working tree, or a link
      const content = fs.readFileSync(from);
      const copy = fs.existsSync(to) ? fs.readFileSync(to) : null;
      if (copy && copy.equals(content)) continue;
      fs.mkdirSync(path.dirname(to), { recursive: true });
      fs.writeFileSync(to, content);
      fs.chmodSync(to, source.mode);
    }
    const modules = path.join(this.tree, 'node_modules');
    if (!fs.existsSync(modules)) fs.symlinkSync(path.join(ROOT, 'node_modules'), modules);
  }

  // Removes the copy's files that are not in `keep` (names relative to the tree), leaving its
  // build folder and the node_modules link alone, and the folders that end up empty.
  removeStale(keep) {
    const walk = (dir) => {
      for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
        const full = path.join(dir, entry.name);
        const name = path.relative(this.tree, full);
        if (name === 'build' || name === 'node_modules' || name === '.git') continue;
        if (entry.isDirectory()) {
          walk(full);
          if (fs.readdirSync(full).length === 0) fs.rmdirSync(full);
        } else if (!keep.has(name)) {
          fs.rmSync(full);
        }
      }
    };
    walk(this.tree);
  }

  async configure() {
    return run('cmake', ['--preset', 'ci', `-DMIRVOLT_DASHBOARD_ORIGIN=${ORIGIN}`], { cwd: this.tree, log: this.log });
  }

  // Builds what the layer needs. Configuring again writes the page files (web/) into dist/ and
  // the page scripts, with the protocol's names filled in, into generated/page_scripts/.
  async buildFor(layer) {
    const configured = await this.configure();
    if (configured.code !== 0) return configured;
    if (layer === 'web') return configured;  // the web tests read only what configuring writes
    const targets = layer === 'unit' ? ['--target', 'mirvolt_unit_tests'] : [];
    return run('cmake', ['--build', this.build, '-j', String(this.jobs), ...targets], { cwd: this.tree, log: this.log });
  }

  async runLayer(test) {
    const [layer, ...args] = test.split(/\s+/);
    const env = { MIRVOLT_BIN: path.join(this.build, 'src', 'mirvolt'), MIRVOLT_DIST: path.join(this.build, 'dist') };
    let result;
    if (layer === 'unit') {
      result = await run(path.join(this.build, 'tests', 'mirvolt_unit_tests'), ['--gtest_brief=1'], { cwd: this.tree, log: this.log });
    } else if (layer === 'ctest') {
      result = await run('ctest', ['--test-dir', this.build, '-R', args.join(' '), '--output-on-failure'], { cwd: this.tree, log: this.log });
    } else {
      result = await run('node', ['--test', '--test-reporter=tap', '--test-concurrency=1', ...args], { cwd: this.tree, env, log: this.log });
    }
    return { passed: result.code === 0, failed: failedTests(layer, result.out), out: result.out };
  }

  put(mutant) {
    const file = path.join(this.tree, mutant.file);
    if (!fs.existsSync(file)) return `${mutant.file} does not exist`;
    const original = fs.readFileSync(file, 'utf8');
    const applied = applyMutant(original, mutant);
    if (applied.error) return applied.error;
    this.mutated = { file, original };
    fs.writeFileSync(file, applied.text);
    return null;
  }

  revert() {
    if (!this.mutated) return;
    fs.writeFileSync(this.mutated.file, this.mutated.original);
    this.mutated = null;
  }
}

// Whether each mutant applies to the working tree as it stands, without building or running
// anything. Equivalent mutants are checked too (their lines keep their reason honest); gone
// ones have no lines. 0 when every mutant with lines applies.
export function checkMutant(root, m) {
  if (m.gone) return { ok: true, detail: `gone (${m.gone})` };
  const file = path.join(root, m.file);
  if (!fs.existsSync(file)) return { ok: false, detail: `${m.file} does not exist` };
  const applied = applyMutant(fs.readFileSync(file, 'utf8'), m);
  if (applied.error) return { ok: false, detail: applied.error };
  return { ok: true, detail: `applies to ${m.file}${m.equivalent ? ' (equivalent, not run)' : ''}` };
}

function checkList(mutants) {
  let failing = 0;
  for (const m of mutants) {
    const { ok, detail } = checkMutant(ROOT, m);
    if (!ok) failing++;
    console.log(`mutant ${m.id} ${m.name}: ${ok ? detail : `DOES NOT APPLY: ${detail}`}`);
  }
  console.log(`check: ${mutants.length - failing} of ${mutants.length} apply`);
  return failing === 0 ? 0 : 1;
}

// ---------------------------------------------------------------------------------------------
// Main.

function seconds(since) { return `${Math.round((Date.now() - since) / 1000)} s`; }

async function main() {
  const argv = process.argv.slice(2);
  let jobs = 2;
  let listOnly = false;
  let checkOnly = false;
  const wanted = [];
  let kind = null;
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--jobs') jobs = Number(argv[++i]);
    else if (argv[i] === '--kind') kind = argv[++i];
    else if (argv[i] === '--list') listOnly = true;
    else if (argv[i] === '--check') checkOnly = true;
    else if (argv[i] === '-h' || argv[i] === '--help') { console.log(usage()); return 0; }
    else if (argv[i].startsWith('-')) { console.error(usage()); return 2; }
    else wanted.push(argv[i]);
  }
  if (!(jobs >= 1 && jobs <= 4)) { console.error('bench/mutants: --jobs takes 1 to 4'); return 2; }
  if (kind !== null && !Object.hasOwn(KINDS, kind)) {
    console.error(`bench/mutants: --kind takes one of ${Object.keys(KINDS).join(', ')}`);
    return 2;
  }

  const all = parseList(fs.readFileSync(LIST, 'utf8'));
  const unknown = wanted.filter((w) => !all.some((m) => String(m.id) === w || m.name === w));
  if (unknown.length) { console.error(`bench/mutants: no such mutant: ${unknown.join(', ')}`); return 2; }
  const chosen = (wanted.length ? all.filter((m) => wanted.includes(String(m.id)) || wanted.includes(m.name)) : all)
    .filter((m) => kind === null || m.kind === kind);
  if (listOnly) {
    for (const m of chosen) {
      const where = m.gone ? `gone: ${m.gone}` : m.equivalent ? `equivalent: ${m.equivalent}` : `${m.file}; ${m.test}`;
      console.log(`${String(m.id).padStart(3)} ${m.name} [${m.kind}]: ${m.what} (${where})`);
    }
    console.log(`by kind: ${Object.keys(KINDS).map((k) => `${k} ${chosen.filter((m) => m.kind === k).length}`).join(', ')}`);
    return 0;
  }
  if (checkOnly) return checkList(chosen);
  for (const tool of ['cmake', 'git', 'node']) {
    if (spawnSync('sh', ['-c', `command -v ${tool}`]).status !== 0) {
      console.error(`bench/mutants: ${tool} not found: apt-get install ${tool}`);
      return 2;
    }
  }

  const results = new Map();  // id -> { status, kind }
  const line = (m, status, detail) => {
    results.set(m.id, { status, kind: m.kind });
    console.log(`mutant ${m.id} ${m.name}: ${detail}`);
  };
  for (const m of chosen) {
    if (m.gone) line(m, 'gone', `gone with the code (${m.gone})`);
    else if (m.equivalent) line(m, 'equivalent', `equivalent, not run (${m.equivalent})`);
  }
  const runnable = chosen.filter((m) => !m.gone && !m.equivalent);

  const workers = Array.from({ length: Math.min(jobs, Math.max(1, runnable.length)) }, (_, i) => new Worker(i + 1));
  for (const w of workers) w.jobs = Math.max(1, Math.floor(TOTAL_BUILD_JOBS / workers.length));
  let stopping = false;
  const stop = (signal) => {
    if (stopping) return;
    stopping = true;
    for (const child of children) { try { process.kill(child.pid, 'SIGTERM'); } catch { /* gone */ } }
    for (const w of workers) w.revert();
    console.error(`bench/mutants: stopped by ${signal}; every mutated file is restored`);
    process.exit(130);
  };
  process.on('SIGINT', () => stop('SIGINT'));
  process.on('SIGTERM', () => stop('SIGTERM'));
  process.on('exit', () => { for (const w of workers) w.revert(); });

  const started = Date.now();
  console.error(`bench/mutants: ${runnable.length} mutants, ${workers.length} workers in ${WORK} (logs: w*.log)`);
  for (const w of workers) await w.refresh();

  // First each layer the chosen mutants use, unmutated: a layer that fails already would make
  // every mutant look caught.
  const baselines = [...new Set(runnable.map((m) => m.test))];
  const queue = [...baselines.map((test) => ({ baseline: test })), ...runnable.map((mutant) => ({ mutant }))];
  let baselineFailed = false;
  let baselinesLeft = baselines.length;
  const baselineDone = [];
  let releaseMutants;
  const mutantsMayStart = baselines.length ? new Promise((resolve) => { releaseMutants = resolve; }) : Promise.resolve();

  async function work(w) {
    for (;;) {
      const item = queue.shift();
      if (!item || stopping) return;
      if (item.baseline) {
        const t0 = Date.now();
        const built = await w.buildFor(item.baseline.split(' ')[0]);
        const result = built.code === 0 ? await w.runLayer(item.baseline) : { passed: false, failed: ['(build)'] };
        if (!result.passed) {
          baselineFailed = true;
          console.log(`baseline ${item.baseline}: FAILS without a mutant (${result.failed.join(', ') || 'see log'}); see ${w.log}`);
        } else {
          console.error(`baseline ${item.baseline}: passes (${seconds(t0)})`);
        }
        baselineDone.push(item.baseline);
        if (--baselinesLeft === 0) releaseMutants();
        continue;
      }
      await mutantsMayStart;
      if (baselineFailed) return;
      const m = item.mutant;
      const t0 = Date.now();
      const notApplied = w.put(m);
      if (notApplied) {
        line(m, 'not-applied', `DOES NOT APPLY: ${notApplied}; not run (fix the list)`);
        continue;
      }
      try {
        const layer = m.test.split(' ')[0];
        const built = await w.buildFor(layer);
        if (stopping) return;
        if (built.code !== 0) {
          line(m, 'not-built', `DOES NOT BUILD: the mutated tree fails to compile; not run (fix the list; ${w.log})`);
          continue;
        }
        const result = await w.runLayer(m.test);
        if (stopping) return;
        if (result.passed) line(m, 'survived', `SURVIVED ${m.test} (${seconds(t0)})`);
        else line(m, 'caught', `caught by ${layer} ${result.failed.slice(0, 3).join('; ') || '(the run failed; see log)'}${result.failed.length > 3 ? ` and ${result.failed.length - 3} more` : ''} (${seconds(t0)})`);
      } finally {
        w.revert();
      }
    }
  }
  await Promise.all(workers.map((w) => work(w)));
  if (baselineFailed) {
    console.log('bench/mutants: a layer fails without any mutant; nothing was scored');
    return 1;
  }

  const count = (status) => [...results.values()].filter((r) => r.status === status).length;
  const caught = count('caught');
  const ran = caught + count('survived');
  const notRun = count('not-applied') + count('not-built');
  console.log(`score: ${caught} of ${ran} run caught (${ran ? Math.round((100 * caught) / ran) : 0}%); ` +
    `${count('survived')} survived, ${notRun} not run (did not apply or build), ` +
    `${count('equivalent')} equivalent, ${count('gone')} gone with the code; ${seconds(started)}`);
  const byKind = Object.keys(KINDS).map((k) => {
    const of = [...results.values()].filter((r) => r.kind === k);
    const c = of.filter((r) => r.status === 'caught').length;
    const r = c + of.filter((x) => x.status === 'survived').length;
    return r ? `${k} ${c}/${r}` : null;
  }).filter(Boolean);
  if (byKind.length) console.log(`by kind (caught/run): ${byKind.join(', ')}`);
  return count('survived') === 0 && notRun === 0 ? 0 : 1;
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  main().then((code) => process.exit(code), (error) => {
    console.error(`bench/mutants: ${error.message}`);
    process.exit(2);
  });
}
