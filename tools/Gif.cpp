// GIF writing: a palette of its own for each frame from libimagequant, the changed rectangle of each frame, the loop extension.
#include "tools/Gif.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <libimagequant.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace tools {

namespace {

// Colours a frame's palette holds. The sheet's fine grid changes everywhere
// from frame to frame, so every frame costs its whole rectangle: 32 colours
// keep the sparks golden and the trail cyan at about 70 kB a frame of 683 x 384;
// 256 would double that, 16 turn the sparks white.
constexpr int kColours = 32;
// libimagequant's speed, 1 (best) to 10 (fastest): 4, its default, is quick enough for the few seconds of a film.
constexpr int kSpeed = 4;
// No dithering: its noise costs bytes, and on green lines over black it shows little.
constexpr float kDithering = 0.0f;

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
};

struct LiqDelete {
  void operator()(liq_attr* p) const { liq_attr_destroy(p); }
  void operator()(liq_image* p) const { liq_image_destroy(p); }
  void operator()(liq_result* p) const { liq_result_destroy(p); }
};
template <class T>
using Liq = std::unique_ptr<T, LiqDelete>;

struct MapDelete {
  void operator()(ColorMapObject* p) const { GifFreeMapObject(p); }
};

// The application extension that makes viewers loop: loop count 0, for ever.
bool loopForever(GifFileType* gif) {
  static const char application[] = "NETSCAPE2.0";
  static const GifByteType loops[] = {1, 0, 0};
  return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, 11, application) == GIF_OK && EGifPutExtensionBlock(gif, 3, loops) == GIF_OK &&
         EGifPutExtensionTrailer(gif) == GIF_OK;
}

// Writes one frame: its delay and transparent index, its rectangle, its own palette and its indices row by row.
bool putFrame(GifFileType* gif, Rect area, const liq_palette& palette, int transparent, const GifByteType* indices,
              int centiseconds) {
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = centiseconds;
  control.TransparentColor = transparent;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  // giflib takes colour tables of a power of two entries only; the spare ones stay black.
  int size = 2;
  while (size < static_cast<int>(palette.count)) size *= 2;
  const std::unique_ptr<ColorMapObject, MapDelete> map(GifMakeMapObject(size, nullptr));
  if (map == nullptr) return false;
  for (unsigned i = 0; i < palette.count; ++i)
    map->Colors[i] = {palette.entries[i].r, palette.entries[i].g, palette.entries[i].b};
  if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) != GIF_OK ||
      EGifPutImageDesc(gif, area.left, area.top, area.width, area.height, false, map.get()) != GIF_OK)
    return false;
  for (int y = 0; y < area.height; ++y)
    if (EGifPutLine(gif, const_cast<GifByteType*>(indices + static_cast<std::size_t>(y) * area.width), area.width) !=
        GIF_OK)
      return false;
  return true;
}

// Turns each frame into palette indices over what the viewer shows so far, and writes it.
class Encoder {
 public:
  Encoder(GifFileType* gif, int width, int height)
      : gif_(gif), width_(width), height_(height), shown_(static_cast<std::size_t>(width) * height * 3) {
    if (attr_ != nullptr) {
      liq_set_max_colors(attr_.get(), kColours);
      liq_set_speed(attr_.get(), kSpeed);
    }
  }

