#include "imagelist/RotatePicture.h"

#include "engine/ImageError.h"
#include "engine/formats/Codecs.h"
#include "engine/formats/FileFormatList.h"
#include "support/CodecTesting.h"
#include "support/TempDir.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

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
    test::WritePicture(test::PatternBitmap(64, 48), path);
    RotatePicture(RowFor(path), TQuarterTurn::Left);
    const TBitmap32 turned = Load(path);
    EXPECT_EQ(turned.Width(), 48);
    EXPECT_EQ(turned.Height(), 64);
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
