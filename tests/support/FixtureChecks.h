#pragma once

// Checks the reader tests share: fixtures decoded by our reader and by an independent decoder, files patched into
// malformed ones, corrupted byte by byte, and inputs that once crashed a reader.

#include "engine/formats/Graphic.h"
#include "support/CodecTesting.h"
#include "support/ExternalTool.h"
#include "support/ImageMagick.h"
#include "support/Netpbm.h"
#include "support/TestData.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace licytex::test {

constexpr char kGraphicsMagick[] = "/usr/bin/gm";
constexpr char kGraphicsMagickPackage[] = "graphicsmagick";
constexpr char kPamdepth[] = "/usr/bin/pamdepth";
constexpr char kNetpbmPackage[] = "netpbm";

// The independent decoder that confirms a fixture's reference picture.
enum class TCrossCheck {
    None,  // no tool at hand reads the file right
    ImageMagick,
    ImageMagickColors,  // ImageMagick reads the colours right but drops the alpha
    GraphicsMagick,
    GraphicsMagickColors,  // GraphicsMagick through PPM, without alpha: its PAM of a black and white picture packs bits
    Netpbm,                // the format's netpbm converter, its samples brought to 8 bits
};

// How the tools are told the format: the coder name of ImageMagick and GraphicsMagick, and netpbm's converter.
struct TFormatTools {
    const char* Coder;
    const char* NetpbmConverter;
};

struct TCrossCheckedCase {
    const char* File;       // under tests/data
    const char* Reference;  // a netpbm picture under tests/data
    bool HasAlphaByte;
    TCrossCheck Check;
};

inline void PrintTo(const TCrossCheckedCase& fixture, std::ostream* out) { *out << fixture.File; }

inline std::string CrossCheckedCaseName(const testing::TestParamInfo<TCrossCheckedCase>& info)
{
    std::string name = std::filesystem::path(info.param.File).filename().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

// Every pixel as the chosen tool decodes the file; an empty bitmap when it cannot.
inline TBitmap32 DecodeWithTool(TCrossCheck check, const TFormatTools& tools, const std::string& path)
{
    const std::string coderPath = std::string(tools.Coder) + ":" + ShellQuoted(path);
    std::string command;
    switch (check) {
    case TCrossCheck::GraphicsMagick:
        command = std::string(kGraphicsMagick) + " convert " + coderPath + " -depth 8 pam:-";
        break;
    case TCrossCheck::GraphicsMagickColors:
        command = std::string(kGraphicsMagick) + " convert " + coderPath + " -depth 8 ppm:-";
        break;
    case TCrossCheck::Netpbm:
        command = std::string(tools.NetpbmConverter) + " " + ShellQuoted(path) + " 2>/dev/null | " + kPamdepth + " 255";
        break;
    default:
        command = std::string(kConvert) + " " + coderPath + " -depth 8 pam:-";
    }
    const TToolRun run = RunTool(command + " 2>/dev/null");
    return run.ExitStatus == 0 ? ReadNetpbm(run.Output) : TBitmap32();
}

inline ::testing::AssertionResult ToolOfCheckInstalled(TCrossCheck check)
{
    switch (check) {
    case TCrossCheck::GraphicsMagick:
    case TCrossCheck::GraphicsMagickColors:
        return ToolInstalled(kGraphicsMagick, kGraphicsMagickPackage);
    case TCrossCheck::Netpbm:
        return ToolInstalled(kPamdepth, kNetpbmPackage);
    default:
        return ToolInstalled(kConvert, kImageMagickPackage);
    }
}

// The reader decodes the fixture to its reference picture, and so does the independent decoder.
inline void ExpectDecodesLikeReference(TReader read, const TCrossCheckedCase& fixture, const TFormatTools& tools)
{
    const TBitmap32 reference = ReadNetpbm(ReadWholeFile(DataFile(fixture.Reference)));
    ASSERT_FALSE(reference.Empty()) << fixture.Reference;
    const std::string path = DataFile(fixture.File);
    ExpectDecodesTo(read, ReadWholeFile(path), reference, fixture.HasAlphaByte);
    if (fixture.Check == TCrossCheck::None)
        return;
    ASSERT_TRUE(ToolOfCheckInstalled(fixture.Check));
    const TBitmap32 independent = DecodeWithTool(fixture.Check, tools, path);
    if (fixture.Check == TCrossCheck::ImageMagickColors || fixture.Check == TCrossCheck::GraphicsMagickColors)
        EXPECT_TRUE(SamePixels(Opaque(independent), Opaque(reference))) << "the independent decoder";
    else
        EXPECT_TRUE(SamePixels(independent, reference)) << "the independent decoder";
}

// The file with value stored big-endian in byteCount bytes at offset.
inline TByteStream PatchedBigEndian(TByteStream file, std::size_t offset, std::uint64_t value, int byteCount)
{
    for (int i = 0; i < byteCount; ++i)
        file.at(offset + std::size_t(i)) = std::uint8_t(value >> (8 * (byteCount - 1 - i)));
    return file;
}

// Whether a reader decoded the file ("") or refused it with one of the messages of a malformed file; the readers
// through a library of their format say "<short name> error: " and the library's reason.
inline bool IsCleanOutcome(const std::string& error, const std::string& shortName)
{
    return error.empty() || error == "Cannot load image. Invalid or unexpected " + shortName + " image format." ||
           error.starts_with(shortName + " error: ") || error == "Invalid color format in " + shortName + " file." ||
           error == "Stream read error in " + shortName + " file." || error == "Can't allocate the DIB handle" ||
           (error.starts_with("Cannot load image. ") && error.ends_with(" not supported for " + shortName + " files."));
}

// Every byte of the fixture flipped in turn, in a few ways: the reader must still end cleanly.
inline void ExpectEndsOnAnyCorruption(TReader read, const std::string& shortName, const std::string& fixture)
{
    const TByteStream file = ReadWholeFile(DataFile(fixture));
    for (std::size_t offset = 0; offset < file.size(); ++offset)
        for (const std::uint8_t flip : {0x01, 0x80, 0xFF}) {
            TByteStream bytes = file;
            bytes[offset] ^= flip;
            const std::string error = ReadError(read, bytes);
            ASSERT_TRUE(IsCleanOutcome(error, shortName)) << fixture << " @" << offset << ": " << error;
        }
}

// The inputs under tests/data/<folder> that once crashed or hung a reader: it must now end cleanly on each.
inline void ExpectEndsCleanlyOnCrashers(TReader read, const std::string& shortName, const std::string& folder)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(DataFile(folder)))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty()) << folder;
    for (const auto& file : files) {
        const std::string error = ReadError(read, ReadWholeFile(file.string()));
        EXPECT_TRUE(IsCleanOutcome(error, shortName)) << file.filename() << ": " << error;
    }
}

}  // namespace licytex::test
