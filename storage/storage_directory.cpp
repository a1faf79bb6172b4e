#include "storage/storage_directory.h"

#include "app/settings_file.h"

namespace storage {

const char kBrowserTitle[] = "请选择一个目录";
const char kNothingChosen[] = "未选中任何文件夹！";

namespace {

constexpr uint32_t kInformationOk = 0x40;
const char kNothingChosenText[] = "未选中任何文件夹！\r\n图片存储位置不变！\r\n单击打开文件按钮看看储存目录吧！";

}  // namespace

void ChooseDirectory(app::Globals& g) {
    g.storageDir = g.os.BrowseForFolder(kBrowserTitle);
    if (g.storageDir.empty()) {
        g.os.ShowMessage(kNothingChosenText, kInformationOk, kNothingChosen);
        if (!g.os.PathExists(app::GifDir(g))) g.os.MakeDirectory(app::GifDir(g));
        g.storageDir = app::ReadStorageDirSetting(g, app::GifDir(g));
        return;
    }
    app::WriteStorageDirSetting(g, g.storageDir);
}

void OpenDirectory(app::Globals& g) { g.os.ShowFolder(g.storageDir); }

}  // namespace storage
