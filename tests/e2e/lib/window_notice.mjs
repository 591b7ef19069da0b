// The window's own notice as a test meets it: found on screen from the program's trace of where
// it is, its button clicked there; the user's clicks in the dashboard frame that make a notice
// (a link, a button whose click runs a script); and a stand-in default browser that writes down
// each address it is given.
import fs from 'node:fs';
import path from 'node:path';

import { FRAME_LOAD } from './expected.mjs';
import { webViewRect } from './screen.mjs';
import { countOf, stderrLines } from './stderr_lines.mjs';

const NOTICE = /^mirvolt: notice on screen at (\d+),(\d+) (\d+)x(\d+), button at (none|(\d+),(\d+) (\d+)x(\d+)): (.*)$/;


/** The notices traced on screen so far: {box, button, text}, in window coordinates. */
export function noticesShown(m) {
  return stderrLines(m).map((l) => l.match(NOTICE)).filter(Boolean).map((g) => ({
    box: { x: +g[1], y: +g[2], width: +g[3], height: +g[4] },
    button: g[5] === 'none' ? null : { x: +g[6], y: +g[7], width: +g[8], height: +g[9] },
    text: g[10],
  }));
}

/** The first notice on screen (past or future), from the `from`th on, whose text passes `ok`. */
export function waitForNotice(m, ok, { timeout = 60000, from = 0 } = {}) {
  return m.proc.when(() => noticesShown(m).slice(from).find((n) => ok(n.text)), { timeout, what: `a notice ${ok}` });
}

/**
 * Waits until no notice is on screen: the notice takes a strip of its own above the page, so
 * while one comes or goes the page moves, and a click aimed at it must wait for it to settle.
 */
export function waitForNoNotice(m, { timeout = 60000 } = {}) {
  const gone = () => {
    const lines = stderrLines(m).filter((l) => NOTICE.test(l) || l === 'mirvolt: notice hidden');
    return lines.length === 0 || lines.at(-1) === 'mirvolt: notice hidden';
  };
  return m.proc.when(gone, { timeout, what: 'no notice on screen' });
}

export const BUTTON_IGNORED = 'mirvolt: notice button press ignored';
export const BUTTON_CLICKED = 'mirvolt: notice button clicked';

/**
 * Clicks the middle of the notice's button once. No --sync: xdotool's wait for the pointer to
 * move never ends when it is already there, as it is for a click made again; the server takes
 * the move and the click in order all the same.
 */
async function clickOnButton(s, g, notice) {
  const b = notice.button;
  await s.xdotool('mousemove', g.x + b.x + Math.floor(b.width / 2), g.y + b.y + Math.floor(b.height / 2), 'click', '1');
}

/**
 * Clicks the notice's button as a user does: a new button ignores presses for a moment after it
 * comes, so a click that the program says it ignored is made again, until one is taken.
 * `geometry`: the window's, when it is not the program's first window.
 */
export async function clickButton(s, m, notice, geometry) {
  const g = geometry ?? (await m.geometry());
  for (;;) {
    const [ignored, clicked] = [countOf(m, BUTTON_IGNORED), countOf(m, BUTTON_CLICKED)];
    await clickOnButton(s, g, notice);
    await m.proc.when(() => countOf(m, BUTTON_IGNORED) > ignored || countOf(m, BUTTON_CLICKED) > clicked,
      { timeout: 20000, what: 'the notice button to take or ignore the click' });
    if (countOf(m, BUTTON_CLICKED) > clicked) return;
  }
}

/**
 * A stand-in desktop application for the session, the default for `mimeTypes`: it writes each
 * address it is given, one a line, to a file whose path is returned.
 */
export function installStandIn(s, name, mimeTypes) {
  const out = path.join(s.dir, `${name}-opened.txt`);
  const script = path.join(s.dir, `${name}.sh`);
  fs.writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${out}'\n`, { mode: 0o755 });
  const apps = path.join(s.env.XDG_DATA_HOME, 'applications');
  fs.mkdirSync(apps, { recursive: true });
  fs.writeFileSync(path.join(apps, `test-${name}.desktop`),
    `[Desktop Entry]\nType=Application\nName=Test ${name}\nExec=${script} %u\nMimeType=${mimeTypes.map((t) => `${t};`).join('')}\n`);
  fs.mkdirSync(s.env.XDG_CONFIG_HOME, { recursive: true });
  fs.writeFileSync(path.join(s.env.XDG_CONFIG_HOME, 'mimeapps.list'),
    `[Default Applications]\n${mimeTypes.map((t) => `${t}=test-${name}.desktop\n`).join('')}`);
  return out;
}

/** A fake default browser for the session: writes each address it is given to a file. */
export const installBrowser = (s) => installStandIn(s, 'browser', ['x-scheme-handler/http', 'x-scheme-handler/https']);

/**
 * Puts a large element into the dashboard page in the main window's frame and clicks it as the
 * user would: `tag` with `attributes`, or with `script` run by its click. Other pages of the
 * dashboard (in windows it opened) are left alone. Resolves with the framed page's id.
 */
export async function clickElement(s, m, d, { tag = 'a', attributes = {}, script = null, text = 'link' }) {
  const page = (await d.waitFor(FRAME_LOAD)).page;
  const rect = await d.eval(`(() => {
    if (window.top === window) return new Promise(() => {});
    const a = document.createElement(${JSON.stringify(tag)});
    a.textContent = ${JSON.stringify(text)};
    a.style.cssText = 'position:fixed;left:100px;top:300px;width:300px;height:100px;display:block;background:#c00;z-index:99';
    for (const [k, v] of Object.entries(${JSON.stringify(attributes)})) a.setAttribute(k, v);
    const script = ${JSON.stringify(script)};
    if (script) a.addEventListener('click', (event) => { event.preventDefault(); (0, eval)(script); });
    document.querySelectorAll('[data-probe]').forEach((old) => old.remove());
    a.dataset.probe = '1';
    document.body.append(a);
    const r = a.getBoundingClientRect();
    return [r.left, r.top, r.width, r.height];
  })()`);
  const view = await webViewRect(m, await m.webViewSize());
  // The frame starts one pixel in, inside the host page's border.
  const x = view.x + 1 + Math.floor(rect[0] + rect[2] / 2);
  const y = view.y + 1 + Math.floor(rect[1] + rect[3] / 2);
  await s.xdotool('windowactivate', '--sync', await m.waitForWindow());
  await s.xdotool('mousemove', '--sync', x, y, 'click', '1');
  return page;
}

/** Puts a large link into the dashboard page and clicks it as the user would. */
export const clickLink = (s, m, d, attributes) => clickElement(s, m, d, { attributes });
