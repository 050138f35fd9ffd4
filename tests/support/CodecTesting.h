#pragma once

#include "engine/core/ImageError.h"
#include "engine/formats/FileFormatList.h"
#include "engine/formats/Graphic.h"
#include "engine/formats/RasterConversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iomanip>
#include <memory>
#include <span>
#include <sstream>
#include <string>

namespace licytex::test {

// The file a writer makes of the raster.
inline TByteStream Encode(TGraphic& writer, const TBitmap32& raster)
{
    writer.AssignRaster(raster);
    TByteStream bytes;
    writer.EncodeToStream(bytes);
    return bytes;
}

// The message a reader fails with, or "" when it decodes the file.
inline std::string ReadError(TReader read, std::span<const std::uint8_t> file)
{
    try {
        read(file);
    } catch (const EImageError& error) {
        return error.what();
    }
    return "";
}

// The file with value stored little-endian in byteCount bytes at offset.
inline TByteStream Patched(TByteStream file, std::size_t offset, std::uint64_t value, int byteCount)
{
    for (int i = 0; i < byteCount; ++i)
        file.at(offset + std::size_t(i)) = std::uint8_t(value >> (8 * i));
    return file;
}

// The raster that loading a file of the bitmap family gives for this decoded picture.
inline TBitmap32 BitmapRaster(TDecodedPicture decoded)
{
    TBitmap32 raster;
    ConvertToRaster(std::move(decoded), TRasterRule::Bitmap, raster);
    return raster;
}

inline std::string HexPixel(TColor32 pixel)
{
    std::ostringstream text;
    text << std::uppercase << std::hex << std::setw(8) << std::setfill('0') << pixel;
    return text.str();
}

// Equal sizes and pixels; otherwise the failure names the first pixel that differs.
inline testing::AssertionResult SamePixels(const TBitmap32& actual, const TBitmap32& expected)
{
    if (actual.Width() != expected.Width() || actual.Height() != expected.Height())
        return testing::AssertionFailure() << "size " << actual.Width() << "x" << actual.Height() << ", expected "
                                           << expected.Width() << "x" << expected.Height();
    for (int y = 0; y < actual.Height(); ++y)
        for (int x = 0; x < actual.Width(); ++x)
            if (actual.Pixel(x, y) != expected.Pixel(x, y))
                return testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << HexPixel(actual.Pixel(x, y)) << ", expected "
                       << HexPixel(expected.Pixel(x, y));
    return testing::AssertionSuccess();
}

// The file a fresh writer of the factory makes of the raster.
inline TByteStream EncodeWith(TWriterFactory newWriter, const TBitmap32& raster)
{
    return Encode(*newWriter(), raster);
}

// One writer encodes the same bytes every time, appending them to what the stream holds, and so does a fresh one.
inline void ExpectRepeatableEncoding(TWriterFactory newWriter, const TBitmap32& raster)
{
    const std::unique_ptr<TGraphic> writer = newWriter();
    const TByteStream first = Encode(*writer, raster);
    TByteStream appended{'x'};
    writer->EncodeToStream(appended);
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(appended.size(), first.size() + 1);
    EXPECT_EQ(appended.front(), 'x');
    EXPECT_TRUE(std::equal(first.begin(), first.end(), appended.begin() + 1));
    EXPECT_TRUE(EncodeWith(newWriter, raster) == first);
}

// The picture with every alpha 255, as a format without alpha gives it back.
inline TBitmap32 Opaque(TBitmap32 picture)
{
    for (std::size_t i = 0; i < picture.PixelCount(); ++i)
        picture.Bits()[i] |= kAlphaMask;
    return picture;
}

// Writes the picture as the format table's writer for the path's extension does.
inline void WritePicture(const TBitmap32& picture, const std::string& path)
{
    const std::unique_ptr<TGraphic> writer = FileFormatList().NewEncoder(path);
    writer->AssignRaster(picture);
    writer->EncodeToFile(path);
}

// What a bitmap-family reader makes of a file, against its reference picture.
inline void ExpectDecodesTo(TReader read, const TByteStream& file, const TBitmap32& reference, bool hasAlphaByte)
{
    TDecodedPicture decoded = read(file);
    EXPECT_EQ(decoded.HasAlphaByte, hasAlphaByte);
    EXPECT_FALSE(decoded.TransparentColor);
    EXPECT_TRUE(SamePixels(BitmapRaster(std::move(decoded)), reference));
}

}  // namespace licytex::test
