// Windows-side checks of the Win32 backend's services, run under Wine:
// files under Chinese names, code page 936, UTF-8 as the system converts it,
// JPEG through WIC, the screen snapshot, the encoder saving over an
// existing file, and its nearest-colour search on this processor. Prints one line per check and a closing "N passed,
// N failed"; exits non-zero on any failure.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/utf.h"
#include "gif/gif_encoder.h"
#include "gif/memory_file.h"
#include "gif/quantizer.h"
#include "image/bmp.h"
#include "platform/win32/text.h"
#include "platform/win32/win32_platform.h"

namespace {

int passed = 0, failed = 0;

void Check(bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAIL", what);
    // The conditional yields one of the two counters as an lvalue, so exactly one of them is
    // incremented per check.
    ++(ok ? passed : failed);
}

platform::Bytes Bytes(const std::string& s) { return platform::Bytes(s.begin(), s.end()); }

// Three colour bands, so that a swapped channel or a flipped image shows.
image::Picture Bands() {
    // Rows 0–7 are red, 8–15 green and 16–23 blue, so a sample at row 3 or row 20 tells the top
    // band from the bottom one.
    image::Picture p(48, 24);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 48; ++x)
            p.at(x, y) = y < 8 ? image::Rgb(220, 30, 30) : y < 16 ? image::Rgb(30, 200, 40) : image::Rgb(20, 40, 210);
    return p;
}

// Compares only the low three bytes, one channel at a time, so alpha is ignored; with tolerance
// 24, a red of 220 passes anywhere from 196 to 244.
bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

void Files(platform::win32::Win32Platform& os, const std::string& dir) {
    os.MakeDirectory(dir);
    Check(os.PathExists(dir), "a directory with a Chinese name is created");
    const std::string file = dir + "\\配置.ini";
    Check(os.WriteBytes(file, Bytes("abc")) && os.ReadBytes(file) == Bytes("abc"), "bytes written read back");
    // The file holds three bytes, so a limit of 3 reads it and a limit of 2 must give no value
    // rather than a truncated read.
    Check(os.ReadSmallFile(file, 3) == Bytes("abc") && !os.ReadSmallFile(file, 2), "a file over the limit is not read");
    Check(!os.CreateNewFile(file, Bytes("xyz")) && os.ReadBytes(file) == Bytes("abc"),
          "a new file is not created over an existing one");
    Check(os.CreateNewFile(file + ".tmp", Bytes("xyz")) && os.ReadBytes(file + ".tmp") == Bytes("xyz") &&
              os.RemoveFile(file + ".tmp"),
          "a new file is created");
    Check(os.WriteBytes(file + ".new", Bytes("new")) && os.MoveFileOver(file + ".new", file) &&
              os.ReadBytes(file) == Bytes("new") && !os.PathExists(file + ".new"),
          "a file is moved over an existing one");
    // When SetHiddenAttribute fails, attributes stays 0, and the check below fails because 0 is
    // not FILE_ATTRIBUTE_HIDDEN.
    DWORD attributes = os.SetHiddenAttribute(file) ? GetFileAttributesW(platform::win32::Wide(file).c_str()) : 0;
    // Wine adds the archive bit; Windows leaves hidden alone.
    Check((attributes & ~DWORD(FILE_ATTRIBUTE_ARCHIVE)) == FILE_ATTRIBUTE_HIDDEN, "hidden attribute and nothing else");
    Check(os.RemoveFile(file) && !os.PathExists(file), "a file is removed");
    Check(!os.ReadBytes(dir + "\\missing"), "a missing file reads as nothing");
}

void CodePage(platform::win32::Win32Platform& os) {
    // The expected bytes are spelled out, so the conversion is checked against fixed values rather
    // than against itself.
    Check(os.ToCodePage936("路径") == std::string("\xC2\xB7\xBE\xB6"), "路径 in code page 936");
    Check(os.FromCodePage936("D:\\\xC2\xBC\xCF\xF3") == std::string("D:\\录象"), "code page 936 back to text");
    // An empty result means refusal; a conversion that put substitute characters in place of
    // unencodable text would return a value and fail this check.
    Check(!os.ToCodePage936("Видео \xF0\x9F\x98\x80"), "text outside code page 936 is refused, not replaced");
    Check(!os.FromCodePage936("\xFF\xFF"), "invalid code page 936 bytes are refused");
}

