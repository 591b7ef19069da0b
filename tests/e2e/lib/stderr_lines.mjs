// Mirvolt's standard error as lines, as a reader of the log takes them: a line the program
// counted rather than repeated ("mirvolt: repeated N more times: LINE") stands for N more of
// LINE, so a test counting events sees each of them, however fast they came.
const REPEATED = /^mirvolt: repeated (\d+) more times?: (.*)$/;

/** Every line of `m`'s standard error so far, with counted repeats written out. */
export function stderrLines(m) {
  const lines = [];
  for (const line of m.stderr().split('\n')) {
    const r = REPEATED.exec(line);
    if (r) for (let i = 0; i < Number(r[1]); i++) lines.push(r[2]);
    else lines.push(line);
  }
  return lines;
}

/** How many of `m`'s standard error lines are exactly `line`. */
export const countOf = (m, line) => stderrLines(m).filter((l) => l === line).length;
