#include "engine/core/ImageError.h"
#include "engine/formats/ClaimBound.h"
#include "engine/formats/Codecs.h"
#include "engine/formats/EncodingWriter.h"

#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <png.h>

namespace licytex {
namespace {

constexpr char kInvalidPng[] = "Cannot load image. Invalid or unexpected PNG image format.";
// libpng's own default refuses pictures wider or taller than a million pixels; the raster's limit is enough.
constexpr png_uint_32 kLargestSide = 0x7FFFFFFF;

using TPngErrorText = std::array<char, 200>;

[[noreturn]] void JumpOutOfLibpng(png_structp png, png_const_charp message)
{
    auto& text = *static_cast<TPngErrorText*>(png_get_error_ptr(png));
    std::snprintf(text.data(), text.size(), "%s", message);
    png_longjmp(png, 1);
}

// Warnings (a bad CRC in an ancillary chunk, an unknown sRGB profile) do not spoil the pixels.
void IgnoreWarning(png_structp, png_const_charp) {}

// The setjmp frame: nothing with a destructor may live here, longjmp would skip it.
template <typename TStep>
bool StepSucceeds(png_structp png, TStep& step)
{
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    step();
    return true;
}

enum class TPngDirection { Read, Write };

// Owns a libpng reader or writer with its info struct; every libpng call goes through Run.
class TPngSession {
public:
    explicit TPngSession(TPngDirection direction) : direction_(direction)
    {
        png_ = direction == TPngDirection::Read
                   ? png_create_read_struct(PNG_LIBPNG_VER_STRING, &errorText_, JumpOutOfLibpng, IgnoreWarning)
                   : png_create_write_struct(PNG_LIBPNG_VER_STRING, &errorText_, JumpOutOfLibpng, IgnoreWarning);
        if (png_)
            info_ = png_create_info_struct(png_);
        if (!info_) {
            Destroy();
            throw EImageError("Out of memory");
        }
    }
    ~TPngSession() { Destroy(); }
    TPngSession(const TPngSession&) = delete;
    TPngSession& operator=(const TPngSession&) = delete;

    png_structp Png() const { return png_; }
    png_infop Info() const { return info_; }

    template <typename TStep>
    void Run(TStep step)
    {
        if (!StepSucceeds(png_, step))
            ThrowFailure();
    }

    [[noreturn]] void ThrowFailure() const
    {
        if (direction_ == TPngDirection::Read)
            throw EImageError(kInvalidPng);
        throw EImageError("Cannot save the PNG image: " + std::string(errorText_.data()));
    }

private:
    void Destroy()
    {
        if (direction_ == TPngDirection::Read)
            png_destroy_read_struct(&png_, &info_, nullptr);
        else
            png_destroy_write_struct(&png_, &info_);
    }

