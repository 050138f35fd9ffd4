/*
 * Plays the part of Qt's file dialog by emitting currentChanged, the signal for a moved cursor,
 * and then finds the picture label and the details label by object name. The pictures come from
 * the shared test data or are written into a temporary folder just before the cursor moves onto
 * them. Each check follows the emit with no wait, so the preview has to be complete when the
 * signal returns. The last test looks instead at how a new dialog opens.
 */
#include "shell/PicturePreviewDialog.h"

#include "engine/formats/FileFormatList.h"
#include "shell/FindControl.h"
#include "support/TempDir.h"
#include "support/TestData.h"

#include <QDir>
#include <QFile>
#include <QLabel>

#include <gtest/gtest.h>

namespace licytex {
namespace {

const QString kFilters = QStringLiteral("All images (*.jpg *.png *.tga);;JPG images (*.jpg);;PNG (*.png)");

// The folder is declared before the dialog and so outlives it. Within a test the one dialog keeps
// its state from one cursor move to the next.
class PicturePreviewDialog : public ::testing::Test {
protected:
    // What the dialog does when the cursor moves onto path.
    void MoveCursorTo(const std::string& path) { emit dialog.currentChanged(QString::fromStdString(path)); }

    const QLabel& Picture() const { return FindControl<QLabel>(dialog, "previewPicture"); }
    std::string Details() const { return FindControl<QLabel>(dialog, "previewDetails").text().toStdString(); }

    // Checks the labels as the last cursor move left them, so MoveCursorTo must run first; path
    // only names the case in failure messages.
    void ExpectNoPicture(const std::string& path, const std::string& pictureText) const
    {
        EXPECT_TRUE(Picture().pixmap().isNull()) << path;
        EXPECT_EQ(Picture().text().toStdString(), pictureText) << path;
        EXPECT_EQ(Details(), "") << path;
    }

