// Settings file: any file is read without harm, and writing a directory
// into it either reads back as exactly that directory or leaves the file
// as it was, with no temporary file left behind.
//
// Input: one byte n, n bytes of the value (UTF-8 or not), then the file.
#include <string>

#include "app/globals.h"
#include "app/settings_file.h"
#include "platform/fake/fake_platform.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t value_size = std::min<size_t>(data[0], size - 1);
    const std::string value(reinterpret_cast<const char*>(data) + 1, value_size);
    const std::string file(reinterpret_cast<const char*>(data) + 1 + value_size, size - 1 - value_size);

    fake::FakePlatform os;
    os.directories.insert("C:\\app\\GIF");
    app::Globals g(os);
    const std::string config = app::ConfigFile(g);
    os.PutFile(config, file);

    const auto item = app::ReadStorageDirItem(g);
    const std::string dir = app::ReadStorageDirSetting(g, app::GifDir(g));
    FUZZ_CHECK(!dir.empty());
    if (!item) FUZZ_CHECK(dir == app::GifDir(g));

    if (app::WriteStorageDirSetting(g, value)) {
        FUZZ_CHECK(app::ReadStorageDirItem(g) == value);
        // A second write of the same value changes nothing.
        const std::string written = os.FileText(config);
        FUZZ_CHECK(app::WriteStorageDirSetting(g, value));
        FUZZ_CHECK(os.FileText(config) == written);
    } else {
        FUZZ_CHECK(os.FileText(config) == file);
    }
    FUZZ_CHECK(os.files.size() == 1);
    return 0;
}
