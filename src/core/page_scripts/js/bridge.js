// The command bridge's page-side part, main world. Injected at document start into the
// top-level document of the main window's web view only, before any page script runs.
//
// It defines window.__MIRVOLT_INTERNALS__ (named by kInternalsGlobal in protocol.hpp, which
// names every event and kind below as well) (frozen, non-writable, non-configurable):
//   invoke(cmd, args) -> Promise   resolves with the command's value, rejects with a plain string
//   metadata.currentWindow.label   the label of the window showing the page
// and turns every console.log call into one console-line request.
//
// Requests leave this world as DOM events on a detached element that only this script and the
// relay script (bridge_relay.js, in the bridge's own script world) hold, so page code can
// neither read them nor forge answers. The relay adds the per-run key, which never enters this
// world, and posts them to the native side.
(() => {
  'use strict';
  // Everything used after start-up is captured now, before page code can replace it.
  const win = window;
  const doc = document;
  const apply = Reflect.apply;
  const defineProperty = Object.defineProperty;
  const freeze = Object.freeze;
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const PromiseCtor = Promise;
  const CustomEventCtor = CustomEvent;
  const MouseEventCtor = MouseEvent;
  const ErrorCtor = Error;
  const StringCtor = String;
  const isArray = Array.isArray;
  const objectToString = Object.prototype.toString;
  const dispatchEvent = EventTarget.prototype.dispatchEvent;
  const addEventListener = EventTarget.prototype.addEventListener;
  const removeEventListener = EventTarget.prototype.removeEventListener;
  const createElement = Document.prototype.createElement;
  const MapCtor = Map;
  const mapGet = Map.prototype.get;
  const mapSet = Map.prototype.set;
  const mapDelete = Map.prototype.delete;
  const toWellFormed = StringCtor.prototype.toWellFormed;
  const charCodeAt = StringCtor.prototype.charCodeAt;
  const console = win.console;
  const originalLog = console.log;

  // The native side refuses a message over its cap in UTF-8 bytes, the relay's key field
  // included; this is that cap less the room the relay needs.
  const kMaxRequestBytes = __MIRVOLT_MAX_PAGE_REQUEST_BYTES__;
  const windowLabel = __MIRVOLT_WINDOW_LABEL__;

  const channel = apply(createElement, doc, ['@kChannelElement@']);
  const pending = new MapCtor();
  let nextId = 1;
  let connected = false;

  // Strings that are not well-formed UTF-16 cannot cross as JSON text; make them so.
  const wellFormed = (s) => (toWellFormed ? apply(toWellFormed, s, []) : s);

  // Whether a text's UTF-8 form fits the cap, counted without encoding it.
  function fits(text) {
    if (text.length > kMaxRequestBytes) return false;
    if (text.length * 3 <= kMaxRequestBytes) return true;
    let bytes = 0;
    for (let i = 0; i < text.length; i++) {
      const unit = apply(charCodeAt, text, [i]);
      bytes += unit < 0x80 ? 1 : unit < 0x800 ? 2 : unit >= 0xd800 && unit <= 0xdfff ? 2 : 3;
    }
    return bytes <= kMaxRequestBytes;
  }

  function send(message) {
    apply(dispatchEvent, channel, [new CustomEventCtor('@kRequestEvent@', { detail: message })]);
  }

  function invoke(cmd, args) {
    return new PromiseCtor((resolve, reject) => {
      if (!connected) return reject('the command bridge is not available');
      if (typeof cmd !== 'string' || cmd === '') return reject('invalid command: not a non-empty string');
      if (args === undefined) args = {};
      if (args === null || typeof args !== 'object' || isArray(args))
        return reject('invalid args: not an object');
      const id = nextId++;
      let text;
      try {
        text = stringify({ kind: '@kInvokeKind@', id, cmd: wellFormed(cmd), args });
      } catch (e) {
        return reject('invalid args: ' + describe(e));
      }
      if (typeof text !== 'string') return reject('invalid args: not serialisable');
      text = wellFormed(text);
      if (!fits(text)) return reject('invalid args: request too large');
      apply(mapSet, pending, [id, { resolve, reject }]);
      send(text);
    });
  }

  function onReply(event) {
    let reply;
    try {
      reply = parse(event.detail);
    } catch (e) {
      return;
    }
    if (reply === null || typeof reply !== 'object') return;
    const waiting = apply(mapGet, pending, [reply.id]);
    if (waiting === undefined) return;
    apply(mapDelete, pending, [reply.id]);
    if (reply.ok === true) waiting.resolve(reply.value === null ? undefined : reply.value);
    else waiting.reject(typeof reply.error === 'string' ? reply.error : 'request failed');
  }

  // One argument as a console shows it.
  function describe(value) {
    try {
      if (typeof value === 'string') return value;
      if (value === null || (typeof value !== 'object' && typeof value !== 'function'))
        return StringCtor(value);
      if (value instanceof ErrorCtor || apply(objectToString, value, []) === '[object Error]')
        return StringCtor(value.name) + ': ' + StringCtor(value.message);
      const json = stringify(value);
      return typeof json === 'string' ? json : StringCtor(value);
    } catch (e) {
      try {
        return StringCtor(value);
      } catch (e2) {
        return '[object]';
      }
    }
  }

  function log(...args) {
    if (connected) {
      const formatted = [];
      for (let i = 0; i < args.length; i++) defineProperty(formatted, i, {
        value: wellFormed(describe(args[i])), writable: true, enumerable: true, configurable: true,
      });
      try {
        const text = stringify({ kind: '@kConsoleKind@', args: formatted });
        if (fits(text)) send(text);
      } catch (e) {
        // A line that cannot be sent is only missing from standard output.
      }
    }
    return apply(originalLog, console, args);
  }

  // Hand the channel element to the relay. Whichever of the two scripts runs second completes
  // the exchange; both run before any page script, so page code never sees it.
  function hello() {
    apply(dispatchEvent, win, [new MouseEventCtor('@kHelloEvent@', { relatedTarget: channel })]);
  }
  function onAttached() {
    connected = true;
    apply(removeEventListener, win, ['@kRelayReadyEvent@', hello, true]);
  }
  apply(addEventListener, channel, ['@kReplyEvent@', onReply]);
  apply(addEventListener, channel, ['@kRelayAttachedEvent@', onAttached, { once: true }]);
  apply(addEventListener, win, ['@kRelayReadyEvent@', hello, true]);
  hello();

  console.log = log;
  defineProperty(win, '@kInternalsGlobal@', {
    value: freeze({
      invoke,
      metadata: freeze({ currentWindow: freeze({ label: windowLabel }) }),
    }),
    writable: false,
    enumerable: false,
    configurable: false,
  });
})();
