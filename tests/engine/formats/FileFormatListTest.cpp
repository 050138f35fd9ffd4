/*
 * Pins the table of picture formats: its rows, their classes and descriptions, the filter of the
 * open dialog, and the choice of reader and writer by file extension. Rows are looked up by
 * extension and point into a table of classes, which several rows may share. HEIC, HEIF, WebP and
 * AVIF have no row, yet they are offered and loaded, so they are tested separately. Most tests use
 * the shared list and only read it, and the one that registers builds its own. Order matters,
 * since the filter and the extension list follow the rows.
 */
#include "engine/formats/FileFormatList.h"
#include "engine/core/ImageError.h"
#include "engine/formats/Codecs.h"
#include "support/CodecTesting.h"
#include "support/TempDir.h"
#include "support/TestData.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace licytex {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

const TFileFormatList& List() { return FileFormatList(); }

// Turns a null result into the text "none", so that cases with and without a class can be compared
// in one table.
std::string ClassOf(std::string_view fileName)
{
    const TFormatClass* formatClass = List().FindFormatClass(fileName);
    return formatClass ? std::string(formatClass->Name) : "none";
}

TEST(FileFormatList, RowsInTheirStoredOrderWithShownDescriptionsAndClasses)
{
    struct Row {
        const char* extension;
        const char* description;
        const char* className;
    };
    const Row expected[] = {
        {"bmp", "Windows bitmaps", "TBitmap"},
        {"ico", "Windows icons", "TIcon"},
        {"wmf", "Windows metafiles", "TMetafile"},
        {"emf", "Windows enhanced meta files", "TMetafile"},
        {"jfif", "JFIF images", "TJPEGImage"},
        {"jpg", "JPG images", "TJPEGImage"},
        {"jpe", "JPE images", "TJPEGImage"},
        {"jpeg", "JPEG images", "TJPEGImage"},
        {"rle", "Run length encoded Windows bitmaps", "TBitmap"},
        {"dib", "Device independant Windows bitmaps", "TBitmap"},
        {"win", "Truevision images", "TTargaGraphic"},
        {"vst", "Truevision images", "TTargaGraphic"},
        {"vda", "Truevision images", "TTargaGraphic"},
        {"tga", "Truevision images", "TTargaGraphic"},
        {"icb", "Truevision images", "TTargaGraphic"},
        {"tiff", "Macintosh TIFF images", "TTIFFGraphic"},
        {"tif", "PC TIF images", "TTIFFGraphic"},
        {"fax", "GFI fax images", "TTIFFGraphic"},
        {"eps", "Encapsulated Postscript images", "TEPSGraphic"},
        {"pcx", "ZSoft Paintbrush images", "TPCXGraphic"},
        {"pcc", "ZSoft Paintbrush images", "TPCXGraphic"},
        {"scr", "Word 5.x screen capture images", "TPCXGraphic"},
        {"rpf", "Alias/Wavefront images", "TRLAGraphic"},
        {"rla", "Alias/Wavefront images", "TRLAGraphic"},
        {"sgi", "SGI true color images", "TSGIGraphic"},
        {"rgba", "SGI true color images with alpha", "TSGIGraphic"},
        {"rgb", "SGI true color images", "TSGIGraphic"},
        {"bw", "SGI black/white images", "TSGIGraphic"},
        {"psd", "Photoshop images", "TPSDGraphic"},
        {"pdd", "Photoshop images", "TPSDGraphic"},
        {"ppm", "Portable pixel map images", "TPPMGraphic"},
        {"pgm", "Portable gray map images", "TPPMGraphic"},
        {"pbm", "Portable bitmap images", "TPPMGraphic"},
        {"cel", "Autodesk images", "TAutodeskGraphic"},
        {"pic", "Autodesk images", "TAutodeskGraphic"},
        {"pcd", "Kodak Photo-CD images", "TPCDGraphic"},
        {"cut", "Dr. Halo images", "TCUTGraphic"},
        {"psp", "Paintshop Pro images", "TPSPGraphic"},
        {"png", "Portable network graphic images", "TPNGGraphic"},
    };
    const auto& rows = List().Rows();
    // Stops the test on a different count, because the loop uses the row index to reach into
    // expected.
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i].extension);
        EXPECT_EQ(rows[i].Extension, expected[i].extension);
        EXPECT_EQ(List().ShownDescription(rows[i]), expected[i].description);
        // ClassRow is an index into Classes(), not into the rows: bmp, rle and dib all lead to the
        // one TBitmap entry.
        EXPECT_EQ(List().Classes()[rows[i].ClassRow].FormatClass->Name, expected[i].className);
    }
}

