// A second https site beside the sample dashboard, for tests that need another third party:
// tests/e2e/third_party_server.mjs started in the dashboard's network namespace, with the
// dashboard's test certificate (or, for a host name of its own, one its test CA signs for that
// name). Stopped by its process group id.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { LineProcess, makeTempDir, removeTempDir } from './lib/process.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));

// A certificate for `host` from the dashboard's test CA, in `dir`.
function certificateFor(d, host, dir) {
  const ca = path.dirname(d.caCert);
  const files = { cert: path.join(dir, 'server.crt'), key: path.join(dir, 'server.key') };
  const ext = path.join(dir, 'server.ext');
  fs.writeFileSync(ext, `subjectAltName=DNS:${host}\nbasicConstraints=critical,CA:FALSE\nextendedKeyUsage=serverAuth\n`);
  const openssl = (args) => execFileSync('openssl', args, { cwd: dir, stdio: ['ignore', 'ignore', 'pipe'] });
  openssl(['req', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes',
    '-keyout', files.key, '-out', path.join(dir, 'server.csr'), '-subj', `/CN=${host}`]);
  openssl(['x509', '-req', '-in', path.join(dir, 'server.csr'), '-CA', d.caCert, '-CAkey', path.join(ca, 'ca.key'),
    '-CAcreateserial', '-CAserial', path.join(dir, 'ca.srl'), '-out', files.cert, '-days', '7', '-extfile', ext]);
  return files;
}

/**
 * Starts the second site on 127.0.0.1:port, named `host` in its origin: 127.0.0.1 or localhost
 * (the dashboard's certificate covers both), or a name of its own, which the hosts file Mirvolt
 * reads then resolves to 127.0.0.1. Resolves once it listens.
 */
export async function startThirdParty(d, port = 48444, host = '127.0.0.1') {
  const ownName = host !== '127.0.0.1' && host !== 'localhost';
  const dir = ownName ? makeTempDir('mirvolt-e2e-third-party-') : null;
  const certs = ownName ? certificateFor(d, host, dir) : {
    cert: path.join(path.dirname(d.caCert), 'server.crt'),
    key: path.join(path.dirname(d.caCert), 'server.key'),
  };
  // Appended in place: the file is bind-mounted into a running Mirvolt's view as it is.
  if (ownName) fs.appendFileSync(d.hostsFile, `127.0.0.1 ${host}\n`);
  const args = [path.join(here, 'third_party_server.mjs'), '--port', String(port),
    '--cert', certs.cert, '--key', certs.key];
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
    if (dir) removeTempDir(dir);
    throw e;
  }
  return {
    origin: `https://${host}:${port}`,
    requests: () => events().filter((ev) => ev.event !== 'ready'),
    async stop() {
      await proc.stop();
      if (dir) removeTempDir(dir);
    },
  };
}
