/*
 * Checks how a filter of descriptions and patterns separated by bars becomes the ";;" list of Qt's
 * file dialogs.
 */
#include "shell/QtDialogs.h"
#include "engine/formats/FileFormatList.h"

#include <gtest/gtest.h>

namespace licytex {
namespace {

TEST(QtNameFilters, TurnsTheFormatTableFilterIntoOneEntryPerFormat)
{
    const QStringList entries =
        QtNameFilters(QString::fromStdString(FileFormatList().BuildOpenFilter())).split(QStringLiteral(";;"));
    // Two entries come on top of the formats: all images, and the phone and web pictures. The
    // formats start at index 2.
    ASSERT_EQ(entries.size(), static_cast<qsizetype>(FileFormatList().Rows().size() + 2));
    EXPECT_TRUE(entries[0].startsWith(QStringLiteral("All images (*.bmp *.ico *.wmf "))) << entries[0].toStdString();
    EXPECT_TRUE(entries[0].endsWith(QStringLiteral(" *.png *.heic *.heif *.webp *.avif)"))) << entries[0].toStdString();
    EXPECT_EQ(entries[1], QStringLiteral("Zdjęcia z telefonu i z sieci (*.heic *.heif *.webp *.avif)"));
    EXPECT_EQ(entries[2], QStringLiteral("Windows bitmaps (*.bmp)"));
}

TEST(QtNameFilters, AddsPatternsOnlyWhereTheDescriptionLacksThem)
{
    // "Old (*.pcx)" gets a second bracket because its pattern is *.pcc. "Shown" gets none: its two
    // lists differ only in their separators.
    EXPECT_EQ(QtNameFilters(QStringLiteral("Pictures|*.png;*.jpg|Logo (*.bmp)|*.bmp|Old (*.pcx)|*.pcc|"
                                           "Phone (*.heic;*.webp)|*.heic;*.webp|Shown (*.a *.b)|*.a; *.b")),
              QStringLiteral("Pictures (*.png *.jpg);;Logo (*.bmp);;Old (*.pcx) (*.pcc);;Phone (*.heic *.webp);;"
                             "Shown (*.a *.b)"));
}

}  // namespace
}  // namespace licytex
