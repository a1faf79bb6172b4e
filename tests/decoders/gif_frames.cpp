// gif_frames: decodes a GIF with giflib and writes every image as the viewer
// shows it, composed over the previous ones with disposal applied.
//
//   gif_frames IN.gif OUT.rgba
//
// OUT.rgba holds width*height*4 bytes per image (pixels never drawn are
// 0,0,0,0); standard output gets "WIDTH HEIGHT" and then one delay in
// hundredths per image.
#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// All-zero default is the "never drawn" pixel; members are written out in r, g, b, a order.
struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

// The rectangle is clipped to the canvas on each side; for example Left 20, Width 10 on a 24-wide
// canvas fills x 20 to 23.
void Fill(std::vector<Rgba>& canvas, int canvas_width, int canvas_height, const GifImageDesc& d, Rgba value) {
    for (int y = std::max(0, d.Top); y < std::min(canvas_height, d.Top + d.Height); ++y)
        for (int x = std::max(0, d.Left); x < std::min(canvas_width, d.Left + d.Width); ++x)
            canvas[size_t(y) * canvas_width + x] = value;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gif_frames IN.gif OUT.rgba\n");
        return 2;
    }
    int err = 0;
    GifFileType* gif = DGifOpenFileName(argv[1], &err);
    // On an open failure there is no handle, so the error code comes from `err`; after that it
    // comes from the handle.
    if (!gif || DGifSlurp(gif) != GIF_OK) {
        std::fprintf(stderr, "gif_frames: %s: %s\n", argv[1], GifErrorString(gif ? gif->Error : err));
        return 1;
    }
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out) {
        std::perror(argv[2]);
        return 1;
    }
    const int w = gif->SWidth, h = gif->SHeight;
    std::printf("%d %d\n", w, h);
    std::vector<Rgba> canvas(size_t(w) * h);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& im = gif->SavedImages[i];
        const GifImageDesc& d = im.ImageDesc;
        // These starting values stand for an image without a graphics control block: no
        // transparency, delay 0.
        GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        DGifSavedExtensionToGCB(gif, i, &gcb);
        // An image's own colour map wins over the global one.
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        // Kept so that DISPOSE_PREVIOUS can restore the canvas as it was before this image.
        const std::vector<Rgba> before = canvas;
        for (int y = 0; y < d.Height; ++y)
            for (int x = 0; x < d.Width; ++x) {
                const int index = im.RasterBits[size_t(y) * d.Width + x];
                const int cx = d.Left + x, cy = d.Top + y;
                // A transparent index leaves what lies below, and pixels past the right or bottom
                // edge are dropped.
                if (index == gcb.TransparentColor || cx >= w || cy >= h) continue;
                // An index outside the map, or no map at all, draws opaque black.
                Rgba c{0, 0, 0, 255};
                if (map && index < map->ColorCount)
                    c = Rgba{map->Colors[index].Red, map->Colors[index].Green, map->Colors[index].Blue, 255};
                canvas[size_t(cy) * w + cx] = c;
            }
        // Written before disposal: disposal changes only what the next image is drawn on.
        std::fwrite(canvas.data(), sizeof(Rgba), canvas.size(), out);
        std::printf("%d\n", gcb.DelayTime);
        // Background disposal clears to 0,0,0,0 rather than to a background colour.
        if (gcb.DisposalMode == DISPOSE_BACKGROUND) Fill(canvas, w, h, d, Rgba{});
        if (gcb.DisposalMode == DISPOSE_PREVIOUS) canvas = before;
    }
    // Buffered writes can fail only at close, so the close result decides the exit code.
    const bool written = std::fclose(out) == 0;
    DGifCloseFile(gif, &err);
    return written ? 0 : 1;
}