TEST(FileFormatList, ClassRowsCarryTheirSharedDescriptions)
{
    std::vector<std::pair<std::string, std::string>> classes;
    for (const TClassEntry& entry : List().Classes())
        classes.emplace_back(entry.FormatClass->Name, entry.SharedDescription);
    // The classes stand in the order in which the rows first use them. A shared description can
    // differ from those of its rows: TTIFFGraphic has one of its own, while tiff, tif and fax each
    // show another.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"TBitmap", "Windows bitmaps"},
        {"TIcon", "Windows icons"},
        {"TMetafile", "Windows metafiles"},
        {"TJPEGImage", "JPG images"},
        {"TTargaGraphic", "Truevision images"},
        {"TTIFFGraphic", "Tagged image file format images"},
        {"TEPSGraphic", "Encapsulated Postscript images"},
        {"TPCXGraphic", "ZSoft Paintbrush images"},
        {"TRLAGraphic", "Alias/Wavefront images"},
        {"TSGIGraphic", "SGI images"},
        {"TPSDGraphic", "Photoshop images"},
        {"TPPMGraphic", "Portable map images"},
        {"TAutodeskGraphic", "Autodesk images"},
        {"TPCDGraphic", "Kodak Photo-CD images"},
        {"TCUTGraphic", "Dr. Halo images"},
        {"TPSPGraphic", "Paintshop Pro images"},
        {"TPNGGraphic", "Portable network graphic images"},
    };
    EXPECT_EQ(classes, expected);
}

TEST(FileFormatList, RegisteringAnExtensionTwiceFails)
{
    // A new list already holds the standard rows, so jpg is taken. Using a local one keeps the
    // attempt away from the list the other tests share.
    TFileFormatList list;
    const TFormatClass& bitmap = *list.FindFormatClass("a.bmp");
    try {
        list.Register("jpg", "", "", bitmap, nullptr);
        // Without this line a Register that accepted the duplicate would go unnoticed by the
        // checks in the handler.
        FAIL() << "no error";
    } catch (const EImageError& error) {
        EXPECT_STREQ(error.what(), "Attempt to register jpg twice.");
    }
    // The refused call must leave no half-added row behind.
    EXPECT_EQ(list.Rows().size(), 39u);
}

TEST(FileFormatList, ListExtensionsReplacesTheListWithAllRowsInOrder)
{
    // The old entry shows that the list is replaced rather than appended to; if it stayed, the
    // count would be 40.
    std::vector<std::string> list = {"old"};
    List().ListExtensions(list);
    ASSERT_EQ(list.size(), 39u);
    EXPECT_EQ(list[0], "bmp");
    EXPECT_EQ(list[5], "jpg");
    EXPECT_EQ(list[7], "jpeg");
    EXPECT_EQ(list[13], "tga");
    EXPECT_EQ(list[38], "png");
}

TEST(FileFormatList, OpenFilterListsAllImagesThenPhotosOfPhonesAndOfTheWebThenEveryRow)
{
    const std::string filter = List().BuildOpenFilter();
    // Builds the expected patterns from the rows themselves, as in "*.bmp; *.ico". The literal
    // beginning and end are checked as well, so a mistake shared by Rows() and this loop would
    // still show there.
    std::string allPatterns;
    for (const auto& row : List().Rows())
        allPatterns += (allPatterns.empty() ? "*." : "; *.") + row.Extension;
    EXPECT_THAT(filter, StartsWith("All images|*.bmp; *.ico; *.wmf;"));
    EXPECT_THAT(filter,
                StartsWith("All images|" + allPatterns +
                           "; *.heic; *.heif; *.webp; *.avif"
                           "|Zdjęcia z telefonu i z sieci (*.heic;*.heif;*.webp;*.avif)|*.heic;*.heif;*.webp;*.avif"
                           "|Windows bitmaps (*.bmp)|*.bmp|Windows icons (*.ico)|*.ico|"));
    EXPECT_THAT(allPatterns, EndsWith("*.psp; *.png"));
    // Rows with the same description are not merged: each Targa extension keeps an entry of its
    // own.
    EXPECT_THAT(filter, HasSubstr("|Truevision images (*.win)|*.win|Truevision images (*.vst)|*.vst|"
                                  "Truevision images (*.vda)|*.vda|Truevision images (*.tga)|*.tga|"
                                  "Truevision images (*.icb)|*.icb|"));
    EXPECT_THAT(filter, EndsWith("|Portable network graphic images (*.png)|*.png"));
    // There are 39 rows and 2 group entries, 41 in all. Each has a description and a pattern,
    // which makes 82 parts with 81 bars between them; a bar at the end would make 82.
    EXPECT_EQ(std::count(filter.begin(), filter.end(), '|'), 2 * 41 - 1);
}

