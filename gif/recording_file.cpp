/*
 * Keeps an animated GIF on disk that stays readable after every step. Start writes a header with
 * room for 256 colours, a marker block holding a recording-or-saved state byte, the extensions and
 * a trailer. Append writes each frame over the previous trailer and rewrites the header in place
 * when the colours or size change. Seal writes a provisional last frame and trims the file. The
 * offsets body_, appended_ and sealed_ let Finished splice a compact header onto the sealed frames
 * without copying them, and InspectRecording and RecoveredGif rebuild a GIF from the complete
 * frames of a file found on disk.
 */
#include "gif/recording_file.h"

#include <algorithm>
#include <cstring>

#include "gif/frame_encoder.h"

namespace gif {
namespace {

constexpr int kFullTableBits = 8;
// The 13 bytes of signature and screen descriptor plus 256 three-byte colours, 781 bytes in all;
// since the header never changes size, frames stay where they were written.
constexpr uint64_t kHeaderSize = 13 + 3 * 256;
// Application extension: introducer, label, 11 bytes of name, one
// sub-block holding the state, terminator.
constexpr uint8_t kMarkerName[11] = {'T', 'O', 'V', 'R', 'I', 'K', 'R', 'C', '1', '.', '0'};
// Introducer, label and block size (3), the name (11), the sub-block's length and state bytes (2)
// and the terminator (1): 17 bytes.
constexpr uint64_t kMarkerSize = 3 + 11 + 2 + 1;
// Skips the three leading bytes, the name and the sub-block's length byte, which lands on the
// state byte.
constexpr uint64_t kStateOffset = kHeaderSize + 3 + 11 + 1;
constexpr uint8_t kRecording = 'R', kSaved = 'S';
// Append flushes at most this often; writes in between still reach the file, only unflushed.
constexpr auto kFlushEvery = std::chrono::seconds(1);

// The bytes of a file as pieces: held bytes, or ranges of a file.
class PiecesSource : public platform::ByteSource {
public:
    void AddBytes(std::vector<uint8_t> bytes) { pieces_.push_back(Piece{std::move(bytes), nullptr, 0, 0}); }
    void AddRange(const platform::RandomAccessFile& file, uint64_t begin, uint64_t end) {
        if (end > begin) pieces_.push_back(Piece{{}, &file, begin, end});
    }

