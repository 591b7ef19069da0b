// What the tests look for, written once: the host page's console lines, the dashboard frame's
// load as the sample dashboard reports it, the colour-scheme query a page answers, and the
// environment that turns on the program's own trace lines.
import { PROTOCOL } from './protocol.mjs';

/** The page protocol's names (lib/protocol.mjs), for the tests that speak it. */
export { PROTOCOL };

const escape = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

/** The host page's line once it has framed the dashboard. */
export const LOADED = PROTOCOL.kFrameLoadedLine;
/** The host page's line when its window-theme request is refused, as it always is. */
export const REFUSED = `${PROTOCOL.kThemeRefusedLine} Command ${PROTOCOL.kSetThemeCommand} not allowed by ACL`;
/** The host page's line for a theme the dashboard reported, and any such line. */
export const themeLine = (theme) => `${PROTOCOL.kThemeUpdatedLine} ${theme}`;
export const THEME_LINE = new RegExp(`^${escape(PROTOCOL.kThemeUpdatedLine)} `);
/** Every line the host page writes; anything else on standard output is a leak. */
export const EXPECTED_LINE = new RegExp(`^(${escape(LOADED)}|${escape(PROTOCOL.kThemeUpdatedLine)} (dark|light)|${escape(REFUSED)})$`);
/** The dashboard's report of a page loaded into the host page's frame. */
export const FRAME_LOAD = (r) => r.kind === 'load' && r.inFrame && r.href.endsWith(PROTOCOL.kFrameFragment);
/** The host page's background colour in each theme. */
export const HOST_BACKGROUND = { dark: '#1e1e1e', light: '#ffffff' };
/** True in a page that sees a dark colour scheme. */
export const DARK_QUERY = 'matchMedia("(prefers-color-scheme: dark)").matches';
/** Launch environment for the program's trace lines on standard error. */
export const TRACE = { G_MESSAGES_DEBUG: 'mirvolt' };
