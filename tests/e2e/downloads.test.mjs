// Downloads the user's click asks for: in the build with MIRVOLT_DOWNLOADS (the test build's
// mirvolt-windows-downloads) the system's save dialog asks where, in the Downloads folder with a
// cleaned name, the file is written there only, the notice follows it to "Saved NAME" with "Show
// in Folder", an existing file is replaced only after the dialog has asked, and a script's
// downloads without a click write nothing and open no dialog. In the build without it, each way
// gets the notice that names what was not saved. The dialog is the real one, driven with keys.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';

import { BIN, cleanup, launchMirvolt, withMirvolt, TEST_CONCURRENCY, WINDOWS_BIN } from './harness.mjs';
import { FRAME_LOAD, TRACE } from './lib/expected.mjs';
import { run } from './lib/process.mjs';
import { settled } from './lib/screen.mjs';
import { clickButton, clickElement, installStandIn, noticesShown, waitForNoNotice, waitForNotice } from './lib/window_notice.mjs';

const DIALOG = 'Save Download';
const CSV = 'when,value\n1,2\n';

/** The session's Downloads folder, named to the desktop as the user's (XDG user dirs). */
function downloadsFolder(s) {
  const folder = path.join(s.env.HOME, 'Downloads');
  fs.mkdirSync(folder, { recursive: true });
  fs.mkdirSync(s.env.XDG_CONFIG_HOME, { recursive: true });
  fs.writeFileSync(path.join(s.env.XDG_CONFIG_HOME, 'user-dirs.dirs'), `XDG_DOWNLOAD_DIR="${folder}"\n`);
  return folder;
}

/** A stand-in file manager for the session's folders: writes each address it is given to a file. */
const installFolderOpener = (s) => installStandIn(s, 'folders', ['inode/directory']);

/** The program's visible windows named `name`, by X id. */
async function windowsNamed(s, m, name) {
  const r = await run('xdotool', ['search', '--all', '--onlyvisible', '--pid', String(m.pid), '--name', '.'], { env: s.env });
  const ids = [];
  for (const id of r.stdout.split('\n').filter(Boolean)) {
    const t = await run('xprop', ['-id', id, '_NET_WM_NAME'], { env: s.env });
    const got = t.stdout.match(/= "(.*)"$/m);
    if (got && got[1] === name) ids.push(id);
  }
  return ids;
}

// Every visible window of the program, titled or not (the dialog's question has no title).
const visibleCount = async (s, m) =>
  (await run('xdotool', ['search', '--all', '--onlyvisible', '--pid', String(m.pid), '--class', '.'], { env: s.env })).stdout
    .split('\n').filter(Boolean).length;

/**
 * The dashboard frame loaded again (F5), for the next click: a link the frame itself navigates
 * to a download stops the page's own loads, the test fixture's command stream among them.
 */
async function freshFrame(m, d) {
  // The last notice gone first: its strip moves the page when it goes.
  await waitForNoNotice(m);
  const seen = new Set(d.reports().filter(FRAME_LOAD).map((r) => r.page));
  await m.key('F5');
  const load = await d.waitFor((r) => FRAME_LOAD(r) && !seen.has(r.page), { timeout: 30000 });
  // Its command stream open, so the next command reaches it.
  await d.waitFor((r) => r.kind === 'control-open' && r.page === load.page, { timeout: 30000 });
  return load;
}

async function waitForDialog(s, m) {
  const ids = await settled(() => windowsNamed(s, m, DIALOG), (v) => v.length === 1, { timeout: 30000 });
  assert.equal(ids.length, 1, 'the save dialog is up');
  return ids[0];
}

/** Keys typed into the window `id`, as the user would. */
async function typeInto(s, id, ...keys) {
  await s.xdotool('windowactivate', '--sync', id);
  await s.xdotool('key', '--clearmodifiers', ...keys);
}

const listing = (folder) => fs.readdirSync(folder).sort();

// Each way a download comes, from the user's click in the dashboard frame, and the name the
// file then has.
const WAYS = [
  { name: 'a link with a download attribute', click: { attributes: { href: '/dashboard.css', download: 'styles.css' } }, file: 'styles.css' },
  { name: 'Content-Disposition: attachment', click: { attributes: { href: '/files/report.csv' } }, file: 'report.csv', content: CSV },
  {
    name: 'a blob: URL',
    click: {
      tag: 'button',
      script: `const a = document.createElement('a');
        a.href = URL.createObjectURL(new Blob(['{"flow":1}'], { type: 'application/json' }));
        a.download = 'flows.json'; document.body.append(a); a.click();`,
    },
    file: 'flows.json',
    content: '{"flow":1}',
  },
];

