#include "imagelist/RotatePicture.h"

#include "engine/core/ImageError.h"
#include "engine/core/QuarterTurn.h"
#include "engine/formats/Codecs.h"
#include "engine/formats/ExifOrientation.h"
#include "engine/formats/FileFormatList.h"
#include "support/CodecTesting.h"
#include "support/OrientedJpeg.h"
#include "support/TempDir.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace licytex {
namespace {

TImageRow RowFor(const std::string& path)
{
    TImageRow row;
    row.SetPath(path);
    return row;
}

TBitmap32 Load(const std::string& path)
{
    TBitmap32 picture;
    FileFormatList().LoadRaster(path, picture);
    return picture;
}

std::string RotationError(const TImageRow& row)
{
    try {
        RotatePicture(row, TQuarterTurn::Right);
    } catch (const EImageError& error) {
        return error.what();
    }
    return "no error";
}

TEST(RotatePicture, RewritesA1200x900PictureTurnedEitherWay)
{
    test::TTempDir folder;
    const TBitmap32 picture = test::Opaque(test::PatternBitmap(1200, 900));
    for (const char* name : {"photo.bmp", "photo.png", "photo.tga", "photo.tif"}) {
        const std::string path = folder.File(name);
        test::WritePicture(picture, path);

        RotatePicture(RowFor(path), TQuarterTurn::Right);
        const TBitmap32 right = Load(path);
        ASSERT_EQ(right.Width(), 900) << name;
        ASSERT_EQ(right.Height(), 1200) << name;
        EXPECT_EQ(right.Pixel(0, 0), picture.Pixel(0, 899)) << name;  // the source's bottom-left
        EXPECT_EQ(right.Pixel(899, 0), picture.Pixel(0, 0)) << name;

        RotatePicture(RowFor(path), TQuarterTurn::Left);
        RotatePicture(RowFor(path), TQuarterTurn::Left);
        const TBitmap32 left = Load(path);
        ASSERT_EQ(left.Width(), 900) << name;
        for (int y = 0; y < 900; y += 7)
            for (int x = 0; x < 1200; x += 5)
                ASSERT_EQ(left.Pixel(y, 1199 - x), picture.Pixel(x, y)) << name << " " << x << "," << y;

        RotatePicture(RowFor(path), TQuarterTurn::Right);
        EXPECT_TRUE(test::SamePixels(Load(path), picture)) << name;
    }
}

TEST(RotatePicture, JpegIsCompressedAnewAtTheTurnedSize)
{
    test::TTempDir folder;
    const std::string path = folder.File("Aukcja.JPG");
    // 16 × 16 blocks fill neither side, so the blocks cannot simply be moved.
    test::WritePicture(test::PatternBitmap(70, 45), path);
    RotatePicture(RowFor(path), TQuarterTurn::Left);
    const TBitmap32 turned = Load(path);
    EXPECT_EQ(turned.Width(), 45);
    EXPECT_EQ(turned.Height(), 70);
}

constexpr char kExiftool[] = "/usr/bin/exiftool";

// What exiftool reads from each file: "orientation camera-make latitude", one line each.
std::string ExifSummary(const std::vector<std::string>& paths)
{
    std::string command = std::string(kExiftool) + " -q -n -p '$Orientation $Make $GPSLatitude'";
    for (const std::string& path : paths)
        command += " " + test::ShellQuoted(path);
    const test::TToolRun run = test::RunTool(command + " 2>&1");
    EXPECT_EQ(run.ExitStatus, 0);
    return std::string(run.Output.begin(), run.Output.end());
}

// Whatever the stored orientation, a turn gives the upright picture turned, its blocks moved as jpegtran moves
// them, and keeps the Exif block, its orientation reset, so that nothing turns the picture again.
TEST(RotatePicture, AJpegIsTurnedLosslesslyFromItsUprightPictureKeepingItsMetadata)
{
    ASSERT_TRUE(test::ToolInstalled(test::kJpegtran, "libjpeg-turbo-progs"));
    ASSERT_TRUE(test::ToolInstalled(kExiftool, "libimage-exiftool-perl"));
    const std::string upright = test::OrientationFixture("upright.jpg");
    const TBitmap32 left = test::DecodedThroughJpegtran(upright, "-rotate 270");
    const TBitmap32 right = test::DecodedThroughJpegtran(upright, "-rotate 90");
    test::TTempDir folder;
    std::vector<std::string> turnedFiles;
    for (unsigned value = 1; value <= 8; ++value)
        for (const TQuarterTurn turn : {TQuarterTurn::Left, TQuarterTurn::Right}) {
            const bool toLeft = turn == TQuarterTurn::Left;
            const std::string path = folder.File(std::to_string(value) + (toLeft ? "-left.jpg" : "-right.jpg"));
            WriteFileReplacing(path, ReadWholeFile(test::OrientedFixture(value)));
            RotatePicture(RowFor(path), turn);
            EXPECT_TRUE(test::SamePixels(Load(path), toLeft ? left : right)) << path;
            turnedFiles.push_back(path);
        }
    std::string expected;
    for (std::size_t i = 0; i < turnedFiles.size(); ++i)
        expected += "1 Licytex 52.2297\n";
    EXPECT_EQ(ExifSummary(turnedFiles), expected);

    // Turned back, the file holds upright.jpg's blocks again.
    RotatePicture(RowFor(turnedFiles[0]), TQuarterTurn::Right);
    EXPECT_TRUE(test::SamePixels(Load(turnedFiles[0]), test::DecodedThroughJpegtran(upright, "")));
}

// 50 × 30 stored, shown 30 × 50: a turn right would move partial blocks inside, a turn left is the stored picture.
TEST(RotatePicture, AJpegWhoseBlocksCannotMoveExactlyIsCompressedAnewWithoutExif)
{
    test::TTempDir folder;
    const std::string fixture = test::OrientationFixture("small-6.jpg");
    const TBitmap32 upright = Load(fixture);
    ASSERT_EQ(upright.Width(), 30);

    const std::string anew = folder.File("anew.jpg");
    WriteFileReplacing(anew, ReadWholeFile(fixture));
    RotatePicture(RowFor(anew), TQuarterTurn::Right);
    const TByteStream anewFile = ReadWholeFile(anew);
    EXPECT_FALSE(FindOrientationEntry(anewFile));
    EXPECT_EQ(std::search(anewFile.begin(), anewFile.end(), std::begin("Exif"), std::end("Exif") - 1), anewFile.end());
    EXPECT_EQ(anewFile, test::EncodeWith(NewJpegWriter, TurnedRight(upright)));

    const std::string moved = folder.File("moved.jpg");
    WriteFileReplacing(moved, ReadWholeFile(fixture));
    RotatePicture(RowFor(moved), TQuarterTurn::Left);
    EXPECT_EQ(FindOrientationEntry(ReadWholeFile(moved))->Value, 1u);
    EXPECT_TRUE(test::SamePixels(Load(moved), test::DecodedThroughJpegtran(fixture, "")));
}

// The TIFF writer states no orientation: the turned picture is written as it is to be shown.
TEST(RotatePicture, AnOrientedTiffIsTurnedFromItsUprightPicture)
{
    test::TTempDir folder;
    const std::string path = folder.File("scan.tif");
    WriteFileReplacing(path, ReadWholeFile(test::DataFile("tiff/rgb8-orientation-6.tif")));
    const TBitmap32 upright = Load(path);
    RotatePicture(RowFor(path), TQuarterTurn::Right);
    EXPECT_TRUE(test::SamePixels(Load(path), TurnedRight(upright)));
}

TEST(RotatePicture, LeavesFilesItCannotRewriteByteIdentical)
{
    test::TTempDir folder;
    struct Case {
        const char* name;
        std::string error;
    };
    const Case cases[] = {
        {"drawing.eps", "Nie można obrócić obrazu drawing.eps: program nie zapisuje plików typu EPS. "
                        "Plik pozostał bez zmian."},
        {"scan.FAX", "Nie można obrócić obrazu scan.FAX: program nie zapisuje plików typu FAX. "
                     "Plik pozostał bez zmian."},
        {"anim.gif", "Nie można obrócić obrazu anim.gif: program nie zapisuje plików typu GIF. "
                     "Plik pozostał bez zmian."},
        {"IMG_0001.HEIC", "Nie można obrócić obrazu IMG_0001.HEIC: program nie zapisuje plików typu HEIC. "
                          "Plik pozostał bez zmian."},
        {"z sieci.webp", "Nie można obrócić obrazu z sieci.webp: program nie zapisuje plików typu WEBP. "
                         "Plik pozostał bez zmian."},
        {"noextension", "Nie można obrócić obrazu noextension: program nie zapisuje plików bez rozszerzenia. "
                        "Plik pozostał bez zmian."},
        {"broken.jpg", "JPEG error #"},
        {"missing.png", "Cannot open file " + folder.File("missing.png") + ": nie ma takiego pliku ani folderu"},
    };
    const TByteStream content = test::EncodeWith(NewBmpWriter, test::PatternBitmap(3, 2));
    for (const Case& c : cases) {
        const std::string path = folder.File(c.name);
        const bool exists = c.name != std::string("missing.png");
        if (exists)
            WriteFileReplacing(path, content);
        const std::string error = RotationError(RowFor(path));
        EXPECT_TRUE(error.starts_with(c.error)) << error;
        if (exists) {
            EXPECT_EQ(ReadWholeFile(path), content) << c.name;
        }
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), exists ? 1 : 0);
        std::filesystem::remove(path);
    }
}

// An icon has a writer, which refuses the turned picture before the file is touched.
TEST(RotatePicture, AnIconIsReadAndThenRefusedByItsWriter)
{
    test::TTempDir folder;
    const std::string path = folder.File("znak.ico");
    const TByteStream icon = ReadWholeFile(test::DataFile("ico/pal4.ico"));
    WriteFileReplacing(path, icon);
    EXPECT_EQ(RotationError(RowFor(path)), "Cannot assign a TBitmap to a TIcon");
    EXPECT_EQ(ReadWholeFile(path), icon);
}

}  // namespace
}  // namespace licytex
