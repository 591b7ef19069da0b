// End-to-end harness: the real Mirvolt binary in a private X session, framing the sample
// dashboard over https. Plain Node 20, no npm dependencies. Must run as root (it uses mount and
// network namespaces). This file is the entry point; each job lives in a module of its own
// under lib/, re-exported here:
//   lib/process.mjs    process supervision: LineProcess, run, temporary folders
//   lib/x_session.mjs  the X session (startSession)
//   lib/dashboard.mjs  the dashboard driver (startDashboard)
//   lib/mirvolt.mjs    the Mirvolt driver (launchMirvolt)
//   lib/test_glue.mjs  test glue (withMirvolt, cleanup, TEST_CONCURRENCY)
//   lib/expected.mjs   the lines and reports tests look for (LOADED, REFUSED, FRAME_LOAD, ...)
//   lib/paths.mjs      the repository and the artifacts folder
// Helpers that read a running program (lib/console_lines.mjs, lib/process_tree.mjs,
// lib/frame_loads.mjs, lib/files.mjs, lib/screen.mjs) and the soak (lib/soak.mjs) are
// imported from their modules.
//
// Environment (read by the harness only, never by the product):
//   MIRVOLT_BIN            binary under test (default build/ci/src/mirvolt in the repository);
//                          WINDOWS_BIN is mirvolt-windows-downloads beside it (both options on)
//   MIRVOLT_E2E_ARTIFACTS  folder for screenshots and logs (default: a temp dir)
//
// API
//   startSession({theme}) -> s          Xvfb (free display, 1920x1080x24, -nolisten tcp), a private
//                                       dbus-daemon, xsettingsd (Adwaita / Adwaita-dark), openbox.
//     s.env, s.display, s.dir           environment for programs in the session; HOME and XDG_* point
//                                       into s.dir, so every session has its own website data store
//                                       (launch twice with the same s for restart tests)
//     await s.setTheme('dark'|'light')  rewrites the xsettingsd config, SIGHUP, waits for the reload
//     await s.screenshot(file)          whole screen (relative names go to the artifacts folder)
//     await s.pixel(x, y) -> '#rrggbb'
//     await s.xdotool(...args) -> stdout (throws on a non-zero exit)
//     await s.run(cmd, args) -> {code, stdout, stderr}
//     await s.stop()
//   startDashboard({host, port, theme, answer, transparent, isolated}) -> d
//                                       samples/dashboard/server.mjs as a child with a fresh CA.
//                                       isolated (default true): it runs in a network namespace of
//                                       its own (loopback only) which launchMirvolt joins, so several
//                                       tests can each have their dashboard on the same fixed port.
//     d.origin, d.caBundle, d.hostsFile, d.pid
//     d.command(obj) -> id              to the live page(s): {do:'post', message}, {do:'post-string',
//                                       text}, {do:'eval', code}, {do:'reload'}, {do:'transparent', on},
//                                       {do:'set-theme', theme, post}, {do:'toggle'}, {do:'answer', mode}
//     await d.eval(code) -> value       runs code in the dashboard page (throws with the page's error)
//     await d.configure(obj)            behaviour of pages loaded from now on ({theme, answer, transparent,
//                                       delay, drop, frameOptions, frameAncestors})
//     await d.listen(on)                false: the port refuses connections from now on; true: it takes them again
//     await d.release()                 ends the held files' answers (GET /files/NAME?held)
//     d.requests()                      every request the server answered so far: {method, path, cookie}
//     d.reports()                       every report so far: {kind:'load', href, inFrame, theme,
//                                       width, height}, {kind:'message', data, dataType, origin,
//                                       fromParent}, {kind:'answered', theme, form}, {kind:'posted'},
//                                       {kind:'theme'}, {kind:'resize', width, height},
//                                       {kind:'key', key, ctrl, alt, cancelled}, {kind:'mouse',
//                                       type: mousedown|mouseup|click|mousemove (a button held), target, button},
//                                       {kind:'control-open'}, {kind:'eval-result', id,
//                                       value|error}, {kind:'command-result', id, value|error}
//     await d.waitFor(pred, {timeout})  first report (past or future) matching pred (function or an
//                                       object whose fields must all be equal)
//     d.clear(), await d.stop()
//   launchMirvolt(s, d, {bin, args, env, windowName}) -> m
//                                       runs the binary in `unshare -m` with the dashboard's CA bundle
//                                       and hosts file bind-mounted over the system's, inside the
//                                       dashboard's network namespace (d = null: a fresh one)
//     m.pid, m.stdoutLines(), m.stderr()
//     await m.waitForLine(re|string, {timeout, from})   stdout line (from: index of the first line
//                                       to look at, default 0)
//     await m.waitForLineIndex(re|string, {timeout, from})   the same, resolving with the line's index
//     await m.waitForWindow({timeout}) -> X window id of the visible top-level window "Mirvolt"
//                                       (windowName: a branded build's product name)
//     await m.title(), m.geometry() -> {x, y, width, height}, m.frameExtents() -> {left, right,
//       top, bottom}, m.hints() -> {minWidth, minHeight, maxWidth, maxHeight, ...}
//     await m.webViewSize() -> {width, height}   the area the host page sees: measured through the
//                                       dashboard frame, which fills it less the host page's 1px border
//     await m.menuBarHeight()           window inner height minus the web view height
//     await m.key('ctrl+w')             activates the window, types through XTEST
//     await m.closeByWindowManager()    the window manager's Close (_NET_CLOSE_WINDOW): WM_DELETE_WINDOW, as a user closes it
//     m.terminate()                     SIGTERM to the program's own process only
//     await m.waitForExit({timeout}) -> {code, signal}
//     await m.stop()                    always safe
//   withMirvolt(t, {theme, dashboard, bin, env, windowName, launch}, async ({s, d, m}) => {...})
//                                       all three, stopped by pid when the test ends, pass or fail;
//                                       on failure a screenshot and the program's output go to the
//                                       artifacts folder. dashboard: options for startDashboard, or
//                                       false for none; launch: false to start no Mirvolt.
//   cleanup(t, ...items)                t.after(() => item.stop()) for each
//   TEST_CONCURRENCY                    tests of one file to run at once (half the cores, at least 1)
//   new LineProcess(name, cmd, args, {env, stdin, extraFds}) -> p
//                                       any other child the same way: p.lines, p.err, p.exit,
//     await p.waitForLine(re|string|fn, {timeout, from}), p.waitForLineIndex(...),
//     await p.when(check, {timeout, what}), await p.stop()
//
// Every process is started in a process group of its own and stopped by that id.

export { BIN, launchMirvolt, parseNormalHints, WINDOWS_BIN } from './lib/mirvolt.mjs';
export { startDashboard } from './lib/dashboard.mjs';
export { artifactsDir, REPO } from './lib/paths.mjs';
export { LineProcess } from './lib/process.mjs';
export { cleanup, TEST_CONCURRENCY, withMirvolt } from './lib/test_glue.mjs';
export { SCREEN, startSession } from './lib/x_session.mjs';
