// The host page's look as the theme drives it: the uncovered background per theme, the white
// 1-pixel border in both, and a frame that fills the window less that border without scrolling.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { FRAME_ID, LIMIT, THEME_CHANGE, launchBrowser, openHost } from './harness.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const WHITE = 'rgb(255, 255, 255)';
const NONE = 'rgba(0, 0, 0, 0)';

function readLook() {
  const html = getComputedStyle(document.documentElement);
  const body = getComputedStyle(document.body);
  const sides = ['Top', 'Right', 'Bottom', 'Left'];
  return {
    background: html.backgroundColor,
    bodyBackground: body.backgroundColor,
    border: [...new Set(sides.map((side) =>
      `${body[`border${side}Width`]} ${body[`border${side}Style`]} ${body[`border${side}Color`]}`))],
  };
}

describe('page background and border', { concurrency: 3 }, () => {
  // [case, options, action after opening, root background]
  const CASES = [
    ['system dark', { colorScheme: 'dark' }, null, 'rgb(30, 30, 30)'],
    ['system light', { colorScheme: 'light' }, null, WHITE],
    ['dashboard dark over system light', { colorScheme: 'light' }, { type: THEME_CHANGE, theme: 'dark' }, 'rgb(30, 30, 30)'],
    ['dashboard light over system dark', { colorScheme: 'dark' }, { type: THEME_CHANGE, theme: 'light' }, WHITE],
    // Without its script the page sets no theme: the root keeps the browser's own background.
    ['script missing', { colorScheme: 'dark', withoutScript: true }, null, NONE],
  ];
  for (const [name, options, message, background] of CASES) {
    test(name, LIMIT, async () => {
      const host = await openHost(browser, options);
      try {
        if (message) await host.postFromDashboard(message);
        assert.deepEqual(await host.page.evaluate(readLook), {
          background,
          bodyBackground: NONE,
          border: [`1px solid ${WHITE}`],
        });
      } finally {
        await host.close();
      }
    });
  }
});

function readLayout(frameId) {
  const frame = document.getElementById(frameId);
  const box = frame.getBoundingClientRect();
  const frameStyle = getComputedStyle(frame);
  const scrolls = (element) =>
    element.scrollWidth > element.clientWidth || element.scrollHeight > element.clientHeight;
  return {
    viewport: [window.innerWidth, window.innerHeight],
    frame: [box.x, box.y, box.width, box.height],
    frameBorder: frameStyle.borderTopWidth,
    // A scroll bar would take its width off the root's client box.
    rootClient: [document.documentElement.clientWidth, document.documentElement.clientHeight],
    scrolls: [document.documentElement, document.body, frame.parentElement].some(scrolls),
  };
}

const expectedLayout = ({ width, height }) => ({
  viewport: [width, height],
  frame: [1, 1, width - 2, height - 2],
  frameBorder: '0px',
  rootClient: [width, height],
  scrolls: false,
});

describe('the frame fills the window less the border, with no scroll bars', { concurrency: 2 }, () => {
  for (const viewport of [{ width: 1200, height: 800 }, { width: 800, height: 600 }]) {
    test(`${viewport.width}×${viewport.height}`, LIMIT, async () => {
      const host = await openHost(browser, { viewport });
      try {
        assert.deepEqual(await host.page.evaluate(readLayout, FRAME_ID), expectedLayout(viewport));
      } finally {
        await host.close();
      }
    });
  }

  test('resized from 1200×800 down to 800×600 and back', LIMIT, async () => {
    const host = await openHost(browser, { viewport: { width: 1200, height: 800 } });
    try {
      for (const viewport of [{ width: 800, height: 600 }, { width: 1200, height: 800 }]) {
        await host.page.setViewportSize(viewport);
        assert.deepEqual(await host.page.evaluate(readLayout, FRAME_ID), expectedLayout(viewport));
      }
    } finally {
      await host.close();
    }
  });
});

// What the page declares and nothing else shows: the engine reads these, so a changed word
// changes what the dashboard may do (the frame's sandbox and permissions) or how the page is
// named and laid out, with no look or message to tell.
function readMarkup(frameId) {
  const frame = document.getElementById(frameId);
  return {
    lang: document.documentElement.lang,
    charset: document.characterSet,
    viewport: document.querySelector('meta[name="viewport"]')?.content,
    title: document.title,
    allow: frame.allow.split(';').map((item) => item.trim()).filter(Boolean).sort(),
    sandbox: [...frame.sandbox].sort(),
  };
}

test('the page\'s language, viewport and title, the frame\'s sandbox and permissions', LIMIT, async () => {
  const host = await openHost(browser);
  try {
    assert.deepEqual(await host.page.evaluate(readMarkup, FRAME_ID), {
      lang: 'en',
      charset: 'UTF-8',
      viewport: 'width=device-width, initial-scale=1.0',
      title: 'Mirvolt',
      allow: ['autoplay', 'camera', 'encrypted-media', 'geolocation', 'microphone', 'payment'],
      sandbox: ['allow-downloads', 'allow-forms', 'allow-modals', 'allow-popups', 'allow-same-origin',
        'allow-scripts', 'allow-top-navigation'],
    });
  } finally {
    await host.close();
  }
});
