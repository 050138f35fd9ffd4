#include "engine/formats/Jpeg.h"
#include "engine/core/ImageError.h"
#include "engine/formats/ClaimBound.h"
#include "engine/formats/Codecs.h"
#include "engine/formats/ExifOrientation.h"

#include <algorithm>
#include <csetjmp>
#include <new>
#include <string>
#include <vector>

#include <cstdio>  // jpeglib.h needs FILE declared first
#include <jerror.h>
#include <jpeglib.h>

namespace licytex {
namespace {

// libjpeg's error_exit must not return: it jumps back to the guarded step that failed.
struct TJpegErrorTrap {
    jpeg_error_mgr Manager;
    std::jmp_buf Return;
};

[[noreturn]] void JumpOutOfLibjpeg(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<TJpegErrorTrap*>(info->err)->Return, 1);
}

// Warnings (a truncated file, junk between markers) are not worth failing a picture for.
void IgnoreMessage(j_common_ptr, int) {}

// The setjmp frame: nothing with a destructor may live here, longjmp would skip it.
template <typename TStep>
bool StepSucceeds(TJpegErrorTrap& trap, TStep& step)
{
    if (setjmp(trap.Return) != 0)
        return false;
    step();
    return true;
}

void Create(jpeg_compress_struct& info) { jpeg_create_compress(&info); }
void Create(jpeg_decompress_struct& info) { jpeg_create_decompress(&info); }

// Owns a libjpeg compressor or decompressor; every libjpeg call goes through Run.
template <typename TInfo>
class TJpegSession {
public:
    TJpegSession()
    {
        info_.err = jpeg_std_error(&trap_.Manager);
        trap_.Manager.error_exit = JumpOutOfLibjpeg;
        trap_.Manager.emit_message = IgnoreMessage;
        Run([this] { Create(info_); });
    }
    ~TJpegSession() { jpeg_destroy(reinterpret_cast<j_common_ptr>(&info_)); }
    TJpegSession(const TJpegSession&) = delete;
    TJpegSession& operator=(const TJpegSession&) = delete;

    TInfo& Info() { return info_; }

    template <typename TStep>
    void Run(TStep step)
    {
        if (!StepSucceeds(trap_, step))
            throw EImageError("JPEG error #" + std::to_string(trap_.Manager.msg_code));
    }

private:
    TJpegErrorTrap trap_{};
    TInfo info_{};
};

// The light an ink sample lets through. Adobe stores it inverted already (255 means no ink); other writers store
// the ink itself.
unsigned LightOf(JSAMPLE sample, bool invertedInk) { return invertedInk ? sample : 255u - sample; }

std::uint8_t ThroughBlack(unsigned light, unsigned blackLight)
{
    return std::uint8_t((light * blackLight + 127) / 255);
}

void ConvertInkRow(const std::vector<JSAMPLE>& ink, TColor32* pixels, bool invertedInk)
{
    for (std::size_t x = 0; x < ink.size() / 4; ++x) {
        const JSAMPLE* cmyk = &ink[x * 4];
        const unsigned black = LightOf(cmyk[3], invertedInk);
        const auto channel = [&](int i) { return ThroughBlack(LightOf(cmyk[i], invertedInk), black); };
        pixels[x] = Color32(channel(0), channel(1), channel(2));
    }
}

bool HoldsInk(const jpeg_decompress_struct& info)
{
    return info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
}

// The 8 × 8 blocks of every component, each coded at least once. Arithmetic coding could take less than a bit a block,
// but only for a picture flatter than any photograph: such files are held to the Huffman rate too.
std::uint64_t BlockCount(const jpeg_decompress_struct& info)
{
    std::uint64_t blocks = 0;
    for (int i = 0; i < info.num_components; ++i)
        blocks += std::uint64_t(info.comp_info[i].width_in_blocks) * info.comp_info[i].height_in_blocks;
    return blocks;
}

constexpr unsigned kScaleEighths = 8;

// The fewest eighths of the stored size (1, 2, 4 or 8, libjpeg's fastest reductions) that, fitted
// into cover, need no enlarging.
unsigned DisplayScaleEighths(const jpeg_decompress_struct& info, TSize cover)
{
    const double needed = std::min(double(cover.Width) / info.image_width, double(cover.Height) / info.image_height);
    unsigned eighths = 1;
    while (eighths < kScaleEighths && eighths < needed * kScaleEighths)
        eighths *= 2;
    return eighths;
}

void ChooseDecoding(jpeg_decompress_struct& info, std::optional<TSize> cover)
{
    info.scale_num = cover ? DisplayScaleEighths(info, *cover) : kScaleEighths;
    info.scale_denom = kScaleEighths;
    info.dct_method = JDCT_FLOAT;
    info.do_block_smoothing = TRUE;
    // B,G,R,A with A = 255 is exactly a TColor32 row, so colour pictures decode straight into the raster.
    info.out_color_space = HoldsInk(info) ? JCS_CMYK : JCS_EXT_BGRA;
}

void ReadRows(TJpegSession<jpeg_decompress_struct>& jpeg, TBitmap32& image, int count)
{
    jpeg_decompress_struct& info = jpeg.Info();
    const bool ink = info.out_color_space == JCS_CMYK;
    std::vector<JSAMPLE> inkRow(ink ? std::size_t(info.output_width) * 4 : 0);
    for (int row = 0; row < count && info.output_scanline < info.output_height; ++row) {
        TColor32* pixels = image.ScanLine(int(info.output_scanline));
        JSAMPROW target = ink ? inkRow.data() : reinterpret_cast<JSAMPROW>(pixels);
        jpeg.Run([&] { jpeg_read_scanlines(&info, &target, 1); });
        if (ink)
            ConvertInkRow(inkRow, pixels, info.saw_Adobe_marker);
    }
}

// Collects the compressed bytes in one buffer that doubles whenever libjpeg fills it; what is
// filled so far is the start of the file.
class TGrowingDestination : public jpeg_destination_mgr {
public:
    TGrowingDestination() : jpeg_destination_mgr{nullptr, 0, Start, Grow, End} {}

