// The page protocol as the build wrote it (protocol.json, from src/core/page_scripts/protocol.hpp):
// the names a deployed dashboard already reads stay byte for byte, and the sample dashboard,
// which keeps its own copy, speaks the protocol of the built host page.

import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { after, before, test } from 'node:test';

import { HOST_ORIGIN, LIMIT, PROTOCOL, THEME_REFUSED, THEME_UPDATED, launchBrowser, openHost } from './harness.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

// [name, the value dashboards depend on]
const DASHBOARD_FACING = [
  ['kFrameId', 'mirvolt-frame'],
  ['kFrameFragment', '#macos-frame'],
  ['kRequestThemeType', 'request-theme'],
  ['kThemeChangeType', 'theme-change'],
];

test('the names a dashboard sees are the ones dashboards were written for', () => {
  for (const [name, value] of DASHBOARD_FACING) assert.equal(PROTOCOL[name], value, name);
});

test('the sample dashboard\'s theme script answers the built host page\'s request', LIMIT, async () => {
  // The script listens to the app-local origin only; the test's host page stands on another.
  const source = await readFile(new URL('../../samples/dashboard/mirvolt-theme.js', import.meta.url), 'utf8');
  // Inline, so its own "</script>" (in its usage comment) must not end the element.
  const script = source.replaceAll("'mirvolt://localhost'", `'${HOST_ORIGIN}'`).replaceAll('</script>', '<\\/script>');
  assert.notEqual(script, source, 'the script names the app-local origin as it did');
  const dashboardPage = `<!DOCTYPE html><html><head><script>${script}</script>
<script>MirvoltTheme.connect({ theme: () => 'dark' });</script></head><body>dashboard</body></html>`;

  const host = await openHost(browser, { colorScheme: 'light', dashboardPage });
  try {
    await host.waitForLogs(`${THEME_UPDATED} dark`, 1);
    assert.deepEqual(await host.attributes(), { theme: 'dark', website: 'true' });
    const logs = await host.logsFrom();
    assert.deepEqual(logs.filter((values) => values[0] === THEME_UPDATED), [[THEME_UPDATED, 'dark']]);
    assert.ok(logs.every((values) => [THEME_UPDATED, THEME_REFUSED, PROTOCOL.kFrameLoadedLine].includes(values[0])));
    assert.deepEqual(host.pageErrors, []);
  } finally {
    await host.close();
  }
});
