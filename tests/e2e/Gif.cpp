// GIF writing: one palette for every frame, the changed rectangle of each frame, the loop extension.
#include "tests/e2e/Gif.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>

namespace e2e {

namespace {

// Palette entries the colours are reduced to; the one after them marks a pixel left as the frame before showed it.
constexpr int kColours = 31;
constexpr GifByteType kUnchanged = kColours;

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
};

// The smallest rectangle around every pixel where `next` differs from `shown`; empty when none does.
Rect changed(const GifByteType* shown, const GifByteType* next, int width, int height) {
  int left = width, right = -1, top = height, bottom = -1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (shown[y * width + x] != next[y * width + x]) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  if (right < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

// The application extension that makes viewers loop: loop count 0, for ever.
bool loopForever(GifFileType* gif) {
  static const char application[] = "NETSCAPE2.0";
  static const GifByteType loops[] = {1, 0, 0};
  return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, 11, application) == GIF_OK && EGifPutExtensionBlock(gif, 3, loops) == GIF_OK &&
         EGifPutExtensionTrailer(gif) == GIF_OK;
}

// Frame `next` (palette indices) over what the viewer shows, which it updates.
bool putFrame(GifFileType* gif, std::vector<GifByteType>& shown, const GifByteType* next, bool first, int width,
              int height, int centiseconds) {
  Rect area = first ? Rect{0, 0, width, height} : changed(shown.data(), next, width, height);
  // A frame that changes nothing still needs a pixel to carry its delay.
  if (area.width == 0) area = {0, 0, 1, 1};
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = centiseconds;
  control.TransparentColor = first ? NO_TRANSPARENT_COLOR : kUnchanged;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) != GIF_OK ||
      EGifPutImageDesc(gif, area.left, area.top, area.width, area.height, false, nullptr) != GIF_OK)
    return false;
  std::vector<GifByteType> row(area.width);
  for (int y = area.top; y < area.top + area.height; ++y) {
    for (int x = 0; x < area.width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * width + area.left + x;
      row[x] = !first && next[i] == shown[i] ? kUnchanged : next[i];
      shown[i] = next[i];
    }
    if (EGifPutLine(gif, row.data(), area.width) != GIF_OK) return false;
  }
  return true;
}

}  // namespace

bool writeGif(const std::vector<Image>& frames, const std::vector<int>& centiseconds, const std::string& path) {
  if (frames.empty() || centiseconds.size() != frames.size()) return false;
  const int width = frames[0].width, height = frames[0].height;
  const std::size_t pixels = static_cast<std::size_t>(width) * height;
  if (width <= 0 || height <= 0) return false;
  for (const Image& frame : frames)
    if (frame.width != width || frame.height != height || frame.rgb.size() != pixels * 3) return false;

  // The frames stacked into one tall picture, so the median cut gives them one palette.
  const std::size_t all = pixels * frames.size();
  std::vector<GifByteType> red(all), green(all), blue(all), indices(all);
  for (std::size_t f = 0; f < frames.size(); ++f)
    for (std::size_t i = 0; i < pixels; ++i) {
      red[f * pixels + i] = frames[f].rgb[i * 3];
      green[f * pixels + i] = frames[f].rgb[i * 3 + 1];
      blue[f * pixels + i] = frames[f].rgb[i * 3 + 2];
    }
  int colours = kColours;
  GifColorType palette[kColours + 1] = {};
  if (GifQuantizeBuffer(static_cast<unsigned>(width), static_cast<unsigned>(height * frames.size()), &colours,
                        red.data(), green.data(), blue.data(), indices.data(), palette) == GIF_ERROR)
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
  ColorMapObject* map = GifMakeMapObject(kColours + 1, palette);
  EGifSetGifVersion(gif, true);
  bool written = map != nullptr && EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK && loopForever(gif);
  std::vector<GifByteType> shown(pixels);
  for (std::size_t f = 0; written && f < frames.size(); ++f)
    written = putFrame(gif, shown, &indices[f * pixels], f == 0, width, height, centiseconds[f]);
  if (map != nullptr) GifFreeMapObject(map);
  return EGifCloseFile(gif, &error) == GIF_OK && written;
}

}  // namespace e2e
