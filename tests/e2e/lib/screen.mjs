// What the screen shows: grey levels of a rectangle, where the web view is, and reading a
// value until it settles.
import { delay } from './process.mjs';

/**
 * Reads `read()` until `ok(value)` holds or `timeout` ms have passed, and returns the last value:
 * what the screen shows settles a few frames after the page has changed, later on a loaded
 * machine.
 */
export async function settled(read, ok, { timeout = 15000, interval = 200 } = {}) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await read();
    if (ok(value) || Date.now() > end) return value;
    await delay(interval);
  }
}

/** The lowest and highest grey level (0..255) in a rectangle of the screen. */
export async function greyRange(s, { x, y, width, height }) {
  const r = await s.run('import', ['-window', 'root', '-crop', `${width}x${height}+${x}+${y}`, '-colorspace', 'Gray',
    '-depth', '8', '-format', '%[fx:round(255*minima)] %[fx:round(255*maxima)]', 'info:-']);
  const [min, max] = r.stdout.trim().split(/\s+/).map(Number);
  return { min, max };
}

/** The web view's rectangle on the screen: the bottom of the window, below the menu bar. */
export async function webViewRect(m, viewSize) {
  const g = await m.geometry();
  return { x: g.x, y: g.y + g.height - viewSize.height, width: viewSize.width, height: viewSize.height };
}
