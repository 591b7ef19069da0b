// mirvolt-check against the sample dashboard, one behaviour a row: each check catches the fault
// it is for (exit status, verdicts, the advice line) and a dashboard that does everything right
// passes them all. Every run also proves that the report is all of standard output (none of
// the host page's console lines), that nothing is written to Mirvolt's own data folders, and
// that the throw-away data folder is gone afterwards.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { describe, test } from 'node:test';

import { BIN, cleanup, launchMirvolt, withMirvolt, TEST_CONCURRENCY } from './harness.mjs';

const CHECK = process.env.MIRVOLT_CHECK_BIN || path.join(path.dirname(BIN), 'mirvolt-check');
const SYSTEM_BUNDLE = '/etc/ssl/certs/ca-certificates.crt';
const CHECKS = ['reachable', 'certificate', 'framing', 'script-errors', 'cookies', 'storage', 'theme-protocol',
  'colour-scheme', 'media-capture', 'new-windows', 'downloads'];
const AFTER_DOCUMENT = CHECKS.slice(3);
const skipped = (names) => Object.fromEntries(names.map((n) => [n, 'skip']));

const ADVICE = {
  framing: `send the header "Content-Security-Policy: frame-ancestors 'self' mirvolt://localhost" and no X-Frame-Options`,
  session: 'add Max-Age=<seconds> (or Expires=<date>) to each cookie that must outlive a run',
  storage: 'keep the sign-in and what else must survive a restart in localStorage, a cookie with Max-Age or on the server',
  theme: 'answer {"type":"request-theme"} from the origin mirvolt://localhost with {"type":"theme-change","theme":"dark"} or "light", posted to the host page\'s window (mirvolt-theme.js does it; see docs/dashboards.md)',
  colours: 'follow the system\'s choice with @media (prefers-color-scheme: dark) in the styles (and report the theme through the theme protocol)',
  windows: "build Mirvolt with -DMIRVOLT_DASHBOARD_WINDOWS=ON, so that these open in windows of its own (window.open for the dashboard's origin too)",
  downloads: 'build Mirvolt with -DMIRVOLT_DOWNLOADS=ON, so that the save dialog saves them (Content-Disposition: attachment answers and blob: links too)',
  certificate: 'serve a certificate for dashboard.test with its full chain from an authority the system trusts; Mirvolt never accepts an untrusted certificate',
};

/** The text report, line by line: every line belongs to a check. */
function parseText(stdout) {
  const checks = {};
  let current = null;
  for (const line of stdout.split('\n').filter(Boolean)) {
    const head = line.match(/^(ok|warn|fail|skip) +([a-z-]+) +(.*)$/);
    if (head) {
      current = { verdict: head[1], finding: head[3], details: [], advice: undefined };
      checks[head[2]] = current;
      continue;
    }
    const more = line.match(/^ +(?:- (.*)|advice: (.*))$/);
    assert.ok(current && more, `a line that is not the report's: ${JSON.stringify(line)}`);
    if (more[1] !== undefined) current.details.push(more[1]);
    else current.advice = more[2];
  }
  return checks;
}

function parseJson(stdout, origin, status) {
  const lines = stdout.split('\n').filter(Boolean);
  assert.equal(lines.length, 1, 'one JSON object on one line');
  const report = JSON.parse(lines[0]);
  assert.equal(report.origin, origin);
  assert.equal(report.status, status);
  return Object.fromEntries(report.checks.map((c) => [c.check, c]));
}