// Runs of U+FFFD as one: where an ill-formed part ends is not settled
// between systems (Wine takes an overlong form's lead and second byte as one
// part, the Unicode standard each byte), what the text around it becomes is.
std::wstring OneReplacementPerRun(std::wstring text) {
    // The predicate matches only pairs of adjacent U+FFFD, so three in a row become one, while
    // repeated ordinary characters are kept.
    text.erase(std::unique(text.begin(), text.end(), [](wchar_t a, wchar_t b) { return a == 0xFFFD && b == 0xFFFD; }),
               text.end());
    return text;
}

// The program's own UTF-8/UTF-16 converter against the system's, on
// well-formed text and on each kind of ill-formed input.
void Utf() {
    struct Utf8Case {
        std::string bytes;
        // When false, the two conversions are compared after OneReplacementPerRun, so only the
        // text around each ill-formed run has to agree.
        bool parts_agreed;  // the number of U+FFFD too
    };
    const Utf8Case utf8_cases[] = {
        {"", true}, {"D:\\录象\\配置.ini", true}, {"a\U0001F600b\U0010FFFF", true},
        {"\x80", true}, {"x\xE4", true}, {"\xE4\xB8" "A", true}, {"\xC0\xAF", true}, {"\xF5\xFE\xFF", true},
        {"a\xF1\x80\x80\xE1\x80\xC2" "b\x80" "c\x80\xBF" "d", true},
        {"\xE0\x80\xAF", false}, {"\xF0\x8F\xBF\xBF", false}, {"\xED\xA0\x80", false},
        {"\xF4\x90\x80\x80" "z", false},
    };
    bool same = true;
    for (const Utf8Case& c : utf8_cases) {
        const std::string& utf8 = c.bytes;
        // The first call passes no buffer and returns the length needed; it is 0 for empty input
        // or a failure, and std::max keeps the string size from going negative.
        const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
        std::wstring system(size_t(std::max(n, 0)), L'\0');
        // The filling call is skipped when n is 0, so &system[0] is never used on an empty string.
        if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), &system[0], n);
        const std::u16string units = base::Utf8ToUtf16(utf8);
        // Each char16_t unit is widened into a wchar_t, which is 16 bits on Windows, so the two
        // strings compare unit by unit.
        const std::wstring ours(units.begin(), units.end());
        // The printed line gives the size, first byte and both lengths, enough to find the failing
        // case without dumping the text.
        if (c.parts_agreed ? ours != system : OneReplacementPerRun(ours) != OneReplacementPerRun(system)) {
            same = false;
            std::printf("UTF-8 to UTF-16 differs for %zu bytes beginning %02x: system %d units, ours %zu\n",
                        utf8.size(), utf8.empty() ? 0 : unsigned(uint8_t(utf8[0])), n, ours.size());
        }
    }
    Check(same, "UTF-8 to UTF-16 as the system converts it, ill-formed input included");
    // Besides well-formed text, the cases hold a lone high surrogate at the end, a lone low
    // surrogate at the start, and a high surrogate followed by a full pair.
    const std::wstring utf16_cases[] = {L"", L"路径", L"a\xD83D\xDE00", L"a\xD83D", L"\xDE00" L"b", L"\xD83D\xD83D\xDE00"};
    same = true;
    for (const std::wstring& wide : utf16_cases) {
        const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
        std::string system(size_t(std::max(n, 0)), '\0');
        if (n > 0) WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), &system[0], n, nullptr, nullptr);
        if (base::Utf16ToUtf8Replacing(std::u16string(wide.begin(), wide.end())) != system) {
            same = false;
            std::printf("UTF-16 to UTF-8 differs for %zu units\n", wide.size());
        }
    }
    Check(same, "UTF-16 to UTF-8 as the system converts it, unpaired surrogates included");
}

