#include "engine/core/ImageError.h"
#include "engine/formats/ClaimBound.h"
#include "engine/formats/Codecs.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <memory>
#include <string>

namespace licytex {
namespace {

// A lossy macroblock of 16 × 16 pixels codes at least two boolean decisions, its luma and chroma prediction modes,
// and a decision of 8-bit probability costs more than log2(255/254) > 1/177 bit: a byte, with the coder's first
// bit to spare, carries fewer than 800 macroblocks. Lossless pictures have no such bound: a prefix code of one
// symbol costs no bit at all, and only CheckPictureSize's floor holds them.
constexpr TBestRatio kLossyBest{800 * 16 * 16, 1};
constexpr int kLossyFormat = 1;  // WebPBitstreamFeatures::format

[[noreturn]] void Fail(const std::string& what) { throw EImageError("WebP error: " + what); }

std::string StatusText(VP8StatusCode status)
{
    switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY:
        return "out of memory";
    case VP8_STATUS_UNSUPPORTED_FEATURE:
        return "unsupported feature";
    case VP8_STATUS_NOT_ENOUGH_DATA:
        return "the picture's data ends early";
    default:
        return "damaged picture data";
    }
}

struct TDemuxDeleter {
    void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};
using TDemux = std::unique_ptr<WebPDemuxer, TDemuxDeleter>;

TDemux ParseContainer(const WebPData& data)
{
    WebPDemuxState state = WEBP_DEMUX_PARSE_ERROR;
    TDemux demux(WebPDemuxPartial(&data, &state));
    if (state == WEBP_DEMUX_PARSE_ERROR)
        Fail("not a WebP file, or its chunks are damaged");
    if (!demux || state != WEBP_DEMUX_DONE)
        Fail("the file ends early");
    return demux;
}

// The first frame, of an animation or of a still picture.
struct TFirstFrame {
    WebPIterator Frame{};
    explicit TFirstFrame(const WebPDemuxer& demux)
    {
        if (!WebPDemuxGetFrame(&demux, 1, &Frame))
            Fail("no picture in the file");
    }
    ~TFirstFrame() { WebPDemuxReleaseIterator(&Frame); }
    TFirstFrame(const TFirstFrame&) = delete;
    TFirstFrame& operator=(const TFirstFrame&) = delete;
};

bool IsLossy(const WebPData& frame)
{
    WebPBitstreamFeatures features;
    const VP8StatusCode status = WebPGetFeatures(frame.bytes, frame.size, &features);
    if (status != VP8_STATUS_OK)
        Fail(StatusText(status));
    return features.format == kLossyFormat;
}

// Canvas that the first frame leaves uncovered stays transparent: an animation's background colour is only a hint. A
// frame that covers it all sets every pixel itself, so a damaged one fails without touching the raster's memory.
void SizeCanvas(const WebPIterator& frame, std::uint32_t width, std::uint32_t height, TBitmap32& raster)
{
    if (std::uint32_t(frame.width) == width && std::uint32_t(frame.height) == height)
        raster.SetSizeForOverwrite(int(width), int(height));
    else
        raster.SetSize(int(width), int(height));
}

// Decodes the frame straight into its place on the raster, as B, G, R and A bytes: exactly TColor32 pixels.
void DecodeInto(const WebPIterator& frame, TBitmap32& raster)
{
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        Fail("library version mismatch");
    WebPRGBABuffer& target = config.output.u.RGBA;
    config.output.colorspace = MODE_BGRA;
    config.output.is_external_memory = 1;
    target.rgba = reinterpret_cast<std::uint8_t*>(raster.ScanLine(frame.y_offset) + frame.x_offset);
    target.stride = raster.Width() * int(sizeof(TColor32));
    target.size = std::size_t(target.stride) * std::size_t(frame.height - 1) + std::size_t(frame.width) * 4;
    const VP8StatusCode status = WebPDecode(frame.fragment.bytes, frame.fragment.size, &config);
    if (status != VP8_STATUS_OK)
        Fail(StatusText(status));
}

}  // namespace

TDecodedPicture ReadWebp(std::span<const std::uint8_t> file)
{
    const WebPData data{file.data(), file.size()};
    const TDemux demux = ParseContainer(data);
    const TFirstFrame first(*demux);
    const WebPIterator& frame = first.Frame;
    const std::uint32_t width = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH);
    const std::uint32_t height = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT);
    CheckPictureSize(width, height, file.size());
    if (frame.x_offset < 0 || frame.y_offset < 0 || frame.width <= 0 || frame.height <= 0 ||
        std::uint32_t(frame.x_offset + frame.width) > width || std::uint32_t(frame.y_offset + frame.height) > height)
        Fail("the first frame lies outside the canvas");
    if (IsLossy(frame.fragment))
        CheckClaim(std::uint64_t{width} * height, file.size(), kLossyBest);

    // libwebp gives every pixel its alpha, 255 where the file has none.
    TDecodedPicture picture;
    picture.HasAlphaByte = true;
    SizeCanvas(frame, width, height, picture.Image);
    DecodeInto(frame, picture.Image);
    return picture;
}

}  // namespace licytex
