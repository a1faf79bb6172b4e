#include "app/globals.h"

#include "recording/recording_files.h"

namespace app {
namespace {

// The encoder keeps its recording in a file of ours and writes GIFs through
// the platform, so that the same paths work on every backend.
void ConnectEncoder(Globals& g) {
    platform::Platform& os = g.os;
    gif::FileSink sink;
    sink.create_scratch = [&g] { return recording::CreateRecordingFile(g); };
    sink.write_file = [&os](const std::string& path, platform::ByteSource& bytes, platform::Existing existing) {
        return os.WriteFileAtomically(path, bytes, existing);
    };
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
    // The animation is dropped, not finished, and its recording file with it.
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
