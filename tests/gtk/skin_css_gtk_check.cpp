// GTK's own CSS parser reads the style sheet of every skin: a property GTK 3
// does not know or a value it cannot take is an error here, not a unit that
// silently keeps the theme's look. GtkCssProvider needs no display.
#include <gtk/gtk.h>

#include <cstdio>

#include "platform/x11/skin_css.h"
#include "resources/resources.h"

namespace {

void Report(GtkCssProvider*, GtkCssSection* section, GError* error, gpointer errors) {
    std::fprintf(stderr, "  line %u: %s\n", gtk_css_section_get_start_line(section) + 1, error->message);
    ++*static_cast<int*>(errors);
}

}  // namespace

int main() {
    int failed = 0;
    for (int number = 1; number <= 33; ++number) {
        const resources::ByteBlock block = resources::SkinFile(number);
        const std::optional<std::string> css = x11::SkinCss(block.data, block.size);
        if (!css) {
            std::fprintf(stderr, "skin %d: no style sheet\n", number);
            ++failed;
            continue;
        }
        int errors = 0;
        GtkCssProvider* provider = gtk_css_provider_new();
        g_signal_connect(provider, "parsing-error", G_CALLBACK(Report), &errors);
        gtk_css_provider_load_from_data(provider, css->data(), static_cast<gssize>(css->size()), nullptr);
        g_object_unref(provider);
        if (errors) {
            std::fprintf(stderr, "skin %d: %d errors in GTK's reading of its style sheet\n", number, errors);
            ++failed;
        }
    }
    if (!failed) std::printf("33 skins: GTK reads every style sheet without an error\n");
    return failed ? 1 : 0;
}
