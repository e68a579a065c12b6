// Xlib and XTest calls behind XSession.
#include "tests/e2e/XSession.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstring>
#include <deque>
#include <thread>
#include <vector>

namespace e2e {

namespace {

// A window that the game has just closed answers with BadWindow: ignored, where Xlib's default would exit.
int ignoreError(Display*, XErrorEvent*) { return 0; }

// Asks for WM_NAME first and reads _NET_WM_NAME only when that gives nothing; a window with
// neither yields an empty string. The text is copied into `title` before Xlib's buffer is freed.
std::string windowTitle(Display* display, Window window) {
  std::string title;
  char* name = nullptr;
  if (XFetchName(display, window, &name) && name != nullptr) {
    title = name;
    XFree(name);
    return title;
  }
  const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The length 1024 counts 32-bit units, so up to 4096 bytes are read. A property of another type
  // than UTF8_STRING comes back with no items, which leaves the title empty.
  if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
          Success &&
      data != nullptr) {
    title.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  return title;
}

// Where a mask's lowest set bit is and how many bits it spans.
void maskShape(unsigned long mask, int& shift, int& bits) {
  shift = 0;
  bits = 0;
  // Without this return a zero mask would keep the first loop below running for ever.
  if (mask == 0) return;
  // For the mask 0xF800 this loop counts shift = 11 and the next one bits = 5.
  while (!(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  while (mask & 1) {
    mask >>= 1;
    ++bits;
  }
}

// Brings a channel of any width to 0..255: ten bits lose their lowest two (1023 becomes 255), five
// bits are stretched (16 becomes 16 * 255 / 31 = 131). A channel without bits gives 0, which also
// avoids a division by zero.
std::uint8_t channel(unsigned long pixel, int shift, int bits) {
  if (bits == 0) return 0;
  const unsigned long value = (pixel >> shift) & ((1ul << bits) - 1);
  return static_cast<std::uint8_t>(bits >= 8 ? value >> (bits - 8) : value * 255 / ((1ul << bits) - 1));
}

}  // namespace

XSession::XSession(const std::string& display) {
  display_ = XOpenDisplay(display.empty() ? nullptr : display.c_str());
  // Xlib keeps one error handler for the whole process, so this affects every connection in it.
  if (display_ != nullptr) XSetErrorHandler(ignoreError);
}

XSession::~XSession() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

// Searches at least once, even with a zero timeout, then again about every 20 ms; 0 means not
// found in time.
XWindow XSession::findWindow(const std::string& title, std::chrono::milliseconds timeout) {
  if (!ok()) return 0;
  const auto end = std::chrono::steady_clock::now() + timeout;
  do {
    if (const Window found = findViewable(title); found != 0) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < end);
  return 0;
}

// Returns the match nearest the root. The root itself is searched through but never returned,
// whatever its title.
XWindow XSession::findViewable(const std::string& title) {
  const Window top = DefaultRootWindow(display_);
  // Breadth-first from the root: a reparenting window manager puts the
  // game's window inside its frame, a level or two below the root.
  std::deque<Window> waiting{top};
  while (!waiting.empty()) {
    const Window window = waiting.front();
    waiting.pop_front();
    // Nothing below a window that is not viewable (or went away meanwhile) is viewable.
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, window, &attributes) || attributes.map_state != IsViewable) continue;
    if (window != top && windowTitle(display_, window) == title) return window;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // The window can vanish between the two requests; its subtree is then skipped.
    if (XQueryTree(display_, window, &root, &parent, &children, &count) == 0) continue;
    waiting.insert(waiting.end(), children, children + count);
    if (children != nullptr) XFree(children);
  }
  return 0;
}

// Relies on ignoreError: for a window that is gone the request then returns 0 instead of ending
// the process.
bool XSession::exists(XWindow window) {
  XWindowAttributes attributes;
  return ok() && XGetWindowAttributes(display_, window, &attributes) != 0;
}

void XSession::focus(XWindow window) {
  if (!ok()) return;
  XSetInputFocus(display_, window, RevertToParent, CurrentTime);
  // Sends the buffered request and waits until the server has handled it.
  XSync(display_, False);
}

void XSession::movePointer(XWindow window, int x, int y) {
  if (!ok()) return;
  int rootX = 0, rootY = 0;
  Window child = 0;
  // XTest wants root coordinates: with the window's corner at (100, 50), the point (10, 20)
  // becomes (110, 70).
  XTranslateCoordinates(display_, window, DefaultRootWindow(display_), x, y, &rootX, &rootY, &child);
  XTestFakeMotionEvent(display_, DefaultScreen(display_), rootX, rootY, CurrentTime);
  XSync(display_, False);
}

// Blocks the caller for `hold`. The key goes to whichever window has the focus, not to a given
// one.
void XSession::holdKey(XKeySym key, std::chrono::milliseconds hold) {
  if (!ok()) return;
  const KeyCode code = XKeysymToKeycode(display_, key);
  XTestFakeKeyEvent(display_, code, True, CurrentTime);
  // Without this the press could sit in Xlib's buffer during the sleep and arrive together with
  // the release.
  XSync(display_, False);
  std::this_thread::sleep_for(hold);
  XTestFakeKeyEvent(display_, code, False, CurrentTime);
  XSync(display_, False);
}

// Asks the window's client to close, as a window manager's close button does; the client decides
// what follows.
void XSession::sendClose(XWindow window) {
  if (!ok()) return;
  XEvent event;
  std::memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_, window, False, NoEventMask, &event);
  XSync(display_, False);
}

// On failure the image stays 0 x 0 with no pixels.
Image XSession::screenshot(XWindow window) {
  Image image;
  XWindowAttributes attributes;
  if (!ok() || !XGetWindowAttributes(display_, window, &attributes)) return image;
  XImage* x = XGetImage(display_, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (x == nullptr) return image;
  image.width = x->width;
  image.height = x->height;
  image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  int rs, rb, gs, gb, bs, bb;
  maskShape(x->red_mask, rs, rb);
  maskShape(x->green_mask, gs, gb);
  maskShape(x->blue_mask, bs, bb);
  // The usual 24-bit visual in 32-bit little-endian pixels is read directly; anything else pixel by pixel.
  const bool direct = x->bits_per_pixel == 32 && x->byte_order == LSBFirst && rs == 16 && gs == 8 && bs == 0 &&
                      rb == 8 && gb == 8 && bb == 8;
  for (int y = 0; y < image.height; ++y) {
    // Rows may be padded, so each start comes from bytes_per_line rather than from the width.
    const auto* row = reinterpret_cast<const std::uint8_t*>(x->data) + static_cast<std::size_t>(y) * x->bytes_per_line;
    for (int i = 0; i < image.width; ++i) {
      std::uint8_t* out = image.at(i, y);
      if (direct) {
        // The pixel 0x112233 lies in memory as 33 22 11 00, so red is the third byte.
        out[0] = row[i * 4 + 2];
        out[1] = row[i * 4 + 1];
        out[2] = row[i * 4 + 0];
      } else {
        const unsigned long pixel = XGetPixel(x, i, y);
        out[0] = channel(pixel, rs, rb);
        out[1] = channel(pixel, gs, gb);
        out[2] = channel(pixel, bs, bb);
      }
    }
  }
  // Frees the pixel data along with the structure, so `row` must not be used after it.
  XDestroyImage(x);
  return image;
}

}  // namespace e2e
