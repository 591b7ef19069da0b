// What the shell turns on and off in the web view before its first load, the same on every
// engine. The backend sets each where its engine has a setting for it; the window record's own
// fields (user agent, JavaScript) it carries from the record.
#pragma once

namespace mirvolt::core {

/// The web view's settings that are the shell's choice, not the window record's.
struct ViewSettings {
  /// Audio and video, sound included, may start without a user gesture.
  bool mediaNeedsUserGesture = false;
  /// getUserMedia exists; decidePermission says who gets a camera.
  bool mediaCapture = true;
  /// Tab moves through links as well as form controls.
  bool tabFocusesLinks = true;
  /// No horizontal swipe for back and forward: the view's own commands are the keys and buttons.
  bool backForwardGestures = false;
  /// Picture-in-picture playback is allowed.
  bool pictureInPicture = true;
  /// No inspector: the program carries no inspector support.
  bool inspector = false;
};

inline constexpr ViewSettings kViewSettings{};

}  // namespace mirvolt::core