// expect: verdicts that are not ok; finding, details and advice: per check, what must be there.
const CASES = [
  { name: 'a dashboard that does everything right', configure: { theme: 'system' }, status: 0 },
  { name: 'a dashboard that does everything right, on an Xvfb of its own', configure: { theme: 'system' },
    env: { DISPLAY: '' }, status: 0, stderr: /^mirvolt-check: no display: started Xvfb on :\d+$/m },
  { name: 'X-Frame-Options: SAMEORIGIN', configure: { frameOptions: 'SAMEORIGIN' }, status: 1, json: true,
    expect: { framing: 'fail', ...skipped(AFTER_DOCUMENT) },
    finding: { framing: 'Mirvolt cannot show dashboard.test: the site does not allow itself to be shown inside another page (X-Frame-Options: sameorigin).' },
    advice: { framing: ADVICE.framing } },
  { name: 'frame-ancestors without the host page', configure: { frameAncestors: "'self' https://admin.example" }, status: 1,
    expect: { framing: 'fail', ...skipped(AFTER_DOCUMENT) },
    advice: { framing: `send the header "Content-Security-Policy: frame-ancestors 'self' https://admin.example mirvolt://localhost"` } },
  { name: 'frame-ancestors that admits the host page', configure: { theme: 'system', frameAncestors: "'self' mirvolt://localhost" }, status: 0 },
  { name: 'a session cookie', configure: { theme: 'system', cookie: 'session' }, status: 0, json: true,
    expect: { cookies: 'warn' },
    details: { cookies: ['sample_session: a session cookie, gone when Mirvolt restarts, Secure'] },
    advice: { cookies: ADVICE.session } },
  { name: 'a cookie without Secure', configure: { theme: 'system', cookie: 'insecure' }, status: 0,
    expect: { cookies: 'warn' },
    details: { cookies: ['sample_prefs: kept across a restart, not Secure'] },
    advice: { cookies: 'add Secure to every cookie' } },
  { name: 'a lasting Secure cookie', configure: { theme: 'system', cookie: 'lasting' }, status: 0,
    finding: { cookies: 'sets 1 cookie, each kept across a restart and Secure' },
    details: { cookies: ['sample_session: kept across a restart, Secure'] } },
  { name: 'localStorage writes', configure: { theme: 'system', storage: true }, status: 0,
    finding: { storage: 'writes localStorage (kept across a restart)' } },
  { name: 'a sign-in kept in IndexedDB', configure: { theme: 'system', storage: 'indexeddb' }, status: 0,
    expect: { storage: 'warn' },
    finding: { storage: 'writes IndexedDB, which the frame keeps within a run only: a sign-in kept there is gone when Mirvolt restarts' },
    advice: { storage: ADVICE.storage } },
  { name: 'new-window links to its own pages and a download link', configure: { theme: 'system', links: true }, status: 0, json: true,
    expect: { 'new-windows': 'warn', downloads: 'warn' },
    details: { 'new-windows': ['https://dashboard.test:48443/?notebook=1', 'https://dashboard.test:48443/?terminal=new'],
      downloads: ['https://dashboard.test:48443/files/flows.json'] },
    advice: { 'new-windows': ADVICE.windows, downloads: ADVICE.downloads } },
  { name: 'no answer to the theme request', configure: { theme: 'system', answer: 'none' }, status: 0,
    expect: { 'theme-protocol': 'warn' }, advice: { 'theme-protocol': ADVICE.theme } },
  { name: 'colours that ignore the system appearance', configure: { theme: 'dark' }, status: 0,
    expect: { 'colour-scheme': 'warn' }, advice: { 'colour-scheme': ADVICE.colours } },
  { name: 'an untrusted certificate', launch: { caBundle: SYSTEM_BUNDLE }, status: 1,
    expect: { certificate: 'fail', framing: 'skip', ...skipped(AFTER_DOCUMENT) },
    finding: { certificate: "Mirvolt cannot reach dashboard.test: the site's certificate is not trusted (issuer unknown)." },
    advice: { certificate: ADVICE.certificate } },
  { name: 'a script error', configure: { theme: 'system', scriptError: true }, status: 1,
    expect: { 'script-errors': 'fail' },
    details: { 'script-errors': [/^TypeError: sample dashboard: cannot read the layout \(https:\/\/dashboard\.test:48443\/dashboard\.js:\d+:\d+\)$/] } },
  { name: 'a page that replaces the frame\'s fragment', configure: { theme: 'system', fragment: 'replace' }, status: 0,
    expect: { 'script-errors': 'warn' },
    finding: { 'script-errors': 'no uncaught script error, but the page replaced the frame\'s fragment #macos-frame with "#/home"' } },
  { name: 'a page that fails on the frame\'s fragment', configure: { theme: 'system', fragment: 'session' }, status: 1,
    expect: { 'script-errors': 'fail' },
    details: { 'script-errors': [/^Error: sample dashboard: no session macos-frame \(https:\/\/dashboard\.test:48443\/dashboard\.js:\d+:\d+\)$/] },
    advice: { 'script-errors': 'fix the errors listed; inside Mirvolt the document runs in a cross-site frame of mirvolt://localhost, with its sandbox, and with the user\'s locale as navigator.language; one names the frame\'s fragment: treat the fragment #macos-frame, with which the frame always starts, as no fragment of your own (see docs/dashboards.md)' } },
  { name: 'nothing listening', dashboard: { port: 48999 }, origin: 'https://dashboard.test:48443', status: 1,
    expect: { reachable: 'fail', certificate: 'skip', framing: 'skip', ...skipped(AFTER_DOCUMENT) },
    finding: { reachable: 'Mirvolt cannot reach dashboard.test: nothing answers on port 48443.' },
    advice: { reachable: 'make https://dashboard.test:48443/ answer over https from the users\' machines' } },
];

