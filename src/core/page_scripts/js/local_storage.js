// The dashboard's localStorage across runs, in a script world of its own in the dashboard
// frame (the frame right under the host page, on the dashboard's origin; never a top-level
// visit, never another origin, never a frame inside the dashboard). The engine keeps a framed
// dashboard's storage for the run only (it is another site than the host page); this script
// shares the frame's storage, so it restores the saved items before the dashboard's own scripts
// run and hands the items to the shell, which saves them.
//
// It restores only into empty storage, and only when the shell fills in items (the run's first
// document). It reports the map when the document starts, whenever a look (each second) finds
// it changed, when the document goes away, when the engine's storage goes away under it, and
// when the host page asks before the shell quits. The shell's handler is visible in this world
// alone, so no page script of any frame can post to it.
(() => {
  'use strict';
  const APP_ORIGIN = '__MIRVOLT_APP_ORIGIN__';
  const DASHBOARD_ORIGIN = '__MIRVOLT_DASHBOARD_ORIGIN__';
  const SAVED = __MIRVOLT_SAVED_ITEMS__;
  const POLL_MS = __MIRVOLT_STORAGE_POLL_MS__;
  const FIELD = '@kShellMessageField@';
  const FINAL_REQUEST = '@kFinalMapRequest@';
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers['@kStorageHandler@'];
  if (!handler) return;

  const ancestors = location.ancestorOrigins;
  const underHostPage = window.top !== window && window.parent === window.top
    && ancestors !== undefined && ancestors.length === 1 && ancestors[0] === APP_ORIGIN;
  if (location.origin !== DASHBOARD_ORIGIN || !underHostPage) return;
  let storage;
  try {
    storage = window.localStorage;
  } catch {
    return;
  }
  if (!storage) return;

  if (SAVED !== null && storage.length === 0) {
    // JSON.parse makes every key an own property, "__proto__" included.
    for (const [key, value] of Object.entries(JSON.parse(SAVED))) {
      try {
        storage.setItem(key, value);
      } catch {
        break;  // over the quota: the rest cannot go in either
      }
    }
  }

  const documentId = `${Date.now().toString(36)}-${Math.random().toString(36).slice(2)}`;
  let last = null;
  let emptyOnce = false;
  function read() {
    const items = Object.create(null);
    for (let i = 0; i < storage.length; i += 1) {
      const key = storage.key(i);
      if (key !== null) items[key] = storage.getItem(key);
    }
    return JSON.stringify(items);
  }
  function report(kind) {
    let items;
    try {
      items = read();
    } catch {
      return;
    }
    if (kind === '@kChangeReport@' && items === last) return;
    // Storage that empties between two looks goes out a look later: when the engine's storage
    // went away, the watch below says so first, and the shell keeps the saved items.
    if (kind === '@kChangeReport@' && items === '{}' && !emptyOnce) {
      emptyOnce = true;
      return;
    }
    emptyOnce = false;
    last = items;
    const sent = handler.postMessage(`{"kind":${JSON.stringify(kind)},"document":"${documentId}","items":${items}}`);
    // The handler answers with nothing; a refusal (the shell going away) is no one's concern.
    if (sent && typeof sent.catch === 'function') sent.catch(() => {});
  }

  report('@kStartReport@');
  setInterval(() => report('@kChangeReport@'), POLL_MS);
  // A page that empties its storage and goes (a sign-out and a reload) is reported at once.
  addEventListener('pagehide', () => {
    emptyOnce = true;
    report('@kChangeReport@');
  }, true);

  // The host page's last ask, taken before the dashboard's own listeners and stopped there.
  addEventListener('message', (event) => {
    const data = event.data;
    if (event.source !== window.parent || event.origin !== APP_ORIGIN) return;
    if (data === null || typeof data !== 'object' || data[FIELD] !== FINAL_REQUEST) return;
    event.stopImmediatePropagation();
    report('@kFinalReport@');
  }, true);

  // The connection closes by itself only when the engine's storage goes away.
  try {
    const open = indexedDB.open('@kStorageWatchDatabase@');
    open.onsuccess = () => {
      open.result.onclose = () => {
        last = null;
        report('@kLostReport@');
      };
    };
  } catch {
    // no IndexedDB: the storage's loss goes unseen
  }
})();
