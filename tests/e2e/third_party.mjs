// A second https site beside the sample dashboard, for tests that need another third party:
// tests/e2e/third_party_server.mjs started in the dashboard's network namespace, with the
// dashboard's test certificate. Stopped by its process group id.
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { LineProcess } from './lib/process.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));

/**
 * Starts the second site on 127.0.0.1:port, named `host` in its origin (127.0.0.1 or localhost:
 * the dashboard's certificate covers both); resolves once it listens.
 */
export async function startThirdParty(d, port = 48444, host = '127.0.0.1') {
  const certs = path.dirname(d.caCert);
  const args = [path.join(here, 'third_party_server.mjs'), '--port', String(port),
    '--cert', path.join(certs, 'server.crt'), '--key', path.join(certs, 'server.key')];
  const [cmd, cmdArgs] = d.isolated
    ? ['nsenter', [`--net=/proc/${d.pid}/ns/net`, '--', process.execPath, ...args]]
    : [process.execPath, args];
  const proc = new LineProcess('the third-party server', cmd, cmdArgs);
  // One JSON event a line: {"event":"ready"} first, then one for each request.
  const events = () => proc.lines.map((line) => JSON.parse(line));
  try {
    await proc.when(() => events().some((ev) => ev.event === 'ready'), { timeout: 10000, what: 'the third-party server to listen' });
  } catch (e) {
    await proc.stop();
    throw e;
  }
  return {
    origin: `https://${host}:${port}`,
    requests: () => events().filter((ev) => ev.event !== 'ready'),
    stop: () => proc.stop(),
  };
}
