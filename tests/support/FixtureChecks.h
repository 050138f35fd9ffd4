#pragma once

// Checks the reader tests share: fixtures decoded by our reader and by an independent decoder, files patched into
// malformed ones, corrupted byte by byte, and inputs that once crashed a reader.

#include "engine/formats/Graphic.h"
#include "support/CodecTesting.h"
#include "support/ExternalTool.h"
#include "support/ImageMagick.h"
#include "support/Netpbm.h"
#include "support/TempDir.h"
#include "support/TestData.h"

#include <initializer_list>
#include <regex>
#include <span>
#include <string>

namespace licytex::test {

constexpr char kGraphicsMagick[] = "/usr/bin/gm";
constexpr char kGraphicsMagickPackage[] = "graphicsmagick";
constexpr char kPamdepth[] = "/usr/bin/pamdepth";
constexpr char kNetpbmPackage[] = "netpbm";

constexpr char kTiff2rgba[] = "/usr/bin/tiff2rgba";
constexpr char kLibtiffToolsPackage[] = "libtiff-tools";

// The independent decoder that confirms a fixture's reference picture.
enum class TCrossCheck {
    None,  // no tool at hand reads the file right
    ImageMagick,
    ImageMagickColors,  // ImageMagick reads the colours right but drops the alpha
    GraphicsMagick,
    GraphicsMagickColors,  // GraphicsMagick through PPM, without alpha: its PAM of a black and white picture packs bits
    Netpbm,                // the format's netpbm converter, its samples brought to 8 bits
    Tiff2rgba,             // libtiff's own conversion to RGBA, read back by ImageMagick
};

inline bool ChecksColorsOnly(TCrossCheck check)
{
    return check == TCrossCheck::ImageMagickColors || check == TCrossCheck::GraphicsMagickColors;
}

// Every pixel of the file's first picture as the tool decodes it, through PAM when the alpha counts and PPM when
// it does not (a CMYK picture's PAM keeps the inks); an empty bitmap when it cannot. The magicks know the format by
// its signature or else by the extension. ImageMagick turns the picture upright as the file says, and decodes at 16
// bits a sample, which netpbm rounds to 8 as round(v / 257).
inline TBitmap32 DecodeWithTool(TCrossCheck check, const std::string& path, bool withAlpha,
                                const std::string& netpbmConverter = "")
{
    const std::string firstPicture = ShellQuoted(path + "[0]");
    const std::string netpbm = withAlpha && !ChecksColorsOnly(check) ? "pam:-" : "ppm:-";
    const std::string toEightBits = std::string(" 2>/dev/null | ") + kPamdepth + " 255";
    std::string command;
    switch (check) {
    case TCrossCheck::GraphicsMagick:
    case TCrossCheck::GraphicsMagickColors:
        command = std::string(kGraphicsMagick) + " convert " + firstPicture + " -depth 8 " + netpbm;
        break;
    case TCrossCheck::Netpbm:
        command = netpbmConverter + " " + ShellQuoted(path) + toEightBits;
        break;
    case TCrossCheck::Tiff2rgba: {
        const TTempDir folder;
        const std::string converted = folder.File("rgba.tif");
        if (RunTool(std::string(kTiff2rgba) + " -n -c none " + ShellQuoted(path) + " " + ShellQuoted(converted) +
                    " 2>/dev/null")
                .ExitStatus != 0)
            return {};
        return DecodeWithTool(TCrossCheck::ImageMagick, converted, withAlpha);
    }
    default:
        command = std::string(kConvert) + " " + firstPicture + " -auto-orient -depth 16 " + netpbm + toEightBits;
    }
    const TToolRun run = RunTool(command + " 2>/dev/null");
    return run.ExitStatus == 0 ? ReadNetpbm(run.Output) : TBitmap32();
}

inline ::testing::AssertionResult ToolOfCheckInstalled(TCrossCheck check, const std::string& netpbmConverter = "")
{
    switch (check) {
    case TCrossCheck::GraphicsMagick:
    case TCrossCheck::GraphicsMagickColors:
        return ToolInstalled(kGraphicsMagick, kGraphicsMagickPackage);
    case TCrossCheck::Netpbm:
        if (::testing::AssertionResult converter = ToolInstalled(netpbmConverter, kNetpbmPackage); !converter)
            return converter;
        return ToolInstalled(kPamdepth, kNetpbmPackage);
    case TCrossCheck::Tiff2rgba:
        if (::testing::AssertionResult tiff2rgba = ToolInstalled(kTiff2rgba, kLibtiffToolsPackage); !tiff2rgba)
            return tiff2rgba;
        [[fallthrough]];
    default:
        if (::testing::AssertionResult convert = ToolInstalled(kConvert, kImageMagickPackage); !convert)
            return convert;
        return ToolInstalled(kPamdepth, kNetpbmPackage);
    }
}

// The file with value stored big-endian in byteCount bytes at offset.
inline TByteStream PatchedBigEndian(TByteStream file, std::size_t offset, std::uint64_t value, int byteCount)
{
    for (int i = 0; i < byteCount; ++i)
        file.at(offset + std::size_t(i)) = std::uint8_t(value >> (8 * (byteCount - 1 - i)));
    return file;
}

// A fixture with one value stored over some of its bytes, and the message the reader must refuse it with.
struct TPatchedFixture {
    const char* Fault;
    const char* File;  // in the folder the test names
    std::size_t Offset;
    std::uint64_t Value;
    int ByteCount;
    const char* Message;
};

enum class TByteOrder { LittleEndian, BigEndian };

inline void ExpectRefusesPatchedFixtures(TReader read, const std::string& folder,
                                         std::span<const TPatchedFixture> cases,
                                         TByteOrder order = TByteOrder::LittleEndian)
{
    for (const TPatchedFixture& c : cases) {
        const TByteStream file = ReadWholeFile(DataFile(folder + "/" + c.File));
        const TByteStream patched = order == TByteOrder::BigEndian
                                        ? PatchedBigEndian(file, c.Offset, c.Value, c.ByteCount)
                                        : Patched(file, c.Offset, c.Value, c.ByteCount);
        EXPECT_EQ(ReadError(read, patched), c.Message) << c.Fault;
    }
}

// Each fixture cut short at every length: the reader refuses every cut with the message.
inline void ExpectRefusesEveryTruncation(TReader read, const std::string& folder,
                                         std::initializer_list<const char*> names, const std::string& message)
{
    for (const char* name : names) {
        const TByteStream file = ReadWholeFile(DataFile(folder + "/" + name));
        for (std::size_t size = 0; size < file.size(); ++size)
            ASSERT_EQ(ReadError(read, std::span(file).first(size)), message) << name << " cut to " << size;
    }
}

// The messages a reader refuses a malformed file with; the readers through a library of their format say
// "<short name> error: " and the library's reason. Without a short name, those of every reader, the ones whose
// messages name no format included.
inline std::regex CleanRefusals(const std::string& shortName = "")
{
    const std::string name =
        shortName.empty() ? ".+" : std::regex_replace(shortName, std::regex(R"([.^$|()\[\]*+?{}\\/])"), R"(\$&)");
    const std::string unnamed =
        shortName.empty()
            ? "|Bitmap image is not valid|Icon image is not valid|Metafile is not valid|JPEG error #[0-9]+"
            : "";
    return std::regex("Cannot load image\\. Invalid or unexpected " + name + " image format\\.|" + name +
                      " error: [\\s\\S]*|Invalid color format in " + name + " file\\.|Stream read error in " + name +
                      " file\\.|Can't allocate the DIB handle|Cannot load image\\. .* not supported for " + name +
                      " files\\." + unnamed);
}

// Whether a reader decoded the file ("") or refused it cleanly.
inline bool IsCleanOutcome(const std::string& error, const std::regex& refusals)
{
    return error.empty() || std::regex_match(error, refusals);
}

// Every byte of the fixture flipped in turn, in a few ways: the reader must still end cleanly.
inline void ExpectEndsOnAnyCorruption(TReader read, const std::string& shortName, const std::string& fixture)
{
    const std::regex refusals = CleanRefusals(shortName);
    const TByteStream file = ReadWholeFile(DataFile(fixture));
    for (std::size_t offset = 0; offset < file.size(); ++offset)
        for (const std::uint8_t flip : {0x01, 0x80, 0xFF}) {
            TByteStream bytes = file;
            bytes[offset] ^= flip;
            const std::string error = ReadError(read, bytes);
            ASSERT_TRUE(IsCleanOutcome(error, refusals)) << fixture << " @" << offset << ": " << error;
        }
}

}  // namespace licytex::test