    // Serves bytes from one piece per call, taking the pieces in order, and the loop passes over
    // empty held pieces. A return of true with got 0 means every piece is used up. A file piece's
    // begin moves forward as it is read, so the source can be read only once.
    bool Read(uint8_t* buffer, size_t capacity, size_t& got) override {
        got = 0;
        while (got == 0 && next_ < pieces_.size()) {
            Piece& p = pieces_[next_];
            if (p.file) {
                const uint64_t left = p.end - p.begin;
                got = size_t(std::min<uint64_t>(left, capacity));
                if (!p.file->ReadAt(p.begin, buffer, got)) return false;
                p.begin += got;
                if (p.begin == p.end) ++next_;
            } else {
                got = std::min(capacity, p.bytes.size() - offset_);
                std::memcpy(buffer, p.bytes.data() + offset_, got);
                offset_ += got;
                if (offset_ == p.bytes.size()) {
                    offset_ = 0;
                    ++next_;
                }
            }
        }
        return true;
    }

private:
    struct Piece {
        std::vector<uint8_t> bytes;
        const platform::RandomAccessFile* file;
        uint64_t begin, end;
    };
    std::vector<Piece> pieces_;
    size_t next_ = 0;
    size_t offset_ = 0;
};

// Reads a file forwards a block at a time.
class Reader {
public:
    explicit Reader(const platform::RandomAccessFile& file, uint64_t at) : file_(file), size_(file.Size()), at_(at) {}
    uint64_t at() const { return at_; }
    bool Byte(uint8_t& b) {
        // Refills a buffer of up to 64 KiB from the current position whenever the position has
        // left the buffer, which a Skip past it also causes.
        if (at_ >= start_ + buffer_.size()) {
            if (at_ >= size_) return false;
            start_ = at_;
            buffer_.resize(size_t(std::min<uint64_t>(size_ - at_, 1 << 16)));
            if (!file_.ReadAt(start_, buffer_.data(), buffer_.size())) return false;
        }
        b = buffer_[size_t(at_ - start_)];
        ++at_;
        return true;
    }
    // The position still moves when this fails, so later Byte calls fail as well.
    bool Skip(uint64_t n) {
        at_ += n;
        return at_ <= size_;
    }
    // Data sub-blocks up to and including their terminator.
    bool SkipSubBlocks() {
        for (uint8_t n; Byte(n);) {
            if (n == 0) return true;
            if (!Skip(n)) return false;
        }
        return false;
    }

private:
    const platform::RandomAccessFile& file_;
    const uint64_t size_;
    uint64_t at_;
    uint64_t start_ = 0;
    std::vector<uint8_t> buffer_;
};

}  // namespace

// Empties the file, writes a valid GIF with no frames and flushes it.
bool RecordingFile::Start(platform::RandomAccessFile& file, const GifHeaderInfo& header) {
    file_ = &file;
    planner_ = DelayPlanner();
    header_colors_ = 0;
    saved_ = false;
    sealed_ = 0;
    glue_.clear();
    // An empty table laid out for 256 entries, so adding colours later does not change the
    // header's size.
    PutHeader(header.width, header.height, {}, kFullTableBits, glue_);
    header_width_ = header.width;
    header_height_ = header.height;
    glue_.insert(glue_.end(), {0x21, 0xFF, 0x0B});
    glue_.insert(glue_.end(), kMarkerName, kMarkerName + sizeof kMarkerName);
    glue_.insert(glue_.end(), {0x01, kRecording, 0x00});
    PutExtensions(header, glue_);
    // Frames start where the trailer now is, so the first frame is written over it.
    body_ = appended_ = glue_.size();
    glue_.push_back(kTrailer);
    last_flush_ = std::chrono::steady_clock::now();
    return file_->Truncate(0) && file_->WriteAt(0, glue_.data(), glue_.size()) && file_->Flush();
}

bool RecordingFile::WriteHeader(const std::vector<uint32_t>& global, int width, int height) {
    // A count comparison is enough only because the table grows by adding entries.
    if (global.size() == header_colors_ && width == header_width_ && height == header_height_) return true;
    glue_.clear();
    PutHeader(width, height, global, kFullTableBits, glue_);
    if (!file_->WriteAt(0, glue_.data(), glue_.size())) return false;
    header_colors_ = global.size();
    header_width_ = width;
    header_height_ = height;
    return true;
}

// The control block carries the first delay, and continuation blocks carry any further ones. end
// stops before the trailer, so the next frame is written over it.
bool RecordingFile::WriteFrame(uint64_t at, const FrameRecord& frame, const std::vector<uint16_t>& delays,
                               uint64_t& end) {
    glue_.clear();
    PutControl(delays[0], frame.transparent, frame.transparent_index, glue_);
    if (!file_->WriteAt(at, glue_.data(), glue_.size())) return false;
    at += glue_.size();
    if (!file_->WriteAt(at, frame.image.data(), frame.image.size())) return false;
    at += frame.image.size();
    glue_.clear();
    PutContinuations(delays, glue_);
    end = at + glue_.size();
    glue_.push_back(kTrailer);
    return file_->WriteAt(at, glue_.data(), glue_.size());
}

bool RecordingFile::Append(const FrameRecord& frame, const std::vector<uint32_t>& global, int width, int height) {
    // The colours first: the frame may use entries new to the table.
    if (!WriteHeader(global, width, height)) return false;
    // Any change after a save puts the state back to recording, without flushing.
    if (saved_ && !MarkSaved(false)) return false;
    // The plan is made on a copy that is stored only after a successful write, so a failed write
    // leaves planner_ as it was.
    DelayPlanner planner = planner_;
    uint64_t end = 0;
    if (!WriteFrame(appended_, frame, planner.Next(frame.delay_cs), end)) return false;
    planner_ = planner;
    appended_ = end;
    // The frame just written covers the sealed one.
    sealed_ = 0;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_flush_ >= kFlushEvery) {
        last_flush_ = now;
        return file_->Flush();
    }
    return true;
}

