// Image files through libjpeg and our BMP codec, and the skin as a style
// sheet for the units.
#include "platform/x11/x11_platform.h"

#include <algorithm>
#include <cstdio>

#include "image/bmp.h"
#include "platform/posix/jpeg.h"
#include "platform/x11/skin_css.h"

namespace platform::x11 {

bool X11Platform::ConvertBmpToJpeg(const std::string& bmp_path, const std::string& jpeg_path, bool grayscale,
                                   int quality) {
    auto bmp = ReadBytes(bmp_path);
    if (!bmp) return false;
    auto picture = image::DecodeBmp(bmp->data(), bmp->size());
    if (!picture) return false;
    auto jpeg = posix::EncodeJpeg(*picture, grayscale, std::clamp(quality, 1, 100));
    return jpeg && WriteBytes(jpeg_path, *jpeg);
}

std::optional<image::Picture> X11Platform::DecodeImageFile(const std::string& path) {
    auto bytes = ReadBytes(path);
    if (!bytes) return std::nullopt;
    if (auto bmp = image::DecodeBmp(bytes->data(), bytes->size())) return bmp;
    return posix::DecodeJpeg(*bytes);
}

// No library here: the skin becomes a style sheet for the screen, scoped by
// the sheet itself to our main window. No skin (a null file) takes it away.
bool X11Platform::AttachSkin(const std::string&, const uint8_t* skin, int32_t skin_size, const char*, int32_t,
                             int32_t, int32_t) {
    std::optional<std::string> css;
    if (skin && skin_size > 0) {
        css = ::x11::SkinCss(skin, static_cast<size_t>(skin_size));
        if (!css) return false;
    }
    GdkScreen* screen = gdk_screen_get_default();
    if (skin_css_) {
        gtk_style_context_remove_provider_for_screen(screen, GTK_STYLE_PROVIDER(skin_css_));
        g_object_unref(skin_css_);
        skin_css_ = nullptr;
    }
    if (!css) return true;
    skin_css_ = gtk_css_provider_new();
    GError* error = nullptr;
    if (!gtk_css_provider_load_from_data(skin_css_, css->c_str(), -1, &error)) {
        std::fprintf(stderr, "tovrik: skin style sheet: %s\n", error ? error->message : "not loaded");
        if (error) g_error_free(error);
        g_object_unref(skin_css_);
        skin_css_ = nullptr;
        return false;
    }
    gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(skin_css_),
                                              kSkinPriority);
    return true;
}

}  // namespace platform::x11