describe('downloads', { concurrency: TEST_CONCURRENCY }, () => {
  test('with the option on, each way asks where in the Downloads folder, saves there and says so', async (t) => {
    await withMirvolt(t, { launch: false }, async ({ s, d }) => {
      const folder = downloadsFolder(s);
      const opened = installFolderOpener(s);
      const m = await launchMirvolt(s, d, { bin: WINDOWS_BIN, env: TRACE });
      cleanup(t, m);
      for (const way of WAYS) {
        const from = noticesShown(m).length;
        await clickElement(s, m, d, way.click);
        const dialog = await waitForDialog(s, m);
        assert.ok(!fs.existsSync(path.join(folder, way.file)), `${way.name}: nothing written before the dialog is answered`);
        await typeInto(s, dialog, 'Return');
        const saved = await waitForNotice(m, (text) => text === `Saved ${way.file}`, { from });
        assert.ok(saved.button, `${way.name}: Show in Folder`);
        if (way.content) assert.equal(fs.readFileSync(path.join(folder, way.file), 'utf8'), way.content, way.name);
        else assert.ok(fs.statSync(path.join(folder, way.file)).size > 0, way.name);
        await freshFrame(m, d);
      }
      // A larger file, held halfway by the server: the notice follows it, then says it is saved.
      const from = noticesShown(m).length;
      await clickElement(s, m, d, { attributes: { href: '/files/big.csv?held' } });
      await typeInto(s, await waitForDialog(s, m), 'Return');
      const halfway = await waitForNotice(m, (text) => text.startsWith('Saving big.csv\u2026 '), { from });
      assert.match(halfway.text, /^Saving big\.csv\u2026 (\d|[1-9]\d)%$/, 'under way, not done');
      assert.equal(await d.release(), 1);
      const last = await waitForNotice(m, (text) => text === 'Saved big.csv', { from });
      // Show in Folder: the folder goes to the desktop's file manager, on the click only.
      assert.ok(!fs.existsSync(opened), 'nothing shown before the click');
      await clickButton(s, m, last);
      const got = await settled(() => (fs.existsSync(opened) ? fs.readFileSync(opened, 'utf8') : ''), (v) => v.includes('\n'), { timeout: 30000 });
      assert.equal(got.replace(/^file:\/\//, ''), `${folder}\n`);
      assert.equal(fs.statSync(path.join(folder, 'big.csv')).size, 400000);
      assert.deepEqual(listing(folder), [...WAYS.map((w) => w.file), 'big.csv'].sort(), 'only the chosen files');
    });
  });

  test('a download cut off halfway says it could not save the file, and never that it saved it', async (t) => {
    await withMirvolt(t, { launch: false }, async ({ s, d }) => {
      downloadsFolder(s);
      const m = await launchMirvolt(s, d, { bin: WINDOWS_BIN, env: TRACE });
      cleanup(t, m);
      const from = noticesShown(m).length;
      await clickElement(s, m, d, { attributes: { href: '/files/cut.csv?held' } });
      await typeInto(s, await waitForDialog(s, m), 'Return');
      await waitForNotice(m, (text) => text.startsWith('Saving cut.csv\u2026 '), { from });
      // The server goes with the second half unsent: the engine ends the download as failed.
      await d.stop();
      await waitForNotice(m, (text) => text === 'Mirvolt could not save cut.csv', { from });
      // Every notice written by the time the program has exited.
      await m.closeByWindowManager();
      assert.deepEqual(await m.waitForExit({ timeout: 20000 }), { code: 0, signal: null });
      const ended = noticesShown(m).slice(from).map((n) => n.text).filter((text) => !text.startsWith('Saving cut.csv\u2026 '));
      assert.deepEqual(ended, ['Mirvolt could not save cut.csv']);
    });
  });

  test('with the option off, each way gets the notice that names the file it did not save', async (t) => {
    await withMirvolt(t, { launch: false }, async ({ s, d }) => {
      const folder = downloadsFolder(s);
      const m = await launchMirvolt(s, d, { bin: BIN, env: TRACE });
      cleanup(t, m);
      for (const way of WAYS) {
        const from = noticesShown(m).length;
        await clickElement(s, m, d, way.click);
        const notice = await waitForNotice(m, (text) => text.startsWith('Mirvolt does not save downloads'), { from });
        assert.equal(notice.text, `Mirvolt does not save downloads: ${way.file}`, way.name);
        await freshFrame(m, d);
      }
      assert.deepEqual(listing(folder), [], 'nothing written');
      assert.deepEqual(await windowsNamed(s, m, DIALOG), [], 'no dialog');
    });
  });

  test('names that try to leave the folder are saved inside it, under a name of one segment', async (t) => {
    await withMirvolt(t, { launch: false }, async ({ s, d }) => {
      const folder = downloadsFolder(s);
      const m = await launchMirvolt(s, d, { bin: WINDOWS_BIN, env: TRACE });
      cleanup(t, m);
      const names = ['../../escaped-header.csv', '/tmp/escaped-absolute.csv', '..\\..\\escaped-backslash.csv', '.hidden.csv'];
      for (const name of names) {
        await clickElement(s, m, d, { attributes: { href: `/files/x.csv?as=${encodeURIComponent(name)}` } });
        await typeInto(s, await waitForDialog(s, m), 'Return');
        await settled(() => windowsNamed(s, m, DIALOG), (v) => v.length === 0, { timeout: 30000 });
        await freshFrame(m, d);
      }
      await clickElement(s, m, d, { attributes: { href: '/dashboard.css', download: '../../../escaped-attribute.css' } });
      await typeInto(s, await waitForDialog(s, m), 'Return');
      const files = await settled(() => listing(folder), (v) => v.length === names.length + 1, { timeout: 30000 });
      t.diagnostic(`saved as ${JSON.stringify(files)}`);
      assert.equal(files.length, names.length + 1, 'each saved in the folder');
      for (const f of files) assert.match(f, /^[^./\\][^/\\]*$/, 'one segment, not hidden');
      for (const f of ['escaped-header.csv', 'escaped-attribute.css']) {
        for (const dir of [s.env.HOME, s.dir, path.dirname(s.dir), '/tmp']) assert.ok(!fs.existsSync(path.join(dir, f)), `nothing at ${dir}/${f}`);
      }
      assert.ok(!fs.existsSync('/tmp/escaped-absolute.csv'), 'nothing at the absolute path');
    });
  });

  test('an existing file is replaced only once the dialog has asked: declined, it stays as it was', async (t) => {
    await withMirvolt(t, { launch: false }, async ({ s, d }) => {
      const folder = downloadsFolder(s);
      fs.writeFileSync(path.join(folder, 'report.csv'), 'mine\n');
      const m = await launchMirvolt(s, d, { bin: WINDOWS_BIN, env: TRACE });
      cleanup(t, m);
      await clickElement(s, m, d, { attributes: { href: '/files/report.csv' } });
      const dialog = await waitForDialog(s, m);
      const before = await visibleCount(s, m);
      await typeInto(s, dialog, 'Return');
      // The dialog's question whether to replace the file, a window of its own.
      const asked = await settled(() => visibleCount(s, m), (n) => n > before, { timeout: 30000 });
      assert.ok(asked > before, 'the dialog asks before replacing');
      await s.xdotool('key', '--clearmodifiers', 'Escape');
      await settled(() => visibleCount(s, m), (n) => n === before, { timeout: 30000 });
      await typeInto(s, dialog, 'Escape');
      await settled(() => windowsNamed(s, m, DIALOG), (v) => v.length === 0, { timeout: 30000 });
      assert.equal(fs.readFileSync(path.join(folder, 'report.csv'), 'utf8'), 'mine\n', 'the file is as it was');
      assert.deepEqual(listing(folder), ['report.csv']);
      assert.equal(noticesShown(m).filter((n) => n.text.startsWith('Saved')).length, 0, 'nothing saved');
    });
  });

  test('with the option on, 300 scripted downloads open no dialog and write nothing; the next click asks', async (t) => {
    await withMirvolt(t, { launch: false }, async ({ s, d }) => {
      const folder = downloadsFolder(s);
      const m = await launchMirvolt(s, d, { bin: WINDOWS_BIN, env: TRACE });
      cleanup(t, m);
      await d.waitFor(FRAME_LOAD);
      // The flood runs once its command's answer has gone, and stops the page's own loads.
      await d.eval(`(() => {
        if (window.top === window) return new Promise(() => {});
        setTimeout(() => {
          for (let i = 0; i < 300; i++) {
            const a = document.createElement('a');
            if (i % 3 === 0) a.href = '/files/scripted-' + i + '.csv';
            else if (i % 3 === 1) { a.href = '/dashboard.css'; a.download = 'scripted-' + i + '.css'; }
            else { a.href = URL.createObjectURL(new Blob(['x'])); a.download = 'scripted-' + i + '.txt'; }
            document.body.append(a);
            a.click();
          }
        }, 0);
        return true;
      })()`);
      await settled(() => d.requests().filter((r) => r.path.startsWith('/files/scripted-')), (v) => v.length > 0, { timeout: 30000 });
      await freshFrame(m, d);
      assert.deepEqual(await windowsNamed(s, m, DIALOG), [], 'no dialog for the flood');
      // The click after the flood: its dialog is the first there is.
      await clickElement(s, m, d, { attributes: { href: '/files/after.csv' } });
      const dialog = await waitForDialog(s, m);
      await typeInto(s, dialog, 'Escape');
      await settled(() => windowsNamed(s, m, DIALOG), (v) => v.length === 0, { timeout: 30000 });
      assert.deepEqual(listing(folder), [], 'nothing written');
      assert.deepEqual(noticesShown(m).map((n) => n.text), [], 'no notice');
    });
  });
});
