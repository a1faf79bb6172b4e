#include "app/globals.h"

namespace app {
namespace {

// Lets the encoder write its file and read scratch images through the
// platform, so that the same paths work on every backend.
void ConnectEncoder(Globals& g) {
    platform::Platform& os = g.os;
    gif::FileSink sink;
    sink.write_file = [&os](const std::string& path, const gif::ByteSpans& parts) {
        return os.WriteBytes(path, gif::JoinSpans(parts));
    };
    sink.replace_file = [&os](const std::string& from, const std::string& to) { return os.MoveFileOver(from, to); };
    sink.remove_file = [&os](const std::string& path) { os.RemoveFile(path); };
    g.GifAnimation->SetFileSink(std::move(sink));
    g.GifAnimation->SetFileDecoder([&os](const std::string& path) { return os.DecodeImageFile(path); });
}

}  // namespace

void InitGlobals(Globals& g) {
    g.GifAnimation = std::make_unique<gif::GifEncoder>();
    ConnectEncoder(g);
    g.GifHeaderInfo = std::make_unique<gif::GifHeaderInfo>();
    g.GifHeaderInfo->flags = 1;
    g.CaptureRegion = std::make_unique<Region>();
    g.GifFrameInfo = std::make_unique<gif::GifFrameInfo>();
    g.GifFrameInfo->delay_cs = 60;
}

void ReleaseGlobals(Globals& g) {
    // Whatever was not saved is lost: the animation is dropped, not finished.
    g.GifAnimation.reset();
    g.GifHeaderInfo.reset();
    g.CaptureRegion.reset();
    g.lastSnapshot = image::Picture();
    std::string().swap(g.storageDir);
    g.GifFrameInfo.reset();
}

std::string GifDir(const Globals& g) { return g.os.RunDir() + "\\GIF"; }
std::string ConfigFile(const Globals& g) { return g.os.RunDir() + "\\GIF\\配置.ini"; }

}  // namespace app