    std::size_t Filled() const { return bytes_.size() - free_in_buffer; }
    TByteStream TakeBytes() { return std::move(bytes_); }

private:
    static constexpr std::size_t kFirstSize = 4096;

    static TGrowingDestination& Of(j_compress_ptr info) { return static_cast<TGrowingDestination&>(*info->dest); }
    static void Start(j_compress_ptr info) { Of(info).Resize(info, kFirstSize, 0); }
    static boolean Grow(j_compress_ptr info)
    {
        TGrowingDestination& destination = Of(info);
        destination.Resize(info, destination.bytes_.size() * 2, destination.bytes_.size());
        return TRUE;
    }
    static void End(j_compress_ptr info) { Of(info).bytes_.resize(Of(info).Filled()); }

    // A buffer that cannot grow is libjpeg's out-of-memory error, which jumps back like any other.
    void Resize(j_compress_ptr info, std::size_t size, std::size_t filled)
    {
        bool resized = true;
        try {
            bytes_.resize(size);
        } catch (const std::bad_alloc&) {
            resized = false;
        }
        if (!resized) {
            info->err->msg_code = JERR_OUT_OF_MEMORY;
            info->err->error_exit(reinterpret_cast<j_common_ptr>(info));
        }
        next_output_byte = bytes_.data() + filled;
        free_in_buffer = size - filled;
    }

    TByteStream bytes_;
};

TByteStream EncodeJpeg(const TBitmap32& raster)
{
    if (raster.Empty())
        return {};
    TJpegCompressor compressor(raster.Width(), raster.Height());
    compressor.WriteRows(raster.Bits(), raster.Height());
    return compressor.Finish();
}

std::unique_ptr<TRowEncoder> NewJpegRowEncoder(TSize size)
{
    if (std::max(size.Width, size.Height) > JPEG_MAX_DIMENSION)
        return nullptr;
    return std::make_unique<TJpegCompressor>(size.Width, size.Height);
}

// The JPEG file writer: a class of its own so that IsJpegWriter can tell it from the others. Its row
// encoders need a picture with pixels; an empty one makes an empty file.
class TJpegWriter final : public TGraphic {
public:
    void AssignRaster(const TBitmap32& raster) override { file_ = EncodeJpeg(raster); }
    void EncodeToStream(TByteStream& stream) override { stream.insert(stream.end(), file_.begin(), file_.end()); }
    TRowEncoderFactory RowEncoders() const override { return NewJpegRowEncoder; }

private:
    TByteStream file_;
};

// Fails for a picture too large to hold, or larger than the file's bytes can make, before anything is decoded.
void ReadHeader(TJpegSession<jpeg_decompress_struct>& jpeg, std::span<const std::uint8_t> file)
{
    jpeg_decompress_struct& info = jpeg.Info();
    jpeg.Run([&] {
        jpeg_mem_src(&info, file.data(), file.size());
        jpeg_read_header(&info, TRUE);
    });
    CheckPictureSize(info.image_width, info.image_height, file.size());
    CheckClaim(BlockCount(info), file.size(), kJpegBlocksBest);
}

}  // namespace

void CheckJpegHeader(std::span<const std::uint8_t> file)
{
    TJpegSession<jpeg_decompress_struct> jpeg;
    ReadHeader(jpeg, file);
}