  bool put(const Image& frame, bool first, int centiseconds) {
    if (attr_ == nullptr) return false;
    const Rect area = first ? Rect{0, 0, width_, height_} : changed(frame);
    // A frame that changes nothing still needs a pixel to carry its delay: one transparent pixel.
    if (area.width == 0) {
      liq_palette none{};
      none.count = 1;
      const GifByteType index = 0;
      return putFrame(gif_, {0, 0, 1, 1}, none, 0, &index, centiseconds);
    }
    // The whole rectangle is redrawn: pixels left transparent among redrawn
    // ones would break the runs that the GIF's compression lives on.
    const std::size_t pixels = static_cast<std::size_t>(area.width) * area.height;
    rgba_.resize(pixels * 4);
    for (int y = 0; y < area.height; ++y) {
      const std::uint8_t* p = frame.at(area.left, area.top + y);
      std::uint8_t* q = &rgba_[static_cast<std::size_t>(y) * area.width * 4];
      for (int x = 0; x < area.width; ++x, p += 3, q += 4) q[0] = p[0], q[1] = p[1], q[2] = p[2], q[3] = 255;
    }
    const Liq<liq_image> image(liq_image_create_rgba(attr_.get(), rgba_.data(), area.width, area.height, 0));
    if (image == nullptr) return false;
    liq_result* made = nullptr;
    if (liq_image_quantize(image.get(), attr_.get(), &made) != LIQ_OK) return false;
    const Liq<liq_result> result(made);
    liq_set_dithering_level(result.get(), kDithering);
    indices_.resize(pixels);
    if (liq_write_remapped_image(result.get(), image.get(), indices_.data(), pixels) != LIQ_OK) return false;
    const liq_palette& palette = *liq_get_palette(result.get());
    for (int y = 0; y < area.height; ++y)
      for (int x = 0; x < area.width; ++x) {
        const liq_color& c = palette.entries[indices_[static_cast<std::size_t>(y) * area.width + x]];
        std::uint8_t* s = shownAt(area.left + x, area.top + y);
        s[0] = c.r, s[1] = c.g, s[2] = c.b;
      }
    return putFrame(gif_, area, palette, NO_TRANSPARENT_COLOR, indices_.data(), centiseconds);
  }

 private:
  std::uint8_t* shownAt(int x, int y) { return &shown_[(static_cast<std::size_t>(y) * width_ + x) * 3]; }

  // Whether pixel `p` at (x, y) is near enough what the viewer shows there to be left.
  bool kept(const std::uint8_t* p, int x, int y) {
    const std::uint8_t* s = shownAt(x, y);
    return std::abs(p[0] - s[0]) <= kGifKept && std::abs(p[1] - s[1]) <= kGifKept && std::abs(p[2] - s[2]) <= kGifKept;
  }

  // The smallest rectangle around every pixel of `frame` that is not kept; empty when all are.
  Rect changed(const Image& frame) {
    int left = width_, right = -1, top = height_, bottom = -1;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        if (!kept(frame.at(x, y), x, y)) {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    if (right < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
  }

  GifFileType* gif_;
  int width_, height_;
  Liq<liq_attr> attr_{liq_attr_create()};
  std::vector<std::uint8_t> shown_, rgba_;
  std::vector<GifByteType> indices_;
};

}  // namespace

bool writeGif(const std::vector<Image>& frames, const std::vector<int>& centiseconds, const std::string& path) {
  if (frames.empty() || centiseconds.size() != frames.size()) return false;
  const int width = frames[0].width, height = frames[0].height;
  if (width <= 0 || height <= 0) return false;
  for (const Image& frame : frames)
    if (frame.width != width || frame.height != height ||
        frame.rgb.size() != static_cast<std::size_t>(width) * height * 3)
      return false;

  // Opened here rather than by giflib, which would make the file readable by its owner only.
  const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (file < 0) return false;
  int error = 0;
  GifFileType* gif = EGifOpenFileHandle(file, &error);
  if (gif == nullptr) {
    close(file);
    return false;
  }
  EGifSetGifVersion(gif, true);
  // No global palette: every frame brings its own.
  bool written = EGifPutScreenDesc(gif, width, height, 8, 0, nullptr) == GIF_OK && loopForever(gif);
  Encoder encoder(gif, width, height);
  for (std::size_t f = 0; written && f < frames.size(); ++f) written = encoder.put(frames[f], f == 0, centiseconds[f]);
  return EGifCloseFile(gif, &error) == GIF_OK && written;
}

}  // namespace tools
