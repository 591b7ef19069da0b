// A second https site beside the sample dashboard, for tests that need another third party:
// tests/e2e/third_party_server.mjs started in the dashboard's network namespace, with the
// dashboard's test certificate. Stopped by its process group id.
import { spawn } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));

/** Starts the second site on 127.0.0.1:port; resolves once it listens. */
export async function startThirdParty(d, port = 48444) {
  const certs = path.dirname(d.caCert);
  const args = [path.join(here, 'third_party_server.mjs'), '--port', String(port),
    '--cert', path.join(certs, 'server.crt'), '--key', path.join(certs, 'server.key')];
  const [cmd, cmdArgs] = d.isolated
    ? ['nsenter', [`--net=/proc/${d.pid}/ns/net`, '--', process.execPath, ...args]]
    : [process.execPath, args];
  const child = spawn(cmd, cmdArgs, { stdio: ['ignore', 'pipe', 'inherit'], detached: true });
  const requests = [];
  let buffered = '';
  const ready = new Promise((resolve, reject) => {
    child.on('exit', (code) => reject(new Error(`third-party server exited with ${code}`)));
    child.stdout.setEncoding('utf8');
    child.stdout.on('data', (chunk) => {
      buffered += chunk;
      const lines = buffered.split('\n');
      buffered = lines.pop();
      for (const line of lines) {
        const ev = JSON.parse(line);
        if (ev.event === 'ready') resolve();
        else requests.push(ev);
      }
    });
  });
  await ready;
  return {
    origin: `https://127.0.0.1:${port}`,
    requests: () => [...requests],
    stop() {
      try {
        process.kill(-child.pid, 'SIGTERM');
      } catch {
        // already gone
      }
    },
  };
}