struct TJpegDecoder::TState {
    TJpegSession<jpeg_decompress_struct> Jpeg;
};

TJpegDecoder::TJpegDecoder(std::span<const std::uint8_t> file, std::optional<TSize> cover)
    : state_(std::make_unique<TState>())
{
    TJpegSession<jpeg_decompress_struct>& jpeg = state_->Jpeg;
    jpeg_decompress_struct& info = jpeg.Info();
    ReadHeader(jpeg, file);
    ChooseDecoding(info, cover);
    jpeg.Run([&] { jpeg_start_decompress(&info); });
}

TJpegDecoder::~TJpegDecoder() = default;

int TJpegDecoder::Width() const { return int(state_->Jpeg.Info().output_width); }
int TJpegDecoder::Height() const { return int(state_->Jpeg.Info().output_height); }
TSize TJpegDecoder::StoredSize() const
{
    return {int(state_->Jpeg.Info().image_width), int(state_->Jpeg.Info().image_height)};
}
int TJpegDecoder::RowsDecoded() const { return int(state_->Jpeg.Info().output_scanline); }

void TJpegDecoder::DecodeRows(TBitmap32& raster, int count) { ReadRows(state_->Jpeg, raster, count); }

void TJpegDecoder::Finish()
{
    state_->Jpeg.Run([&] { jpeg_finish_decompress(&state_->Jpeg.Info()); });
}

namespace {

// The rows come in the order the file stores them; the picture is then brought upright.
TDecodedPicture DecodeWhole(TJpegDecoder& decoder, TOrientation orientation)
{
    TDecodedPicture picture;
    picture.Image.SetSizeForOverwrite(decoder.Width(), decoder.Height());
    decoder.DecodeRows(picture.Image, decoder.Height());
    decoder.Finish();
    if (orientation != TOrientation::Upright)
        picture.Image = Oriented(picture.Image, orientation);
    picture.Opaque = true;
    return picture;
}

}  // namespace

TDecodedPicture ReadJpeg(std::span<const std::uint8_t> file)
{
    TJpegDecoder decoder(file);
    return DecodeWhole(decoder, JpegOrientation(file));
}

TJpegForDisplay ReadJpegForDisplay(std::span<const std::uint8_t> file, TSize cover)
{
    const TOrientation orientation = JpegOrientation(file);
    // The scale is chosen for the stored picture, which a turn has lying on its side.
    TJpegDecoder decoder(file, OrientedSize(cover, orientation));
    return {DecodeWhole(decoder, orientation), OrientedSize(decoder.StoredSize(), orientation)};
}

struct TJpegCompressor::TState {
    TGrowingDestination Destination;  // first: libjpeg may use it until the session is destroyed
    TJpegSession<jpeg_compress_struct> Jpeg;
};

TJpegCompressor::TJpegCompressor(int width, int height, TJpegCoding coding) : state_(std::make_unique<TState>())
{
    jpeg_compress_struct& info = state_->Jpeg.Info();
    info.dest = &state_->Destination;
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    // The fourth byte of B,G,R,X input is skipped, which drops the alpha without compositing.
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX;
    state_->Jpeg.Run([&] {
        jpeg_set_defaults(&info);
        info.dct_method = JDCT_FLOAT;
        jpeg_set_quality(&info, coding.Quality, TRUE);
        if (coding.Progressive) {
            jpeg_simple_progression(&info);
            info.optimize_coding = TRUE;
        }
        jpeg_start_compress(&info, TRUE);
    });
}

TJpegCompressor::~TJpegCompressor() = default;

void TJpegCompressor::WriteRows(const TColor32* rows, int count)
{
    jpeg_compress_struct& info = state_->Jpeg.Info();
    std::vector<JSAMPROW> pointers(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < pointers.size(); ++i)
        // libjpeg only reads its input rows.
        pointers[i] = reinterpret_cast<JSAMPROW>(const_cast<TColor32*>(rows + i * info.image_width));
    state_->Jpeg.Run([&] { jpeg_write_scanlines(&info, pointers.data(), JDIMENSION(count)); });
}

std::size_t TJpegCompressor::BytesWritten() const { return state_->Destination.Filled(); }

TByteStream TJpegCompressor::Finish()
{
    state_->Jpeg.Run([&] { jpeg_finish_compress(&state_->Jpeg.Info()); });
    return state_->Destination.TakeBytes();
}

bool ReadsJpeg(const TFormatClass& formatClass) { return formatClass.Name == "TJPEGImage"; }

bool IsJpegWriter(const TGraphic& writer) { return dynamic_cast<const TJpegWriter*>(&writer) != nullptr; }

std::unique_ptr<TGraphic> NewJpegWriter() { return std::make_unique<TJpegWriter>(); }

}  // namespace licytex