TEST(FileFormatList, OffersTheRowsAndThePhotosOfPhonesAndOfTheWeb)
{
    // Only the last extension counts, in any case: zdjecie.heic.jpg is an ordinary JPEG row, and
    // zdjecie.jpg.heic is a phone picture. A folder called heic does not make the file in it one.
    const struct {
        const char* FileName;
        bool PhoneOrWeb;
        bool Offered;
    } cases[] = {
        {"/home/jan/IMG_0001.HEIC", true, true},
        {"zdjecie.heif", true, true},
        {"z sieci.WebP", true, true},
        {"z sieci.avif", true, true},
        {"/home/jan/heic/plik", false, false},
        {"zdjecie.heic.jpg", false, true},
        {"zdjecie.jpg.heic", true, true},
        {"photo.gif", false, false},  // read, but offered by neither the dialogs nor a drop
        {"photo.ani", false, false},
        {"obraz.xyz", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.FileName);
        EXPECT_EQ(TFileFormatList::IsPhoneOrWebPicture(c.FileName), c.PhoneOrWeb);
        EXPECT_EQ(List().IsOffered(c.FileName), c.Offered);
    }
}

TEST(FileFormatList, FindFormatClassFollowsTheExtensionOfTheLastComponent)
{
    // Dots in folder names are ignored, and a name that is all extension, such as .bmp, still
    // counts. The heic and webp names give no class because they have no row, although LoadRaster
    // can read such files.
    const std::pair<const char*, const char*> cases[] = {
        {"/home/jan/Aukcja.JPG", "TJPEGImage"},
        {"photo.tar.png", "TPNGGraphic"},
        {"Zdjecie.JpEg", "TJPEGImage"},
        {"/home/jan/folder.with.dot/plik", "none"},
        {"photo.", "none"},
        {"photo.gif", "none"},
        {"photo.ani", "none"},
        {"photo.heic", "none"},
        {"photo.webp", "none"},
        {"photo", "none"},
        {"", "none"},
        {".bmp", "TBitmap"},
        {"obraz.RGBA", "TSGIGraphic"},
        {"obraz.xyz", "none"},
    };
    for (const auto& [fileName, className] : cases)
        EXPECT_EQ(ClassOf(fileName), className) << fileName;
}

TEST(FileFormatList, WritersOfIconsAndMetafilesRefuseBeforeAnyFileExists)
{
    test::TTempDir folder;
    const std::pair<const char*, const char*> cases[] = {
        {"out.ico", "Cannot assign a TBitmap to a TIcon"},
        {"out.wmf", "Cannot assign a TBitmap to a TMetafile"},
        {"out.emf", "Cannot assign a TBitmap to a TMetafile"},
    };
    for (const auto& [name, message] : cases) {
        auto encoder = List().NewEncoder(name);
        // An encoder does exist for these rows; the refusal comes as an exception when it is used,
        // not as a null pointer.
        ASSERT_TRUE(encoder);
        try {
            encoder->AssignRaster(TBitmap32(2, 2));
            encoder->EncodeToFile(folder.File(name));
            FAIL() << name;
        } catch (const EImageError& error) {
            EXPECT_STREQ(error.what(), message);
        }
        // Checked after the refusal, so a writer that created its file first and threw afterwards
        // would fail here.
        EXPECT_FALSE(std::filesystem::exists(folder.File(name)));
    }
}