void Jpeg(platform::win32::Win32Platform& os, const std::string& dir) {
    const std::string bmp = dir + "\\temp.bmp", jpg = dir + "\\temp.jpg", gray = dir + "\\gray.jpg";
    // The write's result is not checked here; if it fails, the conversion check below fails
    // instead.
    os.WriteBytes(bmp, image::EncodeBmp(Bands()));
    Check(os.ConvertBmpToJpeg(bmp, jpg, false, 75), "BMP converted to JPEG");
    auto bytes = os.ReadBytes(jpg);
    // A JPEG file begins with the start-of-image marker FF D8.
    Check(bytes && bytes->size() > 4 && (*bytes)[0] == 0xFF && (*bytes)[1] == 0xD8, "the file is a JPEG");
    auto colour = os.DecodeImageFile(jpg);
    Check(colour && colour->width == 48 && colour->height == 24, "the JPEG decodes at the same size");
    // Columns 24 at rows 3 and 20 sit inside the red and blue bands, away from band edges where
    // lossy compression blurs colours; 24 per channel leaves room for that loss.
    if (colour)
        Check(Near(colour->at(24, 3), image::Rgb(220, 30, 30), 24) && Near(colour->at(24, 20), image::Rgb(20, 40, 210), 24),
              "colours survive, top band red and bottom band blue");
    Check(os.ConvertBmpToJpeg(bmp, gray, true, 75), "BMP converted to a gray JPEG");
    auto g = os.DecodeImageFile(gray);
    // Starts false when decoding failed or the width is wrong, so an image that did not decode
    // cannot pass as gray.
    bool all_gray = g.has_value() && g->width == 48;
    if (g)
        for (uint32_t p : g->pixels) all_gray = all_gray && ((p >> 16) & 0xFF) == ((p >> 8) & 0xFF) && ((p >> 8) & 0xFF) == (p & 0xFF);
    Check(all_gray, "the gray JPEG has gray pixels only");
    Check(!os.ConvertBmpToJpeg(dir + "\\nothing.bmp", jpg + "2", false, 75), "a missing source fails");
}

void Snapshot(platform::win32::Win32Platform& os) {
    // Copied by value, so the second snapshot below is compared with a separate picture.
    const image::Picture shot = os.SnapshotScreen();
    Check(shot.width == os.ScreenWidth() && shot.height == os.ScreenHeight() &&
              shot.pixels.size() == size_t(shot.width) * size_t(shot.height),
          "the snapshot is a picture of the screen's size");
    const image::Picture& again = os.SnapshotScreen();
    Check(again.width == shot.width && again.pixels == shot.pixels,
          "two snapshots of a still screen are equal pixel for pixel");
}

// A red band over the top of the screen shows in the top rows of the
// snapshot, opaque: rows copied bottom-up or alpha left at 0 show here.
void SnapshotRows(platform::win32::Win32Platform& os) {
    WNDCLASSW band_class{};
    band_class.lpfnWndProc = DefWindowProcW;
    band_class.hInstance = GetModuleHandleW(nullptr);
    // DefWindowProcW erases the background with this brush, so both windows paint solid red
    // without a window procedure of their own.
    band_class.hbrBackground = CreateSolidBrush(RGB(255, 0, 0));
    band_class.lpszClassName = L"SnapshotBand";
    RegisterClassW(&band_class);
    const int width = os.ScreenWidth(), height = os.ScreenHeight();
    // A topmost popup across the full width, 16 rows high, over the top of the screen.
    HWND band = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, band_class.lpszClassName, L"", WS_POPUP | WS_VISIBLE,
                                0, 0, width, 16, nullptr, nullptr, band_class.hInstance, nullptr);
    UpdateWindow(band);
    // A second red band further down, over the rows where the screen's read
    // in pieces has its seams: each of its rows must land where it belongs.
    constexpr int kLowTop = 37, kLowRows = 90;
    HWND low = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, band_class.lpszClassName, L"", WS_POPUP | WS_VISIBLE,
                               width / 4, kLowTop, width / 2, kLowRows, nullptr, nullptr, band_class.hInstance, nullptr);
    UpdateWindow(low);
    // Twenty rounds of dispatching messages and sleeping 25 ms, about half a second in total, so
    // both bands are painted before the snapshot.
    for (int i = 0; i < 20; ++i) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        Sleep(25);
    }
    const image::Picture& shot = os.SnapshotScreen();
    // Requiring height above 32 keeps row height−4 below the 16-row top band, where it must not be
    // red.
    const bool sized = shot.width == width && shot.height == height && height > 32;
    // A copy is kept, and every area snapshot below is compared against it.
    const image::Picture whole = shot;
    Check(sized && whole.at(width / 2, 4) == 0xFFFF0000u && whole.at(width / 2, height - 4) != 0xFFFF0000u,
          "the snapshot's first rows are the top of the screen, opaque");
    // Rows up to kLowTop + kLowRows + 16, that is 143, are scanned, so the screen must be taller
    // than that.
    bool rows_in_place = sized && height > kLowTop + kLowRows + 16;
    // From row 17, just under the top band: rows 37 to 126 must be red at the middle column and
    // every other row must not, while column width/4−1, one pixel left of the low band, is never
    // red.
    for (int y = 17; rows_in_place && y < kLowTop + kLowRows + 16; ++y) {
        const bool in_low = y >= kLowTop && y < kLowTop + kLowRows;
        rows_in_place = (whole.at(width / 2, y) == 0xFFFF0000u) == in_low &&
                        (whole.at(width / 4 - 1, y) == 0xFFFF0000u) == false;
    }
    Check(rows_in_place, "every row of the snapshot comes from its own row of the screen");

    // A part of the screen across the band's lower edge, one partly off the
    // screen, one wholly off it.
    struct Area {
        image::Rect asked, expected;
    };
    bool parts_match = sized;
    // The second area asks for 20×20 from (width−8, height−6) and must be cut to the 8×6 left on
    // screen; the third lies wholly off the screen and must give the whole screen.
    for (const Area& a : {Area{{width / 2 - 8, 8, 16, 16}, {width / 2 - 8, 8, 16, 16}},
                          Area{{width - 8, height - 6, 20, 20}, {width - 8, height - 6, 8, 6}},
                          Area{{-40, 10, 30, 30}, {0, 0, width, height}}}) {
        image::Rect taken;
        const image::Picture& part = os.SnapshotScreenArea(a.asked, taken);
        bool same = taken == a.expected && part.width == taken.width && part.height == taken.height;
        for (int y = 0; same && y < part.height; ++y)
            for (int x = 0; same && x < part.width; ++x) same = part.at(x, y) == whole.at(taken.left + x, taken.top + y);
        if (!same) std::printf("area at %d,%d of %dx%d: taken %d,%d of %dx%d\n", a.asked.left, a.asked.top,
                               a.asked.width, a.asked.height, taken.left, taken.top, taken.width, taken.height);
        parts_match = parts_match && same;
    }
    Check(parts_match, "a snapshot of a part of the screen is that part of the whole snapshot");
    DestroyWindow(low);
    DestroyWindow(band);
    // The brush is deleted only after both windows that paint with it are destroyed.
    DeleteObject(band_class.hbrBackground);
}

