// The contrast of a text against what is behind it, read from the X server's own
// pixels: the root window of $DISPLAY grabbed once, and for each area given the colour
// most of its pixels have (the surface) and the pixel that stands out most from it (the
// text's ink, reached in the middle of its strokes).
//   velk_bench_x_contrast NAME X Y W H [NAME X Y W H ...]
// Prints "NAME: ink #rrggbb on #rrggbb, R:1" per area. Plain xcb, no Qt.
#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

double channel(uint32_t value)
{
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(uint32_t rgb)
{
    return 0.2126 * channel((rgb >> 16) & 0xff) + 0.7152 * channel((rgb >> 8) & 0xff) + 0.0722 * channel(rgb & 0xff);
}

double ratio(uint32_t a, uint32_t b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 6 || (argc - 1) % 5 != 0) {
        std::fprintf(stderr, "usage: %s NAME X Y W H [NAME X Y W H ...]\n", argv[0]);
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (screen->root_depth != 24 && screen->root_depth != 32) {
        std::fprintf(stderr, "a root window of depth %d is not read here\n", screen->root_depth);
        return 1;
    }
    for (int i = 1; i + 4 < argc; i += 5) {
        const int x = std::atoi(argv[i + 1]), y = std::atoi(argv[i + 2]);
        const int w = std::atoi(argv[i + 3]), h = std::atoi(argv[i + 4]);
        if (w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > screen->width_in_pixels || y + h > screen->height_in_pixels) {
            std::printf("%s: area %dx%d+%d+%d is not on the screen\n", argv[i], w, h, x, y);
            continue;
        }
        xcb_get_image_reply_t* image =
            xcb_get_image_reply(c,
                                xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, int16_t(x), int16_t(y),
                                              uint16_t(w), uint16_t(h), ~0u),
                                nullptr);
        if (!image || xcb_get_image_data_length(image) < w * h * 4) {
            std::printf("%s: no pixels\n", argv[i]);
            std::free(image);
            continue;
        }
        const auto* pixels = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image));
        std::map<uint32_t, int> counts;
        for (int p = 0; p < w * h; ++p)
            ++counts[pixels[p] & 0xffffff];
        const uint32_t surface =
            std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
        uint32_t ink = surface;
        for (const auto& [colour, n] : counts)
            if (ratio(colour, surface) > ratio(ink, surface))
                ink = colour;
        std::printf("%s: ink #%06x on #%06x, %.2f:1\n", argv[i], ink, surface, ratio(ink, surface));
        std::free(image);
    }
    xcb_disconnect(c);
    return 0;
}