bool RecordingFile::Seal(const FrameRecord* last, int64_t tail, const std::vector<uint32_t>& global, int width,
                         int height) {
    if (!WriteHeader(global, width, height)) return false;
    FrameRecord placeholder;
    if (!last) {
        // A screen of zero width or height still gets a 1x1 frame.
        placeholder.image = FrameEncoder::Transparent(Rect{0, 0, std::max(width, 1), std::max(height, 1)}).bytes;
        placeholder.transparent = true;
        last = &placeholder;
    }
    DelayPlanner planner = planner_;  // the newest frame may still grow
    uint64_t end = 0;
    // Neither planner_ nor appended_ changes here, so a later Append starts from the same place
    // with the same plan.
    if (!WriteFrame(appended_, *last, planner.Next(last->delay_cs + tail), end)) return false;
    sealed_ = end;
    // Keeping end + 1 bytes keeps the trailer and drops whatever longer earlier writes left past
    // it; for example, end 5000 gives a 5001-byte file.
    return file_->Truncate(end + 1) && file_->Flush();
}

bool RecordingFile::MarkSaved(bool saved) {
    const uint8_t state = saved ? kSaved : kRecording;
    if (!file_->WriteAt(kStateOffset, &state, 1)) return false;
    saved_ = saved;
    // Only the saved state is flushed at once; the recording state waits for the next flush.
    return !saved || file_->Flush();
}

std::unique_ptr<platform::ByteSource> RecordingFile::Finished(const GifHeaderInfo& header,
                                                             const std::vector<uint32_t>& global, int width,
                                                             int height) const {
    auto source = std::make_unique<PiecesSource>();
    std::vector<uint8_t> start;
    // The header is sized for the colours actually used and has no marker block.
    PutHeader(width, height, global, GlobalTableBits(global), start);
    PutExtensions(header, start);
    source->AddBytes(std::move(start));
    // When the file is not sealed, sealed_ is 0, below body_, so no frames are added.
    source->AddRange(*file_, body_, sealed_);
    source->AddBytes({kTrailer});
    return source;
}

FoundRecording InspectRecording(const platform::RandomAccessFile& file) {
    FoundRecording found;
    uint8_t start[kHeaderSize + kMarkerSize];
    if (!file.ReadAt(0, start, sizeof start)) return found;
    // Expects the signature and the packed byte of a global table of 2^8 entries.
    if (std::memcmp(start, "GIF89a", 6) != 0 || start[10] != (0xF0 | (kFullTableBits - 1))) return found;
    const uint8_t* marker = start + kHeaderSize;
    if (marker[0] != 0x21 || marker[1] != 0xFF || marker[2] != 0x0B ||
        std::memcmp(marker + 3, kMarkerName, sizeof kMarkerName) != 0 || marker[14] != 1)
        return found;
    found.ours = true;
    // Any other state byte reads as not saved.
    found.saved = start[kStateOffset] == kSaved;

    // Walk the blocks; a frame counts once its image data is complete.
    Reader in(file, kHeaderSize + kMarkerSize);
    for (uint8_t kind; in.Byte(kind);) {
        if (kind == 0x21) {
            uint8_t label;
            if (!in.Byte(label) || !in.SkipSubBlocks()) break;
        } else if (kind == 0x2C) {
            uint8_t descriptor[9];
            bool ok = true;
            for (uint8_t& b : descriptor) ok = ok && in.Byte(b);
            if (!ok) break;
            // A local table takes 3 << (n + 1) bytes; for example, n 7 gives 768.
            if (descriptor[8] & 0x80) in.Skip(3ull << ((descriptor[8] & 7) + 1));
            uint8_t code_size;
            if (!in.Byte(code_size) || code_size < 2 || code_size > 8 || !in.SkipSubBlocks()) break;
            ++found.frames;
            // complete ends just after an image, so a control block written after the last image
            // is not counted.
            found.complete = in.at();
        } else {
            break;  // the trailer, or where writing stopped
        }
    }
    return found;
}

std::unique_ptr<platform::ByteSource> RecoveredGif(const platform::RandomAccessFile& file, const FoundRecording& found) {
    auto source = std::make_unique<PiecesSource>();
    source->AddRange(file, 0, kHeaderSize);
    // The marker is left out. With no complete frame this range is empty, so only the header and
    // trailer remain.
    source->AddRange(file, kHeaderSize + kMarkerSize, found.complete);
    source->AddBytes({kTrailer});
    return source;
}

}  // namespace gif
