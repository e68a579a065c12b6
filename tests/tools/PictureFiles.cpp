// The tool tests' shared pictures: giflib reads a GIF back frame by frame, composited as a viewer shows it.
#include "tests/tools/PictureFiles.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace tools {

// Decodes a whole GIF and replays it on one canvas that starts black and is never cleared between
// frames, so a frame covering only part of the picture keeps the rest from earlier ones. Each
// finished canvas is copied out beside its delay and area. The other functions make a frame to
// encode and measure how far the decoded one strays from it.
ReadGif readGif(const std::string& path) {
  ReadGif out;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) {
    ADD_FAILURE() << "giflib cannot open " << path;
    return out;
  }
  if (DGifSlurp(gif) != GIF_OK) ADD_FAILURE() << "giflib cannot read " << path;
  out.width = gif->SWidth;
  out.height = gif->SHeight;
  Image canvas{out.width, out.height, std::vector<std::uint8_t>(static_cast<std::size_t>(out.width) * out.height * 3)};
  for (int f = 0; f < gif->ImageCount; ++f) {
    const SavedImage& frame = gif->SavedImages[f];
    GraphicsControlBlock control{};
    EXPECT_EQ(DGifSavedExtensionToGCB(gif, f, &control), GIF_OK);
    out.centiseconds.push_back(control.DelayTime);
    EXPECT_EQ(control.DisposalMode, DISPOSE_DO_NOT);
    const GifImageDesc& d = frame.ImageDesc;
    out.areas.push_back({d.Left, d.Top, d.Width, d.Height});
    // A frame's own palette wins over the file's shared one.
    const ColorMapObject* map = d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap;
    for (int y = 0; y < d.Height; ++y)
      for (int x = 0; x < d.Width; ++x) {
        const int index = frame.RasterBits[y * d.Width + x];
        // A transparent pixel keeps what the canvas already shows. Without transparency giflib
        // reports -1, which no index equals.
        if (index == control.TransparentColor) continue;
        std::uint8_t* p = canvas.at(d.Left + x, d.Top + y);
        p[0] = map->Colors[index].Red, p[1] = map->Colors[index].Green, p[2] = map->Colors[index].Blue;
      }
    out.frames.push_back(canvas);
    // The loop count sits in the block after the NETSCAPE2.0 name, hence the pairs. Its bytes are
    // a 1, then a 16-bit count, low byte first, where 0 means without end.
    for (int e = 0; e + 1 < frame.ExtensionBlockCount; ++e) {
      const ExtensionBlock& block = frame.ExtensionBlocks[e];
      const ExtensionBlock& next = frame.ExtensionBlocks[e + 1];
      if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
          std::string(reinterpret_cast<const char*>(block.Bytes), 11) == "NETSCAPE2.0" && next.ByteCount == 3)
        out.loopsForEver = next.Bytes[0] == 1 && next.Bytes[1] == 0 && next.Bytes[2] == 0;
    }
  }
  DGifCloseFile(gif, &error);
  return out;
}

int largestDifference(const Image& a, const Image& b) {
  int most = 0;
  // Stops at the shorter image, so callers must check the sizes themselves; two empty images give
  // 0.
  for (std::size_t i = 0; i < a.rgb.size() && i < b.rgb.size(); ++i)
    most = std::max(most, std::abs(a.rgb[i] - b.rgb[i]));
  return most;
}

Image stripedFrame(int blockX, int blockY) {
  Image image{40, 30, std::vector<std::uint8_t>(40 * 30 * 3, 0)};
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      std::uint8_t* p = image.at(x, y);
      if (x % 5 == 0) p[1] = 160;
      // Drawn after the stripe, so the block covers it: with blockX 2, the stripe at x = 5 is
      // hidden in the block's four rows.
      if (x >= blockX && x < blockX + 6 && y >= blockY && y < blockY + 4) p[0] = 250, p[1] = 140, p[2] = 30;
    }
  return image;
}

}  // namespace tools
