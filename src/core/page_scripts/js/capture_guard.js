// The shell's guard on capture calls, in the page world of every document of the window, run
// before any script of the page. Each getUserMedia and getDisplayMedia call asks the shell
// first; a call the shell refuses is refused here at once with a NotAllowedError and never
// reaches the engine, so it costs nothing. An admitted call goes on to the engine, and the shell
// is told how it ended, under the ticket it gave, which only this script sees.
//
// Everything the guard uses is taken before the page's scripts run, so a page that replaces
// Promise, Reflect or the handler's postMessage afterwards changes nothing here. The guarded
// methods cannot be replaced or deleted, in this document or in any frame the page makes: every
// frame's document gets its own guard before its scripts.
(() => {
  'use strict';
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers['@kCaptureHandler@'];
  const devices = typeof MediaDevices === 'function' ? MediaDevices.prototype : null;
  if (!handler || !devices) return;
  const { apply } = Reflect;
  const { defineProperty } = Object;
  const post = handler.postMessage;
  const NativePromise = Promise;
  const then = NativePromise.prototype.then;
  const NativeDOMException = DOMException;

  const tell = (text) => apply(post, handler, [text]);
  const refusal = () => new NativeDOMException('Capture is not allowed now', 'NotAllowedError');

  const guarded = (original) => function (...args) {
    const self = this;
    return new NativePromise((resolve, reject) => {
      // A document on its way out can no longer ask: its call is refused like any other.
      let asked;
      try {
        asked = tell('start');
      } catch {
        reject(refusal());
        return;
      }
      apply(then, asked, [(ticket) => {
        if (typeof ticket !== 'string' || ticket === '') {
          reject(refusal());
          return;
        }
        let call;
        try {
          call = apply(original, self, args);
        } catch (error) {
          tell(`failed ${ticket}`);
          reject(error);
          return;
        }
        apply(then, call, [(stream) => {
          tell(`granted ${ticket}`);
          resolve(stream);
        }, (error) => {
          tell(`failed ${ticket}`);
          reject(error);
        }]);
      }, () => reject(refusal())]);
    });
  };

  for (const name of ['getUserMedia', 'getDisplayMedia']) {
    const original = devices[name];
    if (typeof original !== 'function') continue;
    defineProperty(devices, name, { value: guarded(original), writable: false, configurable: false, enumerable: true });
  }
})();
