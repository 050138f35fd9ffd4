#pragma once

#include "engine/formats/Codecs.h"
#include "engine/io/FileIO.h"
#include "support/ExternalTool.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace licytex::test {

// tests/data/orientation: upright.jpg, and the same picture stored under each Exif orientation value.
inline std::string OrientationFixture(const std::string& name) { return DataFile("orientation/" + name); }
inline std::string OrientedFixture(unsigned value)
{
    return OrientationFixture("orientation-" + std::to_string(value) + ".jpg");
}

// Where the Exif block of a JPEG file and its orientation entry are, found by their bytes alone.
struct TExifPlaces {
    std::size_t Tiff = 0;  // the block's TIFF header: byte order, 42, offset of the first directory
    bool BigEndian = false;
    std::size_t Entry = 0;  // tag, type, count, value
};

inline std::size_t Find(const TByteStream& file, std::string_view bytes)
{
    const auto found = std::search(file.begin(), file.end(), bytes.begin(), bytes.end(),
                                   [](std::uint8_t a, char b) { return a == std::uint8_t(b); });
    EXPECT_NE(found, file.end()) << "no " << bytes.size() << "-byte sequence";
    return std::size_t(found - file.begin());
}

inline TExifPlaces ExifPlaces(const TByteStream& file)
{
    TExifPlaces places;
    places.Tiff = Find(file, std::string_view("Exif\0\0", 6)) + 6;
    places.BigEndian = file.at(places.Tiff) == 'M';
    places.Entry = Find(file, places.BigEndian ? std::string_view("\x01\x12\x00\x03", 4)
                                               : std::string_view("\x12\x01\x03\x00", 4));
    return places;
}

// The file with value stored in byteCount bytes at offset, in the byte order given.
inline TByteStream PutNumber(TByteStream file, std::size_t offset, std::uint32_t value, int byteCount, bool bigEndian)
{
    for (int i = 0; i < byteCount; ++i)
        file.at(offset + std::size_t(bigEndian ? byteCount - 1 - i : i)) = std::uint8_t(value >> (8 * i));
    return file;
}

// A JPEG file with a minimal Exif block put after its JFIF segment: one directory holding Orientation.
inline TByteStream WithOrientation(const TByteStream& jpeg, std::uint16_t value)
{
    const std::uint8_t high = std::uint8_t(value >> 8), low = std::uint8_t(value);
    const TByteStream app1 = {0xFF, 0xE1, 0x00, 34,   'E', 'x', 'i', 'f', 0, 0, 'M',  'M', 0, 42, 0, 0, 0, 8,
                              0,    1,    0x01, 0x12, 0,   3,   0,   0,   0, 1, high, low, 0, 0,  0, 0, 0, 0};
    const std::size_t afterJfif = 4 + std::size_t(jpeg.at(4)) * 256 + jpeg.at(5);
    TByteStream oriented(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(afterJfif));
    oriented.insert(oriented.end(), app1.begin(), app1.end());
    oriented.insert(oriented.end(), jpeg.begin() + std::ptrdiff_t(afterJfif), jpeg.end());
    return oriented;
}

constexpr char kJpegtran[] = "/usr/bin/jpegtran";

// The picture jpegtran makes of the file's coefficients, lossless and without any of its markers, as the reader
// decodes it: the stored picture, as it is or moved by the transform options given (e.g. "-rotate 90").
inline TBitmap32 DecodedThroughJpegtran(const std::string& path, const std::string& options)
{
    const TToolRun run = RunTool(std::string(kJpegtran) + " -perfect -copy none " + options + " " + ShellQuoted(path));
    EXPECT_EQ(run.ExitStatus, 0) << path << " " << options;
    return run.ExitStatus == 0 ? ReadJpeg(run.Output).Image : TBitmap32();
}

}  // namespace licytex::test