void EncoderSave(platform::win32::Win32Platform& os, const std::string& dir) {
    gif::GifEncoder encoder;
    gif::FileSink sink;
    // The encoder's scratch file is made through the platform in dir, named with prefix ~tovrik-
    // and suffix .rec; the error detail is dropped.
    sink.create_scratch = [&] {
        platform::FileError error;
        return os.CreateUniqueFile(dir, "~tovrik-", ".rec", error);
    };
    sink.write_file = [&](const std::string& p, platform::ByteSource& bytes, platform::Existing existing) {
        return os.WriteFileAtomically(p, bytes, existing);
    };
    encoder.SetFileSink(sink);
    const std::string target = dir + "\\录象.gif";
    // The target is filled in advance, so Save meets an existing file.
    os.WriteBytes(target, Bytes("older recording"));
    gif::GifHeaderInfo header;
    header.width = 48;
    header.height = 24;
    encoder.Begin(header);
    encoder.AddPicture({10}, Bands());
    encoder.Finish(20);
    const std::string scratch = encoder.scratch_path();
    // rfind with position 0 only matches at the start, so this is a prefix test on the scratch
    // path.
    Check(scratch.rfind(dir + "\\~tovrik-", 0) == 0 && os.PathExists(scratch), "the recording is kept in a file of ours");
    // While the encoder writes the scratch file, opening it held must give no handle.
    Check(os.OpenHeldFile(scratch) == nullptr, "a recording file being written cannot be taken by another");
    Check(encoder.Save(target, platform::Existing::Keep) == gif::Status::TargetExists, "Keep leaves a file there");
    Check(os.ReadBytes(target) == Bytes("older recording"), "the file there is untouched");
    Check(encoder.Save(target) == gif::Status::Ok, "the encoder saves over an existing file");
    auto bytes = os.ReadBytes(target);
    Check(bytes && bytes->size() > 6 && std::string(bytes->begin(), bytes->begin() + 6) == "GIF89a",
          "the saved file is the new GIF");
    // No file beginning ~录象.gif and ending .part may remain in the folder after the save.
    Check(os.FindFiles(dir, "~录象.gif", ".part").empty(), "no temporary file is left beside it");
    const gif::Status fresh = encoder.Save(dir + "\\新录象.gif", platform::Existing::Keep);
    // Printed before the check so that a failure shows the status and the system's last error
    // text.
    std::printf("keep on a new name: %s (%s)\n", gif::StatusText(fresh), platform::win32::LastErrorText().c_str());
    Check(fresh == gif::Status::Ok && os.PathExists(dir + "\\新录象.gif"), "Keep writes a new name");
    encoder.Reset();
    Check(!os.PathExists(scratch), "a reset removes the recording file");
    // Once the encoder is reset, the saved target is free to be opened held.
    auto left = os.OpenHeldFile(target);
    Check(left != nullptr, "a file nobody holds can be opened held");

    // Set to None first, so the checks below see only the value the calls report.
    platform::FileError error = platform::FileError::None;
    Check(os.CreateUniqueFile(dir + "\\missing", "x", ".rec", error) == nullptr &&
              error == platform::FileError::NotFound,
          "a missing folder is reported as missing");
    Check(os.CreateUniqueFile(target, "x", ".rec", error) == nullptr && error == platform::FileError::NotAFolder,
          "a file where the folder should be is reported as such");
    gif::MemoryFile one;
    // An empty range over an empty in-memory file: nothing to write, so only the kind of target
    // decides the result.
    platform::FileRangeSource none(one, 0, 0);
    Check(os.WriteFileAtomically(dir, none, platform::Existing::Replace) == platform::FileError::NotRegular,
          "a folder is never replaced by a file");
}

