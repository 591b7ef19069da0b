// The host page's one script: keeps the page's theme ("dark" or "light") in step with the
// system appearance and, once the dashboard reports a theme, with the dashboard; asks the shell
// to give the native window the same appearance.
//
// Start reading at "Start-up" at the bottom.

// ---------------------------------------------------------------------------------------------
// Page-side window interface of the desktop shell.
//
// The shell's bridge publishes `window.__MIRVOLT_INTERNALS__` at document start in the
// top-level document only; it carries `invoke(cmd, args)` (a promise that rejects with a plain
// string) and the label of the window showing the page.

// The names shared with the shell and the dashboard are written in at build time from their
// one definition (src/core/page_scripts/protocol.hpp).
const SET_THEME_COMMAND = "@kSetThemeCommand@";
const INTERNALS_GLOBAL = "@kInternalsGlobal@";
const FRAME_ID = "@kFrameId@";
const REQUEST_THEME_TYPE = "@kRequestThemeType@";
const THEME_CHANGE_TYPE = "@kThemeChangeType@";

function shellBridge() {
  const bridge = window[INTERNALS_GLOBAL];
  if (bridge === undefined || bridge === null) {
    throw new Error("The Mirvolt shell bridge is not available in this page");
  }
  return bridge;
}

/** A handle on one shell window, by label. Building one sends nothing to the shell. */
class WindowHandle {
  #bridge;

  constructor(bridge, label) {
    this.#bridge = bridge;
    this.label = label;
  }

  /** Asks the shell to set the window's appearance; resolves with nothing or rejects. */
  setTheme(theme) {
    return this.#bridge.invoke(SET_THEME_COMMAND, { label: this.label, value: theme });
  }
}

/** The window that shows this page. Throws when the page runs outside the shell. */
function getCurrentWindow() {
  const bridge = shellBridge();
  return new WindowHandle(bridge, bridge.metadata.currentWindow.label);
}

// ---------------------------------------------------------------------------------------------
// Theme.

// Written in at build time; the frame's address in index.html carries the same origin.
const DASHBOARD_ORIGIN = "@MIRVOLT_DASHBOARD_ORIGIN@";
const DARK_SCHEME_QUERY = "(prefers-color-scheme: dark)";

/** "dark" stays "dark"; every other value becomes "light". */
function normaliseTheme(theme) {
  return theme === "dark" ? "dark" : "light";
}

/**
 * Asks the shell to give the native window this theme. Never throws; a refusal (the shell's
 * permission table grants nothing) or a missing bridge is logged and otherwise ignored.
 * Nobody waits for it.
 */
async function requestWindowTheme(theme) {
  try {
    // A fresh handle per request: the label is read from the bridge each time.
    await getCurrentWindow().setTheme(normaliseTheme(theme));
  } catch (error) {
    console.log("@kThemeRefusedLine@", error);
  }
}

/** Switches the page to the dashboard's theme for good, then asks for the window to follow. */
function applyWebsiteTheme(theme) {
  const root = document.documentElement;
  // Both attributes before the request: a system change that the request may cause finds
  // data-website-theme already set and is ignored.
  root.setAttribute("data-theme", theme);
  root.setAttribute("data-website-theme", "true");
  void requestWindowTheme(theme);
}

// Kept for the page's lifetime so that its change listener stays registered.
let systemDarkScheme = null;

function systemTheme() {
  return systemDarkScheme.matches ? "dark" : "light";
}

/** "DOMContentLoaded": start from the system appearance and follow it until the dashboard speaks. */
function initialiseTheme() {
  const root = document.documentElement;
  systemDarkScheme = window.matchMedia(DARK_SCHEME_QUERY);
  // A theme-change message that came first has set the theme already.
  if (!root.hasAttribute("data-theme")) {
    const theme = systemTheme();
    root.setAttribute("data-theme", theme);
    void requestWindowTheme(theme);
  }
  systemDarkScheme.addEventListener("change", () => {
    if (root.hasAttribute("data-website-theme")) {
      return;
    }
    const theme = systemTheme();
    root.setAttribute("data-theme", theme);
    void requestWindowTheme(theme);
  });
}

/**
 * The theme name a theme-change message asks for, or null when the data is not one: either an
 * object or the JSON text of an object, with `type` "theme-change" and a truthy `theme`.
 * Throws on malformed JSON or on data whose fields cannot be read.
 */
function themeFromMessageData(data) {
  const message = typeof data === "string" ? JSON.parse(data) : data;
  if (typeof message !== "object" || message === null) {
    return null;
  }
  if (message.type !== THEME_CHANGE_TYPE) {
    return null;
  }
  const theme = message.theme;
  return theme ? normaliseTheme(theme) : null;
}

function onMessage(event) {
  let theme;
  try {
    // Which window sent the message plays no part; only where it came from.
    if (event.origin !== DASHBOARD_ORIGIN) {
      return;
    }
    theme = themeFromMessageData(event.data);
  } catch {
    // Foreign or malformed data is not ours to report.
    return;
  }
  if (theme === null) {
    return;
  }
  applyWebsiteTheme(theme);
  // Logged before the window-theme request has an answer; a refusal follows later.
  console.log("@kThemeUpdatedLine@", theme);
}

function onFrameLoad(frame) {
  console.log("@kFrameLoadedLine@");
  try {
    // With the dashboard origin as target, a document of any other origin in the frame never
    // sees the request; the browser drops it without an error.
    frame.contentWindow.postMessage({ type: REQUEST_THEME_TYPE }, DASHBOARD_ORIGIN);
  } catch {
    console.log("@kFrameUnreachableLine@");
  }
}

// ---------------------------------------------------------------------------------------------
// Start-up. A module script runs once, after parsing and before "DOMContentLoaded", so the
// frame exists already. The message listener comes first: a theme-change message may arrive
// before "DOMContentLoaded".

window.addEventListener("message", onMessage);
document.addEventListener("DOMContentLoaded", initialiseTheme);

const dashboardFrame = document.getElementById(FRAME_ID);
if (dashboardFrame !== null) {
  dashboardFrame.addEventListener("load", () => onFrameLoad(dashboardFrame));
}
