#include "engine/formats/ExifOrientation.h"

#include <algorithm>
#include <string_view>

namespace licytex {
namespace {

constexpr std::uint8_t kMarkerPrefix = 0xFF;
constexpr std::uint8_t kStartOfImage = 0xD8;
constexpr std::uint8_t kEndOfImage = 0xD9;
constexpr std::uint8_t kStartOfScan = 0xDA;
constexpr std::uint8_t kApp1 = 0xE1;
constexpr std::string_view kExifSignature{"Exif\0\0", 6};

constexpr std::size_t kTiffHeaderSize = 8;
constexpr unsigned kTiffMagic = 42;
constexpr std::size_t kEntrySize = 12;
constexpr unsigned kOrientationTag = 0x0112;
constexpr unsigned kShortType = 3;

// The caller has checked that the bytes are there.
unsigned Number(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t count, bool bigEndian)
{
    unsigned value = 0;
    for (std::size_t i = 0; i < count; ++i)
        value = value << 8 | bytes[offset + (bigEndian ? i : count - 1 - i)];
    return value;
}

// Markers without a length: TEM and the restart markers.
bool StandsAlone(std::uint8_t marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7); }

// The Exif block is a small TIFF file: a header giving the byte order and the first directory's offset, then
// directories of 12-byte entries. tiffOffset is where it starts in the JPEG file.
std::optional<TOrientationEntry> FindInTiff(std::span<const std::uint8_t> tiff, std::size_t tiffOffset)
{
    if (tiff.size() < kTiffHeaderSize)
        return std::nullopt;
    const bool bigEndian = tiff[0] == 'M' && tiff[1] == 'M';
    if (!bigEndian && !(tiff[0] == 'I' && tiff[1] == 'I'))
        return std::nullopt;
    if (Number(tiff, 2, 2, bigEndian) != kTiffMagic)
        return std::nullopt;
    const std::size_t directory = Number(tiff, 4, 4, bigEndian);
    if (directory > tiff.size() - 2)
        return std::nullopt;
    const std::size_t entryCount = Number(tiff, directory, 2, bigEndian);
    for (std::size_t i = 0; i < entryCount; ++i) {
        const std::size_t entry = directory + 2 + i * kEntrySize;
        if (entry + kEntrySize > tiff.size())
            return std::nullopt;
        if (Number(tiff, entry, 2, bigEndian) != kOrientationTag)
            continue;
        if (Number(tiff, entry + 2, 2, bigEndian) != kShortType || Number(tiff, entry + 4, 4, bigEndian) != 1)
            return std::nullopt;
        return TOrientationEntry{tiffOffset + entry + 8, bigEndian, Number(tiff, entry + 8, 2, bigEndian)};
    }
    return std::nullopt;
}

}  // namespace

// The segments before the first scan, each a marker and a big-endian length that counts itself; a marker may be
// preceded by any number of fill bytes 0xFF.
std::optional<TOrientationEntry> FindOrientationEntry(std::span<const std::uint8_t> jpeg)
{
    if (jpeg.size() < 2 || jpeg[0] != kMarkerPrefix || jpeg[1] != kStartOfImage)
        return std::nullopt;
    std::size_t position = 2;
    while (position < jpeg.size() && jpeg[position] == kMarkerPrefix) {
        while (position < jpeg.size() && jpeg[position] == kMarkerPrefix)
            ++position;
        if (position == jpeg.size())
            break;
        const std::uint8_t marker = jpeg[position++];
        if (marker == kStartOfScan || marker == kEndOfImage)
            break;
        if (StandsAlone(marker))
            continue;
        if (jpeg.size() - position < 2)
            break;
        const std::size_t length = Number(jpeg, position, 2, true);
        if (length < 2 || length > jpeg.size() - position)
            break;
        const std::span<const std::uint8_t> content = jpeg.subspan(position + 2, length - 2);
        if (marker == kApp1 && content.size() >= kExifSignature.size() &&
            std::equal(kExifSignature.begin(), kExifSignature.end(), content.begin()))
            return FindInTiff(content.subspan(kExifSignature.size()), position + 2 + kExifSignature.size());
        position += length;
    }
    return std::nullopt;
}

TOrientation JpegOrientation(std::span<const std::uint8_t> jpeg)
{
    const std::optional<TOrientationEntry> entry = FindOrientationEntry(jpeg);
    return entry ? OrientationFromTag(entry->Value) : TOrientation::Upright;
}

void MarkJpegUpright(std::span<std::uint8_t> jpeg)
{
    const std::optional<TOrientationEntry> entry = FindOrientationEntry(jpeg);
    if (!entry)
        return;
    const auto upright = std::uint8_t(TOrientation::Upright);
    jpeg[entry->ValueOffset] = entry->BigEndian ? 0 : upright;
    jpeg[entry->ValueOffset + 1] = entry->BigEndian ? upright : 0;
}

}  // namespace licytex