// The build for processors without SSE2 searches four entries a step where
// the processor has it, and must pick what the plain walk picks, of two
// equally near entries too: entries in pairs mirrored around the colours
// asked, among others.
void NearestSearch() {
    // A fixed seed makes every run test the same palette and queries; the upper bits of the state
    // are used through the shift by 8.
    uint32_t seed = 12345;
    auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % uint32_t(range));
    };
    std::vector<uint32_t> colors, queries;
    // Each pair is r−d and r+d around a query of r, with r in 28..227 and d in 1..27, so both stay
    // within 0..255; r=100 with d=5 gives entries 95 and 105, both 5 from the query, an exact tie.
    for (int i = 0; i < 90; ++i) {
        const int r = 28 + next(200), g = next(256), b = 28 + next(200), d = 1 + next(27);
        colors.push_back(image::Rgb(r - d, g, b));
        colors.push_back(image::Rgb(r + d, g, b));
        queries.push_back(image::Rgb(r, g, b));
    }
    // Sixty random entries and 20,000 random queries besides the mirrored pairs.
    for (int i = 0; i < 60; ++i) colors.push_back(image::Rgb(next(256), next(256), next(256)));
    for (int i = 0; i < 20000; ++i) queries.push_back(image::Rgb(next(256), next(256), next(256)));
    gif::Quantizer walk, vector;
    // The lane limit is static and set before each Clear and Build, so walk is built for one lane
    // a step and vector after it is raised to 8.
    gif::Quantizer::LimitSearchLanes(1);
    walk.Clear();
    for (uint32_t c : colors) walk.Add(c);
    walk.Build(256);
    gif::Quantizer::LimitSearchLanes(8);
    vector.Clear();
    for (uint32_t c : colors) vector.Add(c);
    vector.Build(256);
    // Even with a limit of 8, the search must report four entries a step.
    Check(vector.lanes_per_step() == 4, "the nearest-colour search takes four entries a step");
    // The palettes must match before the mapped entries are compared.
    bool same = walk.palette() == vector.palette();
    for (uint32_t c : queries) same = same && walk.Map(c) == vector.Map(c);
    Check(same, "four entries a step pick the entries the walk picks, ties included");
}

}  // namespace

int main() {
    static platform::win32::Win32Platform os(GetModuleHandleW(nullptr));
    // The checks' data folder under RunDir has a Chinese name, so every path used below passes
    // through wide-character conversion.
    const std::string dir = os.RunDir() + "\\检查-数据";
    // Files makes the data folder that Jpeg and EncoderSave write into, so it runs before them.
    Files(os, dir);
    CodePage(os);
    Utf();
    Jpeg(os, dir);
    Snapshot(os);
    SnapshotRows(os);
    EncoderSave(os, dir);
    NearestSearch();
    std::printf("%d passed, %d failed\n", passed, failed);
    std::fflush(stdout);
    // Any failed check gives exit code 1.
    return failed == 0 ? 0 : 1;
}