function mirvoltFolders(s) {
  return [s.env.XDG_DATA_HOME, s.env.XDG_CACHE_HOME].map((dir) => path.join(dir, 'co.mirvolt.app'));
}

describe('mirvolt-check', { concurrency: TEST_CONCURRENCY }, () => {
  for (const c of CASES) {
    test(c.name, async (t) => {
      await withMirvolt(t, { dashboard: c.dashboard ?? {}, launch: false }, async ({ s, d }) => {
        if (c.configure) await d.configure(c.configure);
        const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'mirvolt-e2e-check-tmp-'));
        t.after(() => fs.rmSync(tmp, { recursive: true, force: true }));
        const origin = c.origin ?? d.origin;
        const m = await launchMirvolt(s, { ...d, ...(c.launch ?? {}) }, {
          bin: CHECK,
          args: [...(c.json ? ['--json'] : []), origin],
          env: { TMPDIR: tmp, ...(c.env ?? {}) },
        });
        cleanup(t, m);
        const exit = await m.waitForExit({ timeout: 120000 });
        const stdout = m.stdoutLines().join('\n');
        assert.deepEqual(exit, { code: c.status, signal: null }, `${stdout}\n${m.stderr()}`);
        if (c.stderr) assert.match(m.stderr(), c.stderr);

        const report = c.json ? parseJson(stdout, origin, c.status) : parseText(stdout);
        assert.deepEqual(Object.keys(report), CHECKS, 'one line per check, in order');
        const verdicts = Object.fromEntries(CHECKS.map((n) => [n, report[n].verdict]));
        assert.deepEqual(verdicts, { ...Object.fromEntries(CHECKS.map((n) => [n, 'ok'])), ...(c.expect ?? {}) }, stdout);
        for (const [name, r] of Object.entries(report)) {
          const needsAdvice = r.verdict === 'warn' || r.verdict === 'fail';
          assert.equal(typeof r.advice === 'string' && r.advice.length > 0, needsAdvice, `${name}: advice for a warning or failure only`);
        }
        for (const [name, text] of Object.entries(c.finding ?? {})) assert.equal(report[name].finding, text, name);
        for (const [name, text] of Object.entries(c.advice ?? {})) assert.equal(report[name].advice, text, name);
        for (const [name, lines] of Object.entries(c.details ?? {})) {
          assert.equal(report[name].details.length, lines.length, `${name}: ${report[name].details.join('; ')}`);
          lines.forEach((want, i) => (want instanceof RegExp ? assert.match : assert.equal)(report[name].details[i], want));
        }

        for (const folder of mirvoltFolders(s)) assert.ok(!fs.existsSync(folder), `nothing written to ${folder}`);
        assert.deepEqual(fs.readdirSync(tmp), [], 'the throw-away data folder is gone');
      });
    });
  }
});

describe('mirvolt-check command line', () => {
  const run = (args) => spawnSync(CHECK, args, { encoding: 'utf8', env: { PATH: process.env.PATH }, timeout: 30000 });
  const USAGE = [
    { args: ['--help'], status: 0 },
    { args: ['https://dashboard.example.com/'], status: 2,
      stderr: 'mirvolt-check: the origin must be a serialised https origin such as https://dashboard.example.com or https://dashboard.example.com:8443 (no path, no trailing slash): not of the form https://host[:port]; got "https://dashboard.example.com/"\n' },
    { args: ['--verbose', 'https://dashboard.example.com'], status: 2,
      stderr: 'mirvolt-check: unknown option "--verbose" (usage: mirvolt-check [--json] [--timeout SECONDS] ORIGIN; see --help)\n' },
  ];
  for (const c of USAGE) {
    test(c.args.join(' '), () => {
      const r = run(c.args);
      assert.equal(r.status, c.status, r.stderr);
      if (c.stderr !== undefined) {
        assert.equal(r.stderr, c.stderr);
        assert.equal(r.stdout, '');
      }
    });
  }

  test('--help explains each check in one line', () => {
    const r = run(['--help']);
    for (const name of CHECKS) assert.equal(r.stdout.split('\n').filter((l) => l.startsWith(`  ${name} `)).length, 1, name);
    assert.match(r.stdout, /throw-away folder/);
  });
});
