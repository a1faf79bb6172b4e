// Image files through WIC: BMP to JPEG (optionally gray) and decoding any
// image file into a 32-bit BGRA picture.
#include "platform/win32/win32_platform.h"  // <windows.h> before the other SDK headers

#include <objbase.h>
#include <oleauto.h>
#include <wincodec.h>

#include "platform/win32/text.h"

namespace platform::win32 {

namespace {

// Releases a COM pointer at scope end.
template <class T>
struct Com {
    // The owned pointer: null until a creating call fills it through out(), then released once, by
    // the destructor.
    T* p = nullptr;
    ~Com() {
        if (p) p->Release();
    }
    T** out() { return &p; }
    T* operator->() const { return p; }
};

// Turns an HRESULT into a bool and, on failure, leaves what and the code in the last-error note,
// so each step below can end the function with a plain false.
bool Check(HRESULT hr, const char* what) {
    if (SUCCEEDED(hr)) return true;
    NoteError(what, static_cast<unsigned long>(hr));
    return false;
}

bool Factory(Com<IWICImagingFactory>& factory) {
    return Check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                  reinterpret_cast<void**>(factory.out())),
                 "CoCreateInstance WICImagingFactory");
}

// Only frame 0 is read, so an animated GIF or a multi-page TIFF gives just its first image.
bool FirstFrame(IWICImagingFactory* factory, const std::wstring& path, Com<IWICBitmapFrameDecode>& frame) {
    Com<IWICBitmapDecoder> decoder;
    if (!Check(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                                  WICDecodeMetadataCacheOnDemand, decoder.out()),
               "CreateDecoderFromFilename"))
        return false;
    return Check(decoder->GetFrame(0, frame.out()), "GetFrame");
}

}  // namespace

bool Win32Platform::ConvertBmpToJpeg(const std::string& bmp_path, const std::string& jpeg_path, bool grayscale,
                                     int quality) {
    Com<IWICImagingFactory> factory;
    if (!Factory(factory)) return false;
    Com<IWICBitmapFrameDecode> frame;
    if (!FirstFrame(factory.p, Wide(bmp_path), frame)) return false;

    // Does not own anything: it points at whichever Com holds the current stage, and all of them
    // live until the function returns.
    IWICBitmapSource* source = frame.p;
    Com<IWICFormatConverter> gray;
    if (grayscale) {
        if (!Check(factory->CreateFormatConverter(gray.out()), "CreateFormatConverter") ||
            !Check(gray->Initialize(frame.p, GUID_WICPixelFormat8bppGray, WICBitmapDitherTypeNone, nullptr, 0.0,
                                    WICBitmapPaletteTypeCustom),
                   "FormatConverter gray"))
            return false;
        source = gray.p;
    }
    // Read after the optional gray step, which keeps the frame's size.
    UINT width = 0, height = 0;
    if (!Check(source->GetSize(&width, &height), "GetSize")) return false;

    Com<IWICStream> stream;
    if (!Check(factory->CreateStream(stream.out()), "CreateStream") ||
        !Check(stream->InitializeFromFilename(Wide(jpeg_path).c_str(), GENERIC_WRITE), "InitializeFromFilename"))
        return false;
    Com<IWICBitmapEncoder> encoder;
    if (!Check(factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, encoder.out()), "CreateEncoder") ||
        !Check(encoder->Initialize(stream.p, WICBitmapEncoderNoCache), "Encoder Initialize"))
        return false;
    Com<IWICBitmapFrameEncode> target;
    Com<IPropertyBag2> properties;
    if (!Check(encoder->CreateNewFrame(target.out(), properties.out()), "CreateNewFrame")) return false;

    // Clamped into 1..100 and scaled to 0..1: 85 gives 0.85, 0 gives 0.01 and 150 gives 1.0.
    if (quality < 1) quality = 1;
    if (quality > 100) quality = 100;
    PROPBAG2 option{};
    option.pstrName = const_cast<LPOLESTR>(L"ImageQuality");
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_R4;
    value.fltVal = static_cast<float>(quality) / 100.0f;
    // A failed write is noted but does not stop the conversion.
    Check(properties->Write(1, &option, &value), "ImageQuality");

    if (!Check(target->Initialize(properties.p), "Frame Initialize") ||
        !Check(target->SetSize(width, height), "SetSize"))
        return false;
    // Gray output stays 8-bit gray; any other picture is asked for as 24-bit BGR.
    WICPixelFormatGUID wanted = grayscale ? GUID_WICPixelFormat8bppGray : GUID_WICPixelFormat24bppBGR;
    if (!Check(target->SetPixelFormat(&wanted), "SetPixelFormat")) return false;

    // Hand the encoder exactly the format it settled on.
    Com<IWICFormatConverter> converted;
    WICPixelFormatGUID have{};
    source->GetPixelFormat(&have);
    // For gray output the source is already 8-bit gray, so no second converter is made; a 32-bit
    // BMP, for example, is converted to 24-bit BGR here.
    if (!IsEqualGUID(have, wanted)) {
        if (!Check(factory->CreateFormatConverter(converted.out()), "CreateFormatConverter") ||
            !Check(converted->Initialize(source, wanted, WICBitmapDitherTypeNone, nullptr, 0.0,
                                         WICBitmapPaletteTypeCustom),
                   "FormatConverter frame"))
            return false;
        source = converted.p;
    }
    // The order matters: pixels first, then the frame's commit, then the encoder's, which
    // completes the file; the first failure stops the chain.
    return Check(target->WriteSource(source, nullptr), "WriteSource") && Check(target->Commit(), "Frame Commit") &&
           Check(encoder->Commit(), "Encoder Commit");
}

std::optional<image::Picture> Win32Platform::DecodeImageFile(const std::string& path) {
    Com<IWICImagingFactory> factory;
    if (!Factory(factory)) return std::nullopt;
    Com<IWICBitmapFrameDecode> frame;
    if (!FirstFrame(factory.p, Wide(path), frame)) return std::nullopt;
    Com<IWICFormatConverter> bgra;
    if (!Check(factory->CreateFormatConverter(bgra.out()), "CreateFormatConverter") ||
        !Check(bgra->Initialize(frame.p, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                WICBitmapPaletteTypeCustom),
               "FormatConverter BGRA"))
        return std::nullopt;
    UINT width = 0, height = 0;
    // Each side must be 1..32768 and the area at most 2^27 pixels, so 32768 x 4096 passes and
    // 32768 x 4097 fails; the copy is then at most 512 MiB, and stride * height fits a UINT.
    if (!Check(bgra->GetSize(&width, &height), "GetSize") || width == 0 || height == 0 || width > 32768 ||
        height > 32768 || static_cast<uint64_t>(width) * height > (uint64_t(1) << 27))
        return std::nullopt;
    image::Picture picture(static_cast<int>(width), static_cast<int>(height));
    // Four bytes per BGRA pixel with the rows packed: a width of 640 gives a stride of 2560, and
    // 640 x 480 copies 1,228,800 bytes.
    const UINT stride = width * 4;
    // The null rectangle asks for the whole converted image.
    if (!Check(bgra->CopyPixels(nullptr, stride, stride * height, reinterpret_cast<BYTE*>(picture.pixels.data())),
               "CopyPixels"))
        return std::nullopt;
    return picture;
}

}  // namespace platform::win32
