// The shell's script in the page world of the document in the dashboard frame (the frame right
// under the host page), at document start. The engine refuses focus() in a frame of another
// origin than the top document's until the user has pressed a key or a button in it, so a
// sign-in page that focuses its field as it loads would be left with the focus on its body.
// This script only notes such a refusal: after the page's own call, an element that did not
// get the focus is sent the event @kFocusRefusedEvent@, which the shell's frame_focus.js (in the
// view world) takes as the element the dashboard chose. It gives the page nothing it could not
// do itself.
(() => {
  'use strict';
  if (window.top === window || window.parent !== window.top) return;
  const ancestors = location.ancestorOrigins;
  if (!ancestors || ancestors[0] !== '__MIRVOLT_APP_ORIGIN__') return;
  const descriptor = Object.getOwnPropertyDescriptor(HTMLElement.prototype, 'focus');
  if (!descriptor || typeof descriptor.value !== 'function') return;
  // Taken now: the page's scripts may replace any of these later.
  const nativeFocus = descriptor.value;
  const apply = Reflect.apply;
  const dispatch = EventTarget.prototype.dispatchEvent;
  const rootOf = Node.prototype.getRootNode;
  const EventType = Event;
  const REFUSED = '@kFocusRefusedEvent@';
  // A method, as the engine's own is: named "focus", no constructor.
  const { focus } = {
    focus(...args) {
      const result = apply(nativeFocus, this, args);
      try {
        const root = apply(rootOf, this, []);
        if (root.activeElement !== this && this.isConnected) apply(dispatch, this, [new EventType(REFUSED)]);
      } catch {
        // Not an element of a document: nothing was asked of this frame's focus.
      }
      return result;
    },
  };
  Object.defineProperty(HTMLElement.prototype, 'focus', { ...descriptor, value: focus });
})();
