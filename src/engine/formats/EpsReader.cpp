#include "engine/core/ImageError.h"
#include "engine/formats/ByteReader.h"
#include "engine/formats/Codecs.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace licytex {
namespace {

constexpr char kFormatName[] = "EPS";
constexpr std::array<std::uint8_t, 4> kDosEpsMagic = {0xC5, 0xD0, 0xD3, 0xC6};
// Magic, three offset and length pairs (PostScript, WMF preview, TIFF preview), checksum.
constexpr std::size_t kDosEpsHeaderSize = 30;

struct TSection {
    std::uint32_t Offset = 0;
    std::uint32_t Length = 0;

    bool Present() const { return Length != 0; }
    bool InsideFile(std::size_t fileSize) const
    {
        return Offset >= kDosEpsHeaderSize && Offset <= fileSize && Length <= fileSize - Offset;
    }
};

struct TDosEpsHeader {
    TSection PostScript;
    TSection WmfPreview;
    TSection TiffPreview;
};

TSection ReadSection(TByteReader& reader)
{
    TSection section;
    section.Offset = reader.U32LE();
    section.Length = reader.U32LE();
    return section;
}

// Only the DOS EPS binary header says where a picture is; plain PostScript has none that can be shown.
TDosEpsHeader ReadHeader(std::span<const std::uint8_t> file)
{
    if (file.size() < kDosEpsHeaderSize || !std::equal(kDosEpsMagic.begin(), kDosEpsMagic.end(), file.begin()))
        ThrowInvalidFormat(kFormatName);
    TByteReader reader(file, kFormatName);
    reader.Skip(kDosEpsMagic.size());
    TDosEpsHeader header;
    header.PostScript = ReadSection(reader);
    header.WmfPreview = ReadSection(reader);
    header.TiffPreview = ReadSection(reader);
    return header;
}

void ValidateHeader(const TDosEpsHeader& header, std::size_t fileSize)
{
    if (!header.TiffPreview.Present())
        ThrowInvalidFormat(kFormatName);
    for (const TSection& section : {header.PostScript, header.WmfPreview, header.TiffPreview})
        if (section.Present() && !section.InsideFile(fileSize))
            ThrowInvalidFormat(kFormatName);
}

}  // namespace

// The preview is an ordinary TIFF: a malformed or refused one fails with the TIFF reader's own message.
TDecodedPicture ReadEps(std::span<const std::uint8_t> file)
{
    const TDosEpsHeader header = ReadHeader(file);
    ValidateHeader(header, file.size());
    return ReadTiff(file.subspan(header.TiffPreview.Offset, header.TiffPreview.Length));
}

}  // namespace licytex
