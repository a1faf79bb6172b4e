/*
 * Creates the hidden file a recording is written into, in the storage folder or else the temporary
 * one, and at start-up turns such files left by an earlier run into numbered GIFs.
 * WriteUnderNextNumber is shared with saving: it tries numbers from 0 upward, lets the caller's
 * writer refuse a path already taken, and then moves on to the next number. RecoverRecordings
 * opens each found file as held and skips any it cannot open. It removes a file only once its GIF
 * is written or when the file holds nothing to keep.
 */
#include "recording/recording_files.h"

#include <vector>

#include "gif/recording_file.h"

namespace recording {
namespace {

const char kRecordingPrefix[] = "~tovrik-";
const char kRecordingSuffix[] = ".rec";

}  // namespace

std::unique_ptr<platform::RandomAccessFile> CreateRecordingFile(app::Globals& g) {
    platform::FileError error;
    auto file = g.os.CreateUniqueFile(g.storageDir, kRecordingPrefix, kRecordingSuffix, error);
    // Both attempts use the same prefix and suffix, so RecoverRecordings finds a file in either
    // folder.
    if (!file) file = g.os.CreateUniqueFile(g.os.TempDirectory(), kRecordingPrefix, kRecordingSuffix, error);
    // Hidden: the user's folder shows the GIFs, not the file they come from.
    if (file) g.os.SetHiddenAttribute(file->Path());
    return file;
}

std::string WriteUnderNextNumber(app::Globals& g, const PlaceAt& write, platform::FileError& error) {
    // n starts at 0 every time, so a gap left by a deleted tovrik3.GIF is filled before higher
    // numbers. The loop ends only on a write result other than Exists.
    for (long long n = 0;; ++n) {
        g.os.ProcessPendingEvents();
        const std::string path = g.storageDir + "\\tovrik" + std::to_string(n) + ".GIF";
        if (g.os.PathExists(path)) continue;
        // Another copy may have taken the number since: then the next one.
        error = write(path);
        if (error == platform::FileError::Exists) continue;
        return error == platform::FileError::None ? path : std::string();
    }
}

std::string ReasonText(platform::FileError error) {
    switch (error) {
        case platform::FileError::NotFound: return "文件夹不存在（或所在的驱动器不可用）";
        case platform::FileError::NotAFolder: return "这个路径是一个文件，不是文件夹";
        case platform::FileError::AccessDenied: return "文件夹是只读的，或没有写入权限";
        case platform::FileError::DiskFull: return "磁盘空间不足";
        case platform::FileError::NotRegular: return "目标不是普通文件";
        case platform::FileError::Exists: return "同名文件已存在";
        case platform::FileError::None:
        case platform::FileError::Other: break;
    }
    return "文件无法写入";
}

void RecoverRecordings(app::Globals& g) {
    std::vector<std::string> folders = {g.storageDir};
    const std::string temp = g.os.TempDirectory();
    // Left out when the temporary folder is the storage folder, so that no file is found twice.
    if (temp != g.storageDir) folders.push_back(temp);

    std::string recovered, failed;
    for (const std::string& folder : folders) {
        for (const std::string& name : g.os.FindFiles(folder, kRecordingPrefix, kRecordingSuffix)) {
            auto file = g.os.OpenHeldFile(folder + "\\" + name);
            if (!file) continue;  // another copy is recording into it
            const gif::FoundRecording found = gif::InspectRecording(*file);
            if (!found.ours) continue;
            // A recording that was already saved, or one with no frame, has nothing to recover and
            // is deleted.
            if (found.saved || found.frames == 0) {
                file->Remove();
                continue;
            }
            platform::FileError error;
            const std::string path = WriteUnderNextNumber(
                g,
                [&](const std::string& at) {
                    return g.os.WriteFileAtomically(at, *gif::RecoveredGif(*file, found), platform::Existing::Keep);
                },
                error);
            if (path.empty()) {
                failed += "\r\n" + file->Path() + "（" + ReasonText(error) + "）";
                continue;  // kept for the next start
            }
            file->Remove();
            recovered += "\r\n" + path;
        }
    }
    // Each list is shown in one message after every folder is scanned, so several recoveries give
    // a single notice.
    if (!recovered.empty())
        g.os.ShowMessage("上次的录制没有正常结束，已恢复为：" + recovered, 0x40, "录制已恢复");
    if (!failed.empty())
        g.os.ShowMessage("上次的录制没有正常结束，但未能保存到文件夹：\r\n" + g.storageDir +
                             "\r\n录制文件保留在：" + failed,
                         0x30, "录制未能恢复");
}

}  // namespace recording
