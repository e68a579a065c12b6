// Xlib, XTest and shared-memory calls behind XSession.
#include "tools/XSession.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <sys/shm.h>

#include <cstring>
#include <deque>
#include <thread>
#include <vector>

namespace tools {

namespace {

// A window that the game has just closed answers with BadWindow: ignored, where Xlib's default would exit.
int ignoreError(Display*, XErrorEvent*) { return 0; }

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
  if (mask == 0) return;
  while (!(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  while (mask & 1) {
    mask >>= 1;
    ++bits;
  }
}

std::uint8_t channel(unsigned long pixel, int shift, int bits) {
  if (bits == 0) return 0;
  const unsigned long value = (pixel >> shift) & ((1ul << bits) - 1);
  return static_cast<std::uint8_t>(bits >= 8 ? value >> (bits - 8) : value * 255 / ((1ul << bits) - 1));
}

// Whether `x` is the usual 24-bit visual in 32-bit little-endian pixels, whose bytes can be read directly.
bool readsDirectly(const XImage* x) {
  int rs = 0, rb = 0, gs = 0, gb = 0, bs = 0, bb = 0;
  maskShape(x->red_mask, rs, rb);
  maskShape(x->green_mask, gs, gb);
  maskShape(x->blue_mask, bs, bb);
  return x->bits_per_pixel == 32 && x->byte_order == LSBFirst && rs == 16 && gs == 8 && bs == 0 && rb == 8 && gb == 8 &&
         bb == 8;
}

// `x` as RGB into `image`, whose storage is reused: read directly when it can be, else pixel by pixel.
void toRgb(XImage* x, Image& image) {
  image.width = x->width;
  image.height = x->height;
  image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  if (readsDirectly(x)) {
    for (int y = 0; y < image.height; ++y) {
      const auto* row =
          reinterpret_cast<const std::uint8_t*>(x->data) + static_cast<std::size_t>(y) * x->bytes_per_line;
      std::uint8_t* out = image.at(0, y);
      for (int i = 0; i < image.width; ++i, out += 3) {
        out[0] = row[i * 4 + 2];
        out[1] = row[i * 4 + 1];
        out[2] = row[i * 4 + 0];
      }
    }
    return;
  }
  int rs = 0, rb = 0, gs = 0, gb = 0, bs = 0, bb = 0;
  maskShape(x->red_mask, rs, rb);
  maskShape(x->green_mask, gs, gb);
  maskShape(x->blue_mask, bs, bb);
  for (int y = 0; y < image.height; ++y)
    for (int i = 0; i < image.width; ++i) {
      const unsigned long pixel = XGetPixel(x, i, y);
      std::uint8_t* out = image.at(i, y);
      out[0] = channel(pixel, rs, rb);
      out[1] = channel(pixel, gs, gb);
      out[2] = channel(pixel, bs, bb);
    }
}

}  // namespace

XSession::XSession(const std::string& display) : display_(XOpenDisplay(display.empty() ? nullptr : display.c_str())) {
  if (display_ != nullptr) XSetErrorHandler(ignoreError);
}

XSession::~XSession() {
  shared_.reset();
  if (display_ != nullptr) XCloseDisplay(display_);
}

XWindow XSession::findWindow(const std::string& title, std::chrono::milliseconds timeout) {
  if (!ok()) return 0;
  const auto end = std::chrono::steady_clock::now() + timeout;
  do {
    if (const Window found = findViewable(title); found != 0) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < end);
  return 0;
}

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
    if (XQueryTree(display_, window, &root, &parent, &children, &count) == 0) continue;
    waiting.insert(waiting.end(), children, children + count);
    if (children != nullptr) XFree(children);
  }
  return 0;
}

bool XSession::exists(XWindow window) {
  XWindowAttributes attributes;
  return ok() && XGetWindowAttributes(display_, window, &attributes) != 0;
}

void XSession::focus(XWindow window) {
  if (!ok()) return;
  XSetInputFocus(display_, window, RevertToParent, CurrentTime);
  XSync(display_, False);
}

void XSession::movePointer(XWindow window, int x, int y) {
  if (!ok()) return;
  int rootX = 0, rootY = 0;
  Window child = 0;
  XTranslateCoordinates(display_, window, DefaultRootWindow(display_), x, y, &rootX, &rootY, &child);
  XTestFakeMotionEvent(display_, DefaultScreen(display_), rootX, rootY, CurrentTime);
  XSync(display_, False);
}

