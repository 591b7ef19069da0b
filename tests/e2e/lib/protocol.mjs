// The page protocol's names as the build wrote them beside the host page (dist/protocol.json,
// from src/core/page_scripts/protocol.hpp): { kFrameId: 'mirvolt-frame', ... }.
//   MIRVOLT_DIST  the build's dist folder (default build/ci/dist in the repository)
import fs from 'node:fs';
import path from 'node:path';

import { REPO } from './paths.mjs';

const DIST = path.resolve(REPO, process.env.MIRVOLT_DIST || 'build/ci/dist');
const FILE = path.join(DIST, 'protocol.json');
if (!fs.existsSync(FILE)) throw new Error(`no ${FILE}: build first, or set MIRVOLT_DIST to the build's dist folder`);

export const PROTOCOL = Object.freeze(JSON.parse(fs.readFileSync(FILE, 'utf8')));
