// FilmCamera: grabbing a real window on the X server, at its size and smaller, and filming it on a thread.
#include "tests/tools/PictureFiles.h"
#include "tools/Film.h"
#include "tools/FilmCamera.h"
#include "tools/Image.h"
#include "tools/XSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

// Last: its macros (None, Bool, Status) would clash with names in the headers above.
#include <X11/Xlib.h>

namespace tools {
namespace {

using namespace std::chrono_literals;

class ColourWindow {
 public:
  ColourWindow(int width, int height, unsigned long rgb) : display_(XOpenDisplay(nullptr)) {
    if (display_ == nullptr) return;
    window = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, width, height, 0, 0, rgb);
    XMapWindow(display_, window);
    XSync(display_, False);
    // Mapped by the server once it has handled the request: no window manager here to delay it.
    XWindowAttributes attributes;
    for (int i = 0;
         i < 100 && XGetWindowAttributes(display_, window, &attributes) && attributes.map_state != IsViewable; ++i)
      std::this_thread::sleep_for(10ms);
  }
  ~ColourWindow() {
    if (display_ == nullptr) return;
    XDestroyWindow(display_, window);
    XCloseDisplay(display_);
  }
  bool ok() const { return display_ != nullptr; }
  Window window = 0;

 private:
  Display* display_;
};

TEST(Filming, FilmsTheWindowAtHalfItsSizeThroughSharedMemoryUntilStopped) {
  // A 24-bit TrueColor visual, as Xvfb's default screen has: 0xRRGGBB is the pixel.
  const ColourWindow shown(200, 100, 0x40CCFF);
  ASSERT_TRUE(shown.ok()) << "needs an X display (DISPLAY)";
  XSession x;
  Image grabbed;
  ASSERT_TRUE(x.grab(shown.window, grabbed));
  EXPECT_EQ(grabbed.width, 200);
  EXPECT_EQ(grabbed.height, 100);
  EXPECT_EQ(std::vector<std::uint8_t>(grabbed.at(150, 70), grabbed.at(150, 70) + 3),
            (std::vector<std::uint8_t>{0x40, 0xCC, 0xFF}));
  // Grabbed again into the same storage, as the camera does every frame.
  const std::uint8_t* storage = grabbed.rgb.data();
  ASSERT_TRUE(x.grab(shown.window, grabbed));
  EXPECT_EQ(grabbed.rgb.data(), storage);
  EXPECT_TRUE(grabbed.rgb == x.screenshot(shown.window).rgb) << "shared memory and the connection see the same";
  Image half;
  ASSERT_TRUE(x.grab(shown.window, half, 2));
  EXPECT_EQ(half.width, 100);
  EXPECT_EQ(half.height, 50);
  EXPECT_TRUE(half.rgb == shrink(grabbed, 2).rgb);

  Film film(1s, 20ms);
  FilmCamera camera(shown.window, film, 2);
  // A few frames, however slowly this machine runs today.
  for (int i = 0; i < 500 && camera.taken() < 3; ++i) std::this_thread::sleep_for(10ms);
  camera.stop();
  const int taken = camera.taken();
  ASSERT_GE(taken, 3);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(camera.taken(), taken) << "stopped";
  EXPECT_EQ(film.size(), static_cast<std::size_t>(std::min(taken, 1000 / 20 + 2)));
  const ScratchFile file;
  ASSERT_TRUE(film.writeGif(file.path, 500ms));
  const ReadGif back = readGif(file.path);
  EXPECT_EQ(back.width, 100);
  EXPECT_EQ(back.height, 50);
  ASSERT_FALSE(back.frames.empty());
  EXPECT_EQ(std::vector<std::uint8_t>(back.frames.back().at(60, 30), back.frames.back().at(60, 30) + 3),
            (std::vector<std::uint8_t>{0x40, 0xCC, 0xFF}));
  EXPECT_FALSE(x.grab(0x7fffffff, grabbed)) << "no such window";
  EXPECT_EQ(grabbed.width, 0);
}

}  // namespace
}  // namespace tools