ScreenRect XSession::screen() {
  if (!ok()) return {};
  const int n = DefaultScreen(display_);
  return {0, 0, DisplayWidth(display_, n), DisplayHeight(display_, n)};
}

ScreenRect XSession::placement(XWindow window) {
  XWindowAttributes attributes;
  if (!ok() || !XGetWindowAttributes(display_, window, &attributes)) return {};
  int x = 0, y = 0;
  Window child = 0;
  if (!XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child)) return {};
  return {x, y, attributes.width, attributes.height};
}

void XSession::holdKey(XKeySym key, std::chrono::milliseconds hold) {
  if (!ok()) return;
  const KeyCode code = XKeysymToKeycode(display_, key);
  XTestFakeKeyEvent(display_, code, True, CurrentTime);
  XSync(display_, False);
  std::this_thread::sleep_for(hold);
  XTestFakeKeyEvent(display_, code, False, CurrentTime);
  XSync(display_, False);
}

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

Image XSession::screenshot(XWindow window) {
  Image image;
  XWindowAttributes attributes;
  if (!ok() || !XGetWindowAttributes(display_, window, &attributes)) return image;
  XImage* x = XGetImage(display_, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (x == nullptr) return image;
  toRgb(x, image);
  XDestroyImage(x);
  return image;
}

// A picture in memory shared with the X server, the size of the window last grabbed.
struct XSession::Shared {
  Display* display = nullptr;
  XShmSegmentInfo segment{};
  XImage* image = nullptr;

  // A segment the size of the window, attached on the server's side too; nothing when that fails.
  static std::unique_ptr<Shared> make(Display* display, const XWindowAttributes& attributes) {
    auto made = std::make_unique<Shared>();
    made->display = display;
    XImage* image = XShmCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap,
                                    nullptr, &made->segment, static_cast<unsigned>(attributes.width),
                                    static_cast<unsigned>(attributes.height));
    if (image == nullptr) return nullptr;
    made->segment.shmid =
        shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * image->height, IPC_CREAT | 0600);
    void* const failed = reinterpret_cast<void*>(-1);  // NOLINT(performance-no-int-to-ptr): shmat's failure value
    void* address = made->segment.shmid >= 0 ? shmat(made->segment.shmid, nullptr, 0) : failed;
    if (address == failed) {
      if (made->segment.shmid >= 0) shmctl(made->segment.shmid, IPC_RMID, nullptr);
      XDestroyImage(image);
      return nullptr;
    }
    made->segment.shmaddr = image->data = static_cast<char*>(address);
    made->segment.readOnly = False;
    made->image = image;
    const bool attached = XShmAttach(display, &made->segment);
    XSync(display, False);
    // Removed once both sides have let go of it, even if this program dies.
    shmctl(made->segment.shmid, IPC_RMID, nullptr);
    if (!attached) return nullptr;
    return made;
  }

  Shared() = default;
  Shared(const Shared&) = delete;
  Shared& operator=(const Shared&) = delete;
  ~Shared() {
    if (image == nullptr) return;
    XShmDetach(display, &segment);
    XSync(display, False);
    // The pixels are the segment's, not Xlib's to free.
    image->data = nullptr;
    XDestroyImage(image);
    shmdt(segment.shmaddr);
  }
};

bool XSession::grab(XWindow window, Image& into, int factor) {
  XWindowAttributes attributes;
  if (!ok() || !XGetWindowAttributes(display_, window, &attributes)) {
    into = Image{};
    return false;
  }
  if (shared_ != nullptr && (shared_->image->width != attributes.width || shared_->image->height != attributes.height))
    shared_.reset();
  if (shared_ == nullptr && XShmQueryExtension(display_)) shared_ = Shared::make(display_, attributes);
  Image& whole = factor > 1 ? whole_ : into;
  if (shared_ != nullptr && XShmGetImage(display_, window, shared_->image, 0, 0, AllPlanes)) {
    const XImage* x = shared_->image;
    // Shrunk straight from the server's bytes: one pass over them, no full-size copy.
    if (factor > 1 && readsDirectly(x)) {
      shrinkRows({reinterpret_cast<const std::uint8_t*>(x->data), x->width, x->height,
                  static_cast<std::size_t>(x->bytes_per_line), 4, 2, 1, 0},
                 factor, into);
      return true;
    }
    toRgb(shared_->image, whole);
  } else {
    // No shared memory (a remote server): through the connection.
    whole = screenshot(window);
  }
  if (factor > 1) shrinkInto(whole, factor, into);
  return into.width > 0;
}

}  // namespace tools
