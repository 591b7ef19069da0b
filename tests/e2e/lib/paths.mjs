// Where the end-to-end tests find the tree and keep what a failing test leaves behind.
//   MIRVOLT_E2E_ARTIFACTS  folder for screenshots and logs (default: a temp dir)
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const REPO = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');

let artifacts = null;
/** Folder for screenshots and logs. */
export function artifactsDir() {
  if (!artifacts) {
    artifacts = process.env.MIRVOLT_E2E_ARTIFACTS
      ? path.resolve(process.env.MIRVOLT_E2E_ARTIFACTS)
      : fs.mkdtempSync(path.join(os.tmpdir(), 'mirvolt-e2e-artifacts-'));
    fs.mkdirSync(artifacts, { recursive: true });
  }
  return artifacts;
}