TEST(FileFormatList, ReadOnlyRowsRefuseWithTheirFormatName)
{
    // The class alone does not decide: fax shares its class with tif and pbm with ppm, yet tif and
    // ppm can be written.
    for (const char* extension : {"fax", "eps", "rla", "pcd", "cut", "psp", "cel", "pbm"}) {
        auto encoder = List().NewEncoder(std::string("x.") + extension);
        ASSERT_TRUE(encoder) << extension;
        std::string upper(extension);
        std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
        EXPECT_THAT(
            [&] { encoder->AssignRaster(TBitmap32(1, 1)); },
            ::testing::ThrowsMessage<EImageError>(HasSubstr("Format " + upper + " jest obsługiwany tylko do odczytu")));
    }
    // An extension without a row gives no encoder at all, unlike a read-only row, whose encoder
    // refuses.
    EXPECT_FALSE(List().NewEncoder("x.gif"));
}

TEST(FileFormatList, ExactlyTheRowsWhoseWritersRefuseARasterCannotBeWritten)
{
    std::vector<std::string> unwritable;
    for (const TExtensionEntry& row : List().Rows()) {
        bool refused = false;
        try {
            // Tries the writer itself, so that CanWrite is measured against what really happens
            // and not against a second table.
            List().NewEncoder("x." + row.Extension)->AssignRaster(test::PatternBitmap(4, 3));
        } catch (const EImageError&) {
            refused = true;
        }
        EXPECT_EQ(TFileFormatList::CanWrite(row), !refused) << row.Extension;
        if (refused)
            unwritable.push_back(row.Extension);
    }
    // Fixing the names in row order catches a writer and CanWrite changing together, which the
    // comparison in the loop cannot see. These are 14 of the 39 rows, leaving 25 that can be
    // written.
    const std::vector<std::string> expected = {"ico", "wmf", "emf", "fax", "eps", "scr", "rpf",
                                               "rla", "pbm", "cel", "pic", "pcd", "cut", "psp"};
    EXPECT_EQ(unwritable, expected);
}

TEST(FileFormatList, PhotosOfPhonesAndOfTheWebLoadByTheirExtensionsInAnyCaseWithTheirAlpha)
{
    test::TTempDir folder;
    // Name is what the copied fixture will be called. The spellings vary in case, and the HEIC
    // fixture is also loaded under the extension HEIF. Both HEIF and AVIF names are expected to
    // match ReadHeif.
    const struct {
        const char* Fixture;
        const char* Name;
        TReader Read;
    } cases[] = {
        {"heic/alpha.heic", "zdjecie.heic", ReadHeif},
        {"heic/alpha.heic", "ZDJECIE.HEIF", ReadHeif},
        {"avif/alpha.avif", "z sieci.Avif", ReadHeif},
        {"webp/alpha.webp", "z sieci.WEBP", ReadWebp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = folder.File(c.Name);
        std::filesystem::copy_file(test::DataFile(c.Fixture), path);
        TBitmap32 raster;
        List().LoadRaster(path, raster);
        EXPECT_EQ(raster, test::BitmapRaster(c.Read(ReadWholeFile(path))));
        // The comparison above uses the same reader on both sides, so alpha lost in the reader
        // would go unseen there. This pixel of the bottom row must be almost fully transparent.
        EXPECT_LT(AlphaOf(raster.Pixel(20, raster.Height() - 1)), 8) << "the alpha of the bottom row";
    }
}

TEST(FileFormatList, LoadRasterReportsUnknownExtensionsAndUnreadableFiles)
{
    TBitmap32 raster(3, 2);
    // A recognisable fill makes any write to the raster visible in the final comparison.
    raster.Clear(0xFF123456);
    const TBitmap32 before = raster;
    // The extension is reported in lower case, .XYZ as .xyz, and no such file is needed to get
    // this error.
    EXPECT_THAT([&] { List().LoadRaster("/tmp/zdjecie.XYZ", raster); },
                ::testing::ThrowsMessage<EImageError>(::testing::StrEq("Unknown picture file extension (.xyz)")));
    EXPECT_THAT([&] { List().LoadRaster("/nonexistent/zdjecie.bmp", raster); },
                ::testing::ThrowsMessage<EImageError>(
                    ::testing::StrEq("Cannot open file /nonexistent/zdjecie.bmp: nie ma takiego pliku ani folderu")));
    test::TTempDir folder;
    const std::string broken = folder.File("broken.ppm");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // load. The extension is known and the file opens, which leaves the failure to the decoding.
    std::ofstream(broken) << "P9 garbage";
    EXPECT_THROW(List().LoadRaster(broken, raster), EImageError);
    // One check covers the three failures above: unknown extension, missing file and bad content.
    // A caller's picture must survive a failed load.
    EXPECT_EQ(raster, before);
}

}  // namespace
}  // namespace licytex
