/*
 * Looks up embedded skin blocks by number, and returns the skin library block only in builds that
 * embed it.
 */
#include "resources/embedded.h"
#include "resources/resources.h"

namespace resources {

ByteBlock SkinFile(int number) {
    if (number < 1 || static_cast<size_t>(number) > embedded::skins_count) return {};
    return embedded::skins[number - 1];
}

ByteBlock SkinLibraryFile() {
#ifdef TOVRIK_EMBED_SKIN_LIBRARY
    return embedded::skin_library[0];
#else
    return {};
#endif
}

}  // namespace resources
