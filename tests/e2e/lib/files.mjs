// The files a session has, to tell what a run of the program wrote.
import fs from 'node:fs';
import path from 'node:path';

// The engine's own website data and caches: the persistent store the product keeps on purpose.
// Beside it, the caches that system libraries keep for any program that uses them: Mesa's
// shader cache (GL drawing) and GStreamer's plug-in registry (media).
const DATA_STORE = /^\.(local\/share|cache)\/co\.mirvolt\.app(\/|$)|^\.cache\/(mesa_shader_cache|gstreamer-1\.0)(\/|$)/;

/**
 * Every entry below `dir` (symbolic links are not followed), as {path, rel, dirent}, `rel`
 * relative to `dir`; a folder whose relative path `skip` accepts is left out with all below it.
 */
export function entriesBelow(dir, { skip = () => false } = {}) {
  const out = [];
  const visit = (d) => {
    let entries = [];
    try {
      entries = fs.readdirSync(d, { withFileTypes: true });
    } catch {
      return;
    }
    for (const dirent of entries) {
      const p = path.join(d, dirent.name);
      const rel = path.relative(dir, p);
      if (skip(rel)) continue;
      out.push({ path: p, rel, dirent });
      if (dirent.isDirectory() && !dirent.isSymbolicLink()) visit(p);
    }
  };
  visit(dir);
  return out;
}

/**
 * The files a session could be written to: the session's home (its website data store left out)
 * and the program's working directory (top level only: it is the repository's).
 */
export function fileSnapshot(s, m) {
  const home = new Set(entriesBelow(s.env.HOME, { skip: (rel) => DATA_STORE.test(rel) })
    .filter((e) => !e.dirent.isDirectory() || e.dirent.isSymbolicLink())
    .map((e) => e.rel));
  let cwd = process.cwd();
  try {
    cwd = fs.readlinkSync(`/proc/${m.pid}/cwd`);
  } catch {
    // exited: the test's own directory is the program's
  }
  const top = new Set(fs.readdirSync(cwd));
  return { home, cwd, top };
}

/** Files that appeared since `before` was taken. */
export function newFiles(s, m, before) {
  const now = fileSnapshot(s, m);
  return [
    ...[...now.home].filter((f) => !before.home.has(f)).map((f) => path.join(s.env.HOME, f)),
    ...[...now.top].filter((f) => !before.top.has(f)).map((f) => path.join(before.cwd, f)),
  ];
}
