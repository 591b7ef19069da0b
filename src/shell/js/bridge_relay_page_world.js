// The command bridge's relay for WKWebView before macOS 11, which has neither script worlds nor
// message replies. It runs in the page world of the top-level document only, next to bridge.js,
// and carries no key: the native side trusts a message by the frame WebKit names as its sender
// (the main frame, on the app-local origin), not by anything in it.
//
// It takes the channel element from the main-world bridge as the keyed relay does and posts
// each request as [tag, text]; the native side answers every message it accepts by calling
// __mirvoltBridgeAnswer(tag, text) in the main frame (text null for a request it drops). The
// tag names this document and the request, so an answer meant for an earlier document of the
// same view settles nothing here.
(() => {
  'use strict';
  const kMaxRequestChars = 1024 * 1024;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers.mirvolt;
  if (!handler) return;
  const post = handler.postMessage.bind(handler);

  const documentTag = String(Math.random()).slice(2) + String(Date.now());
  const pending = new Map();  // tag -> id of the call it answers
  let nextTag = 1;
  let channel = null;

  function answer(text) {
    channel.dispatchEvent(new CustomEvent('mirvolt:reply', { detail: text }));
  }
  const failed = (id) => JSON.stringify({ id, ok: false, error: 'invalid request' });

  function onRequest(event) {
    const detail = event.detail;
    if (typeof detail !== 'string' || detail.length > kMaxRequestChars) return;
    let request;
    try {
      request = JSON.parse(detail);
    } catch (e) {
      return;
    }
    if (request === null || typeof request !== 'object') return;
    let message;
    if (request.kind === 'invoke') {
      message = { kind: 'invoke', id: request.id, cmd: request.cmd, args: request.args };
    } else if (request.kind === 'console') {
      message = { kind: 'console', args: request.args };
    } else {
      return;
    }
    const tag = documentTag + ':' + nextTag++;
    if (message.kind === 'invoke') pending.set(tag, request.id);
    try {
      post([tag, JSON.stringify(message)]);
    } catch (e) {
      if (pending.delete(tag)) answer(failed(request.id));
    }
  }

  Object.defineProperty(window, '__mirvoltBridgeAnswer', {
    value: (tag, text) => {
      if (channel === null || !pending.has(tag)) return;
      const id = pending.get(tag);
      pending.delete(tag);
      answer(typeof text === 'string' ? text : failed(id));
    },
    writable: false,
    enumerable: false,
    configurable: false,
  });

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
