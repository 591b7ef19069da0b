// The command bridge's relay, in the top-level document only. It takes the channel element from
// the main-world bridge (bridge.js), turns each request into the native message and hands each
// answer back on the same element. It has two ways to reach the native side:
//
//  - with the per-run key (WebKitGTK, and WKWebView from macOS 11): it runs in the bridge's own
//    script world (kBridgeWorld in protocol.hpp), adds the key to each request and posts it to a message
//    handler with replies registered for that world alone, so neither page code of the main
//    world nor any frame can post to it;
//  - without a key (WKWebView before macOS 11, which has neither script worlds nor replies): it
//    runs in the page world and carries no key, since page code could read it there; the native
//    side trusts a message by the sender frame WebKit names for it (the main frame, on the
//    app-local origin). Each request is posted as [tag, text], and the native side answers every
//    message it accepts by calling __mirvoltBridgeAnswer(tag, text) in the main frame (text null
//    for a request it dropped). The tag names this document and the request, so an answer meant
//    for an earlier document of the same view settles nothing here.
(() => {
  'use strict';
  const KEY = '__MIRVOLT_BRIDGE_KEY__';
  const keyed = KEY !== '';
  // The page-side cap in UTF-8 bytes; a text is never shorter in bytes than in UTF-16 units, so
  // a longer one is refused here unread (bridge.js measures the bytes).
  const kMaxPageRequestBytes = __MIRVOLT_MAX_PAGE_REQUEST_BYTES__;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers['@kBridgeHandler@'];
  if (!handler) return;
  // Only the app-local document may hold the channel (WebKitGTK never injects this script
  // elsewhere; WKWebView cannot be told to keep it out).
  if (window.location.origin !== '__MIRVOLT_APP_ORIGIN__') return;
  const post = handler.postMessage.bind(handler);

  let channel = null;

  function answer(text) {
    channel.dispatchEvent(new CustomEvent('@kReplyEvent@', { detail: text }));
  }
  const failed = (id) => answer(JSON.stringify({ id, ok: false, error: 'invalid request' }));

  // With replies: the handler's promise settles the call.
  function sendWithReply(message, id) {
    let reply;
    try {
      reply = post(JSON.stringify(message));
    } catch (e) {
      if (message.kind === '@kInvokeKind@') failed(id);
      return;
    }
    if (message.kind !== '@kInvokeKind@') {
      reply.catch(() => {});
      return;
    }
    reply.then((text) => (typeof text === 'string' ? answer(text) : failed(id)), () => failed(id));
  }

  // Without replies: the native side's call of __mirvoltBridgeAnswer settles it.
  const documentTag = String(Math.random()).slice(2) + String(Date.now());
  const pending = new Map();  // tag -> id of the call it answers
  let nextTag = 1;
  function sendTagged(message, id) {
    const tag = documentTag + ':' + nextTag++;
    if (message.kind === '@kInvokeKind@') pending.set(tag, id);
    try {
      post([tag, JSON.stringify(message)]);
    } catch (e) {
      if (pending.delete(tag)) failed(id);
    }
  }
  if (!keyed) {
    Object.defineProperty(window, '@kAnswerFunction@', {
      value: (tag, text) => {
        if (channel === null || !pending.has(tag)) return;
        const id = pending.get(tag);
        pending.delete(tag);
        if (typeof text === 'string') answer(text);
        else failed(id);
      },
      writable: false,
      enumerable: false,
      configurable: false,
    });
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
    if (request.kind === '@kInvokeKind@') {
      message = { kind: '@kInvokeKind@', id: request.id, cmd: request.cmd, args: request.args };
    } else if (request.kind === '@kConsoleKind@') {
      message = { kind: '@kConsoleKind@', args: request.args };
    } else {
      return;
    }
    if (keyed) {
      message.key = KEY;
      sendWithReply(message, request.id);
    } else {
      sendTagged(message, request.id);
    }
  }

  function onHello(event) {
    if (channel !== null) return;
    const target = event.relatedTarget;
    if (!(target instanceof Element)) return;
    channel = target;
    window.removeEventListener('@kHelloEvent@', onHello, true);
    channel.addEventListener('@kRequestEvent@', onRequest);
    channel.dispatchEvent(new Event('@kRelayAttachedEvent@'));
  }

  window.addEventListener('@kHelloEvent@', onHello, true);
  window.dispatchEvent(new Event('@kRelayReadyEvent@'));
})();
