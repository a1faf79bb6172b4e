#include "skin/skin.h"

#include <vector>

#include "resources/resources.h"

namespace skin {

std::string SkinLibraryPath(const app::Globals& g) { return g.os.RunDir() + "\\SkinH_EL.dll"; }

void ApplySkin(app::Globals& g, int32_t n) {
    DeploySkinLibrary(g);
    std::vector<uint8_t> copy;  // private copy, released when the call is done
    resources::ByteBlock file = resources::SkinFile(n);
    if (file.data) copy.assign(file.data, file.data + file.size);  // empty outside 1..33
    static const char kEmptyText[] = "";
    g.os.AttachSkin(SkinLibraryPath(g), copy.empty() ? nullptr : copy.data(), static_cast<int32_t>(copy.size()),
                    kEmptyText, 0, 0, 0);
}

void DeploySkinLibrary(app::Globals& g) { DeploySkinLibrary(g, resources::SkinLibraryFile()); }

void DeploySkinLibrary(app::Globals& g, const resources::ByteBlock& library) {
    std::string path = SkinLibraryPath(g);
    if (g.os.PathExists(path)) return;
    if (!library.data) return;  // a build without the Windows library has nothing to write
    g.os.WriteBytes(path, platform::Bytes(library.data, library.data + library.size));
    g.os.SetHiddenAttribute(path);
}

}  // namespace skin