    test::TTempDir folder;
    TPicturePreviewDialog dialog{nullptr, kFilters, QString()};
};

void WritePicture(const std::string& path, const TBitmap32& raster)
{
    const std::unique_ptr<TGraphic> writer = FileFormatList().NewEncoder(path);
    writer->AssignRaster(raster);
    writer->EncodeToFile(path);
}

void WriteBytes(const std::string& path, const QByteArray& bytes)
{
    QFile file(QString::fromStdString(path));
    // A failed open leaves only this helper; the calling test goes on. The file is closed as it
    // goes out of scope, so the bytes are written before the dialog reads them.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

struct TSmallPicture {
    std::string File;
    std::string Details;
    QSize PixelSize;
};

TEST_F(PicturePreviewDialog, ShowsSmallPicturesAsTheyAreWithTheirPixelAndFileSize)
{
    // Only Qt reads XPM, only the program's own decoders TGA.
    WriteBytes(folder.File("tiny.xpm"), "/* XPM */\nstatic const char* tiny[] = {\"3 2 2 1\", \"r c #FF0000\", "
                                        "\"b c #0000FF\", \"rrb\", \"rbb\"};\n");
    const std::vector<TSmallPicture> pictures = {
        {test::DataFile("jpeg/baseline-444.jpg"), "43x29, 2 kB", {43, 29}},  // 1402 bytes: kilobytes round up
        {test::DataFile("png/rgb8.png"), "11x7, 1 kB", {11, 7}},
        {test::DataFile("tga/true24.tga"), "13x5, 1 kB", {13, 5}},
        {test::DataFile("orientation/orientation-6.jpg"), "48x32, 1 kB", {48, 32}},  // stored 32 × 48
        {folder.File("tiny.xpm"), "3x2, 1 kB", {3, 2}},
    };
    for (const TSmallPicture& picture : pictures) {
        MoveCursorTo(picture.File);
        EXPECT_EQ(Details(), picture.Details) << picture.File;
        // The pixmap has exactly the picture's own size: a small picture is not enlarged to fill
        // the label.
        EXPECT_EQ(Picture().pixmap().size(), picture.PixelSize) << picture.File;
    }
}

TEST_F(PicturePreviewDialog, ShrinksLargePicturesToFitKeepingTheirShapeAndColours)
{
    // Left half red, right half blue: a swapped channel or mirrored row shows.
    TBitmap32 raster(800, 400);
    for (int y = 0; y < raster.Height(); ++y)
        for (int x = 0; x < raster.Width(); ++x)
            raster.Pixel(x, y) = x < raster.Width() / 2 ? Color32(255, 0, 0) : Color32(0, 0, 255);
    for (const std::string name : {"wide.png", "wide.tga"}) {  // read by Qt, by the program's own decoder
        WritePicture(folder.File(name), raster);
        MoveCursorTo(folder.File(name));
        EXPECT_TRUE(Details().starts_with("800x400, ")) << name << ": " << Details();
        const QImage shown = Picture().pixmap().toImage();
        // Both sides shrink by four: 800 / 4 = 200 and 400 / 4 = 100. A wrong size ends the test
        // here, before pixels are read at positions that might not exist.
        ASSERT_EQ(shown.size(), QSize(200, 100)) << name;
        // x = 20 and x = 180 lie far from the colour edge at x = 100, so smoothing there cannot
        // tint them. PNG and TGA keep colours without loss, hence the exact match.
        EXPECT_EQ(shown.pixelColor(20, 50), QColor(Qt::red)) << name;
        EXPECT_EQ(shown.pixelColor(180, 50), QColor(Qt::blue)) << name;
    }
}

// Red, green on top, blue, yellow below, as every viewer shows the photo, whichever way it is stored.
TEST_F(PicturePreviewDialog, ShowsAPhotoUprightWhateverItsStoredOrientation)
{
    // In the order of the centres below: top left, top right, bottom left, bottom right.
    const QColor quadrants[] = {QColor(0xd0, 0x20, 0x20), QColor(0x20, 0xb0, 0x40), QColor(0x20, 0x40, 0xd0),
                                QColor(0xe0, 0xd0, 0x20)};
    for (int value = 1; value <= 8; ++value) {
        const std::string path = test::DataFile("orientation/orientation-" + std::to_string(value) + ".jpg");
        MoveCursorTo(path);
        EXPECT_EQ(Details(), "48x32, 1 kB") << value;
        const QImage shown = Picture().pixmap().toImage();
        ASSERT_EQ(shown.size(), QSize(48, 32)) << value;
        // A quadrant is 24 × 16 pixels, so the first centre is (12, 8) and the others lie 24 to
        // the right, 16 below, or both. The tolerance of 8 leaves room for the loss of JPEG.
        const QPoint centres[] = {{12, 8}, {36, 8}, {12, 24}, {36, 24}};
        for (int i = 0; i < 4; ++i) {
            const QColor colour = shown.pixelColor(centres[i]);
            EXPECT_NEAR(colour.red(), quadrants[i].red(), 8) << value << ", quadrant " << i;
            EXPECT_NEAR(colour.green(), quadrants[i].green(), 8) << value << ", quadrant " << i;
            EXPECT_NEAR(colour.blue(), quadrants[i].blue(), 8) << value << ", quadrant " << i;
        }
    }
}

TEST_F(PicturePreviewDialog, SaysThereIsNoPreviewForFilesItCannotDecode)
{
    const std::vector<std::pair<std::string, QByteArray>> files = {
        {"notes.txt", "no picture here"},            // no decoder at all
        {"broken.jpg", "\xFF\xD8\xFF\xE0 garbage"},  // the program's own JPEG decoder fails
        {"broken.tga", "not a targa"},               // the program's own decoder fails
    };
    for (const auto& [name, bytes] : files) {
        WriteBytes(folder.File(name), bytes);
        MoveCursorTo(folder.File(name));
        ExpectNoPicture(name, "Brak podglądu");
    }
}

TEST_F(PicturePreviewDialog, ShowsNothingForAFolderOrNoFile)
{
    for (const std::string& path : {folder.Path().string(), std::string()}) {
        // A good picture first, so that there is something to clear; in a new dialog the labels
        // could be empty without the cursor move doing anything.
        MoveCursorTo(test::DataFile("png/rgb8.png"));
        MoveCursorTo(path);
        ExpectNoPicture(path, "");
    }
}

TEST_F(PicturePreviewDialog, OpensInTheStartFolderOrElseHomeWithTheFirstFilter)
{
    const QString existing = QString::fromStdString(folder.Path().string());
    // Each start folder with the one expected to open. The missing subfolder leads home, not to
    // its existing parent.
    const std::vector<std::pair<QString, QString>> starts = {
        {existing, existing},
        {QString(), QDir::homePath()},
        {existing + QStringLiteral("/missing"), QDir::homePath()},
    };
    for (const auto& [start, opened] : starts) {
        const TPicturePreviewDialog shown(nullptr, kFilters, start);
        EXPECT_EQ(shown.directory().absolutePath(), QDir(opened).absolutePath()) << start.toStdString();
        EXPECT_EQ(shown.selectedNameFilter(), QStringLiteral("All images (*.jpg *.png *.tga)"));
        EXPECT_EQ(shown.fileMode(), QFileDialog::ExistingFiles);
        EXPECT_EQ(shown.windowTitle(), QStringLiteral("Otwórz"));
    }
}

}  // namespace
}  // namespace licytex