    TPngDirection direction_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    TPngErrorText errorText_{};
};

// libpng decodes straight into the raster's rows.
std::vector<png_bytep> RowPointers(TBitmap32& image)
{
    std::vector<png_bytep> rows(std::size_t(image.Height()));
    for (int y = 0; y < image.Height(); ++y)
        rows[std::size_t(y)] = reinterpret_cast<png_bytep>(image.ScanLine(y));
    return rows;
}

struct TPngInput {
    std::span<const std::uint8_t> Data;
    std::size_t Position = 0;
};

void ReadFromMemory(png_structp png, png_bytep target, std::size_t length)
{
    auto& input = *static_cast<TPngInput*>(png_get_io_ptr(png));
    if (length > input.Data.size() - input.Position)
        png_error(png, "Unexpected end of file");
    std::memcpy(target, input.Data.data() + input.Position, length);
    input.Position += length;
}

// Every colour type and depth arrives as B,G,R,A bytes, 8 bits each: exactly a TColor32 row.
void AskForColor32Rows(png_structp png)
{
    png_set_expand(png);  // palette to RGB, grey below 8 bits to 8 bits, tRNS to alpha
    png_set_gray_to_rgb(png);
    png_set_scale_16(png);
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
}

// The bytes of the rows as stored, before filtering: what the compressed data must inflate to.
std::uint64_t StoredPixelBytes(png_structp png, png_infop info)
{
    return std::uint64_t(png_get_image_width(png, info)) * png_get_image_height(png, info) *
           png_get_bit_depth(png, info) * png_get_channels(png, info) / 8;
}

bool CarriesAlpha(png_structp png, png_infop info)
{
    return (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
}

bool TryAppend(TByteStream& stream, png_const_bytep data, std::size_t length) noexcept
{
    try {
        stream.insert(stream.end(), data, data + length);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void AppendToStream(png_structp png, png_bytep data, std::size_t length)
{
    if (!TryAppend(*static_cast<TByteStream*>(png_get_io_ptr(png)), data, length))
        png_error(png, "Out of memory");
}

void NothingToFlush(png_structp) {}

// RGB rows, 8 bits a sample, compressed as libpng goes; what it has handed out so far is the start of the
// file.
class TPngRowEncoder final : public TRowEncoder {
public:
    explicit TPngRowEncoder(TSize size) : session_(TPngDirection::Write)
    {
        if (size.Width == 0 || size.Height == 0)
            throw EImageError("Cannot save a picture of zero width or height as a PNG image.");
        png_structp png = session_.Png();
        png_infop info = session_.Info();
        session_.Run([&] {
            png_set_write_fn(png, &out_, AppendToStream, NothingToFlush);
            png_set_user_limits(png, kLargestSide, kLargestSide);
            png_set_IHDR(png, info, png_uint_32(size.Width), png_uint_32(size.Height), 8, PNG_COLOR_TYPE_RGB,
                         PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            // Fitting deflates the start of every round too large, so zlib takes half of the job's
            // time. On photos, level 5 against the default 6 kept every fitted size and cost about
            // 1 % of the file, at up to 45 % less time.
            png_set_compression_level(png, 5);
            png_write_info(png, info);
            // Rows are B,G,R,A: swap to R,G,B and strip the alpha byte.
            png_set_bgr(png);
            png_set_filler(png, 0, PNG_FILLER_AFTER);
        });
        width_ = std::size_t(size.Width);
    }

    void WriteRows(const TColor32* rows, int count) override
    {
        rowPointers_.resize(std::size_t(count));
        for (std::size_t i = 0; i < rowPointers_.size(); ++i)
            // libpng only reads the rows it writes.
            rowPointers_[i] = reinterpret_cast<png_bytep>(const_cast<TColor32*>(rows + i * width_));
        session_.Run([&] { png_write_rows(session_.Png(), rowPointers_.data(), png_uint_32(count)); });
    }
    std::size_t BytesWritten() const override { return out_.size(); }
    TByteStream Finish() override
    {
        session_.Run([&] { png_write_end(session_.Png(), nullptr); });
        return std::move(out_);
    }

private:
    TPngSession session_;
    TByteStream out_;
    std::size_t width_ = 0;
    std::vector<png_bytep> rowPointers_;
};

std::unique_ptr<TRowEncoder> NewPngRowEncoder(TSize size) { return std::make_unique<TPngRowEncoder>(size); }

}  // namespace

TDecodedPicture ReadPng(std::span<const std::uint8_t> file)
{
    TPngSession session(TPngDirection::Read);
    png_structp png = session.Png();
    png_infop info = session.Info();
    TPngInput input{file};
    session.Run([&] {
        png_set_read_fn(png, &input, ReadFromMemory);
        png_read_info(png, info);
    });
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    CheckPictureSize(width, height, file.size());
    CheckClaim(StoredPixelBytes(png, info), file.size(), kDeflateBest);

    TDecodedPicture picture;
    picture.HasAlphaByte = CarriesAlpha(png, info);
    session.Run([&] {
        AskForColor32Rows(png);
        png_read_update_info(png, info);
    });
    // libpng writes the rows straight into the raster, so they must be exactly raster rows.
    if (png_get_rowbytes(png, info) != std::size_t(width) * sizeof(TColor32))
        session.ThrowFailure();
    picture.Image.SetSize(int(width), int(height));
    std::vector<png_bytep> rows = RowPointers(picture.Image);
    session.Run([&] {
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
    });
    return picture;
}

std::unique_ptr<TGraphic> NewPngWriter() { return NewRowEncodingWriter(NewPngRowEncoder); }

}  // namespace licytex
