// The command bridge's relay, in the bridge's own script world ("mirvolt-bridge") of the
// top-level document only. The native message handler is registered for this world alone, so
// neither page code of the main world nor any frame can post to it.
//
// It takes the channel element from the main-world bridge (bridge.js), adds the per-run key to
// each request and posts it; it hands each answer back on the same element.
(() => {
  'use strict';
  const KEY = '__MIRVOLT_BRIDGE_KEY__';
  const kMaxPageRequestBytes = __MIRVOLT_MAX_PAGE_REQUEST_BYTES__;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers.mirvolt;
  if (!handler) return;
  // Only the app-local document may hold the key's channel (WebKitGTK never injects this
  // script elsewhere; WebKit on macOS cannot be told to keep it out).
  if (window.location.origin !== '__MIRVOLT_APP_ORIGIN__') return;

  let channel = null;

  function answer(text) {
    channel.dispatchEvent(new CustomEvent('mirvolt:reply', { detail: text }));
  }

  function onRequest(event) {
    const detail = event.detail;
    if (typeof detail !== 'string' || detail.length > kMaxPageRequestBytes) return;
    let request;
    try {
      request = JSON.parse(detail);
    } catch (e) {
      return;
    }
    if (request === null || typeof request !== 'object') return;
    let message;
    if (request.kind === 'invoke') {
      message = { kind: 'invoke', key: KEY, id: request.id, cmd: request.cmd, args: request.args };
    } else if (request.kind === 'console') {
      message = { kind: 'console', key: KEY, args: request.args };
    } else {
      return;
    }
    const failed = () => answer(JSON.stringify({ id: request.id, ok: false, error: 'invalid request' }));
    let reply;
    try {
      reply = handler.postMessage(JSON.stringify(message));
    } catch (e) {
      if (message.kind === 'invoke') failed();
      return;
    }
    if (message.kind !== 'invoke') {
      reply.catch(() => {});
      return;
    }
    reply.then((text) => (typeof text === 'string' ? answer(text) : failed()), failed);
  }

  function onHello(event) {
    if (channel !== null) return;
    const target = event.relatedTarget;
    if (!(target instanceof Element)) return;
    channel = target;
    window.removeEventListener('mirvolt:bridge-hello', onHello, true);
    channel.addEventListener('mirvolt:request', onRequest);
    channel.dispatchEvent(new Event('mirvolt:relay-attached'));
  }

  window.addEventListener('mirvolt:bridge-hello', onHello, true);
  window.dispatchEvent(new Event('mirvolt:relay-ready'));
})();
