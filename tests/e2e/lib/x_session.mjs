// The X session a test runs in: Xvfb on a free display, a private D-Bus session bus,
// xsettingsd for the GTK theme (switched at run time as a desktop does it) and openbox; HOME and
// XDG_* point into a folder of the session's own, so every session has its own website data store.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { artifactsDir } from './paths.mjs';
import { LineProcess, cleanEnv, makeTempDir, removeTempDir, requireRoot, run, runOk, withTimeout } from './process.mjs';

export const SCREEN = { width: 1920, height: 1080 };

// One GStreamer plug-in registry for every session of this run: each fresh home would
// otherwise have the engine scan every plug-in at its first media use, which on a machine with
// few cores takes longer than a test waits.
const GST_REGISTRY = path.join(os.tmpdir(), `mirvolt-e2e-gst-registry-${process.getuid?.() ?? 0}.bin`);

function displayIsFree(n) {
  return !fs.existsSync(`/tmp/.X11-unix/X${n}`) && !fs.existsSync(`/tmp/.X${n}-lock`);
}

/** Starts Xvfb on a free display; another starter may take a number first, then try the next. */
async function startXvfb(env) {
  let n = 100 + (process.pid % 700);
  for (let attempt = 0; attempt < 20; attempt++, n++) {
    while (!displayIsFree(n)) n++;
    // -displayfd: Xvfb writes the display number once it accepts connections.
    const x = new LineProcess(`Xvfb :${n}`, 'Xvfb', [`:${n}`, '-screen', '0', `${SCREEN.width}x${SCREEN.height}x24`,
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
    const bus = new LineProcess('dbus-daemon', 'dbus-daemon', ['--session', '--nofork', '--print-address=1',
      `--address=unix:path=${path.join(runtime, 'bus')}`], { env });
    procs.push(bus);
    env.DBUS_SESSION_BUS_ADDRESS = await bus.when(() => bus.lines.find((l) => l.startsWith('unix:')), { timeout: 10000, what: 'bus address' });

    const conf = path.join(dir, 'xsettingsd.conf');
    fs.writeFileSync(conf, xsettingsConfig(theme));
    const xs = new LineProcess('xsettingsd', 'xsettingsd', ['-c', conf], { env });
    procs.push(xs);
    await xs.when(() => xs.err.includes('Took ownership of selection'), { timeout: 10000, what: 'xsettingsd' });

    // openbox sets _NET_SUPPORTING_WM_CHECK once it manages the screen; xprop -spy reports it.
    // (stdbuf: xprop's output is a pipe here, and a buffered change would never arrive.)
    // (No atom named: xprop gives up on an atom nobody has interned yet.)
    const spy = new LineProcess('xprop', 'stdbuf', ['-oL', 'xprop', '-root', '-spy'], { env });
    // The stock configuration, but windows without a position of their own go to the top left
    // corner: openbox would otherwise centre them and hide a window that fails to centre itself.
    const rc = path.join(dir, 'openbox-rc.xml');
    const stock = fs.readFileSync('/etc/xdg/openbox/rc.xml', 'utf8');
    const placed = stock.replace(/(<placement>[\s\S]*?<center>)yes(<\/center>)/, '$1no$2');
    if (placed === stock) throw new Error('cannot turn off centred placement in /etc/xdg/openbox/rc.xml');
    fs.writeFileSync(rc, placed);
    const wm = new LineProcess('openbox', 'openbox', ['--sm-disable', '--config-file', rc], { env });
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
