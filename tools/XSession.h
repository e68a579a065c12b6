// A connection to the X server that drives a game window as a player would: pointer, keys, close button, screenshots.
#pragma once

#include "tools/Image.h"

#include <chrono>
#include <memory>
#include <string>

struct _XDisplay;  // NOLINT(bugprone-reserved-identifier): Xlib's own name for Display

namespace tools {

// Xlib types without Xlib's macros in every file that includes this one.
using XWindow = unsigned long;
using XKeySym = unsigned long;

// Screen pixels: a rectangle's top-left corner and its size.
struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const ScreenRect&) const = default;
};

class XSession {
 public:
  // Opens `display` (empty: the DISPLAY of the environment). ok() tells whether it worked.
  explicit XSession(const std::string& display = "");
  ~XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  bool ok() const { return display_ != nullptr; }

  // A viewable window titled `title` (WM_NAME or _NET_WM_NAME) anywhere in the
  // window tree, looked for until `timeout` has passed; 0 when there is none.
  XWindow findWindow(const std::string& title, std::chrono::milliseconds timeout);
  // Whether `window` still exists.
  bool exists(XWindow window);
  // Gives `window` the keyboard focus, which is where XTest key events go.
  void focus(XWindow window);
  // Moves the pointer to the window-relative pixel (x, y), which may lie outside the window.
  void movePointer(XWindow window, int x, int y);
  // The default screen, at (0, 0).
  ScreenRect screen();
  // Where `window`'s pixels lie on the screen, inside whatever frames hold it; empty when it cannot be read.
  ScreenRect placement(XWindow window);
  // Key down, `hold` later key up: the game polls key states once a frame, so a tap could fall between polls.
  void holdKey(XKeySym key, std::chrono::milliseconds hold = std::chrono::milliseconds(250));
  // The WM_DELETE_WINDOW message that a window manager's close button sends.
  void sendClose(XWindow window);
  // The window's pixels; an empty image when it cannot be read.
  Image screenshot(XWindow window);
  // The same `factor` times smaller (as shrink() makes it) into `into`, whose
  // storage is reused, through memory shared with the X server when it offers
  // that: no copy of the pixels through the connection, and nothing allocated
  // while the window keeps its size. False, and `into` emptied, when the window cannot be read.
  bool grab(XWindow window, Image& into, int factor = 1);

 private:
  // One search of the tree for findWindow.
  XWindow findViewable(const std::string& title);

  struct Shared;
  ::_XDisplay* display_ = nullptr;
  std::unique_ptr<Shared> shared_;
  // The full-size picture that a grab with a factor shrinks, when it cannot shrink the server's bytes directly.
  Image whole_;
};

}  // namespace tools
