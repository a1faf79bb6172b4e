#include "storage/storage_directory.h"

#include "app/settings_file.h"

namespace storage {

const char kBrowserTitle[] = "请选择一个目录";
const char kNothingChosen[] = "未选中任何文件夹！";
const char kNotStoredTitle[] = "目录";

namespace {

constexpr uint32_t kInformationOk = 0x40;
constexpr uint32_t kWarningOk = 0x30;
const char kNothingChosenText[] = "未选中任何文件夹！\r\n图片存储位置不变！\r\n单击打开文件按钮看看储存目录吧！";
const char kNotStoredText[] = "所选目录未能保存到配置文件！\r\n此目录仅在本次运行中使用。";

}  // namespace

void ChooseDirectory(app::Globals& g) {
    g.storageDir = g.os.BrowseForFolder(kBrowserTitle);
    if (g.storageDir.empty()) {
        g.os.ShowMessage(kNothingChosenText, kInformationOk, kNothingChosen);
        if (!g.os.PathExists(app::GifDir(g))) g.os.MakeDirectory(app::GifDir(g));
        g.storageDir = app::ReadStorageDirSetting(g, app::GifDir(g));
        return;
    }
    // The choice holds for this run either way; the user learns whether the
    // next start will still know it.
    if (!app::WriteStorageDirSetting(g, g.storageDir)) g.os.ShowMessage(kNotStoredText, kWarningOk, kNotStoredTitle);
}

void OpenDirectory(app::Globals& g) { g.os.ShowFolder(g.storageDir); }

}  // namespace storage
