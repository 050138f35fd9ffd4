/*
 * Checks the search for the Exif orientation entry in a JPEG, its rewriting to upright, and the
 * effect on decoding. ExifPlaces locates the TIFF block and the entry in an intact fixture, and
 * PutNumber changes bytes at those places. Damaged entries must leave the picture as stored, and
 * cut or garbled files must not yield an entry outside the data.
 */
#include "engine/formats/ExifOrientation.h"

#include "engine/formats/Codecs.h"
#include "support/CodecTesting.h"
#include "support/OrientedJpeg.h"

#include <gtest/gtest.h>

#include <functional>
#include <string_view>

namespace licytex {
namespace {

using test::ExifPlaces;
using test::OrientedFixture;
using test::PutNumber;
using test::TExifPlaces;

TEST(ExifOrientation, FindsTheValueInEitherByteOrder)
{
    for (unsigned value = 1; value <= 8; ++value) {
        const TByteStream file = ReadWholeFile(OrientedFixture(value));
        const std::optional<TOrientationEntry> entry = FindOrientationEntry(file);
        ASSERT_TRUE(entry) << value;
        EXPECT_EQ(entry->Value, value);
        EXPECT_EQ(entry->BigEndian, value % 2 == 1) << value;  // the fixtures alternate MM and II
        // An entry is 12 bytes: tag (2), type (2), count (4), value (4). The value therefore
        // starts 8 bytes in, and the damage cases below use the same offsets: 2 for the type, 4
        // for the count.
        EXPECT_EQ(entry->ValueOffset, ExifPlaces(file).Entry + 8) << value;
        EXPECT_EQ(JpegOrientation(file), TOrientation(value));
    }
    EXPECT_FALSE(FindOrientationEntry(ReadWholeFile(test::OrientationFixture("upright.jpg"))));
}

TEST(ExifOrientation, MarkingUprightChangesTheValueAlone)
{
    for (const unsigned value : {5u, 6u}) {
        const TByteStream file = ReadWholeFile(OrientedFixture(value));
        TByteStream marked = file;
        MarkJpegUpright(marked);
        const TExifPlaces places = ExifPlaces(file);
        // The whole files are compared, so a change to any byte other than the two of the value
        // fails too.
        EXPECT_EQ(marked, PutNumber(file, places.Entry + 8, 1, 2, places.BigEndian)) << value;
    }
    TByteStream plain = ReadWholeFile(test::OrientationFixture("upright.jpg"));
    const TByteStream before = plain;
    MarkJpegUpright(plain);
    EXPECT_EQ(plain, before);
}

// Another APP1 segment (XMP) and fill bytes before the Exif block are passed over.
TEST(ExifOrientation, LooksOnPastOtherSegmentsAndFillBytes)
{
    const TByteStream file = ReadWholeFile(OrientedFixture(6));
    // Two fill bytes, the marker FF E1, the length 0x001F = 31, which counts its own two bytes,
    // and 29 bytes of name with its closing zero. The size 35 = 4 + 2 + 29 must be given, because
    // the literal holds a zero byte early on and would otherwise end there.
    const std::string_view xmp("\xFF\xFF\xFF\xE1\x00\x1Fhttp://ns.adobe.com/xap/1.0/\0", 35);
    TByteStream extended = file;
    extended.insert(extended.begin() + 2, xmp.begin(), xmp.end());  // after SOI
    EXPECT_EQ(JpegOrientation(extended), TOrientation::TurnRight);
    EXPECT_EQ(test::ReadError(ReadJpeg, extended), "");
}

using TDamage = std::function<TByteStream(TByteStream, const TExifPlaces&)>;

// Damage gets its own copy of the file, together with the places found before anything was
// changed, so one intact file serves all cases.
struct TDamageCase {
    const char* Name;
    TDamage Damage;
};

// Each names no orientation, or a block that cannot be read on the way to it: the picture is taken as stored.
const TDamageCase kDamages[] = {
    {"value 0", [](TByteStream f, const TExifPlaces& p) { return PutNumber(f, p.Entry + 8, 0, 2, p.BigEndian); }},
    {"value 9", [](TByteStream f, const TExifPlaces& p) { return PutNumber(f, p.Entry + 8, 9, 2, p.BigEndian); }},
    {"type LONG", [](TByteStream f, const TExifPlaces& p) { return PutNumber(f, p.Entry + 2, 4, 2, p.BigEndian); }},
    {"two values", [](TByteStream f, const TExifPlaces& p) { return PutNumber(f, p.Entry + 4, 2, 4, p.BigEndian); }},
    {"directory outside the block",
     [](TByteStream f, const TExifPlaces& p) { return PutNumber(f, p.Tiff + 4, 0xFFFFFFF0, 4, p.BigEndian); }},
    // The first entry would reach past the end of the APP1 segment, whose length comes before "Exif".
    {"directory cut short",
     [](TByteStream f, const TExifPlaces& p) {
         // The segment length stands 8 bytes before the TIFF block, high byte first. It counts
         // itself (2) and the Exif signature (6), so a length of 108 means a block of 100. The
         // directory then goes to 90, its count takes 2 bytes, and 8 remain for a 12-byte entry.
         const std::size_t blockSize = (std::size_t(f.at(p.Tiff - 8)) << 8 | f.at(p.Tiff - 7)) - 8;
         return PutNumber(f, p.Tiff + 4, std::uint32_t(blockSize - 10), 4, p.BigEndian);
     }},
    // The segment ends halfway through the orientation entry; libjpeg skips the rest as stray bytes.
    {"segment ends inside the entry",
     [](TByteStream f, const TExifPlaces& p) {
         const std::size_t length = p.Tiff - 8;
         // A segment ends at the position of its length field plus the length. With that field at
         // 22 and the entry at 40, the new length is 24 and the end is 46. JPEG lengths are
         // big-endian whatever the Exif byte order, hence the fixed true.
         return PutNumber(f, length, std::uint32_t(p.Entry + 6 - length), 2, true);
     }},
    {"byte order", [](TByteStream f, const TExifPlaces& p) { return PutNumber(f, p.Tiff, 0x4958, 2, true); }},
    {"magic", [](TByteStream f, const TExifPlaces& p) { return PutNumber(f, p.Tiff + 2, 43, 2, p.BigEndian); }},
    {"signature", [](TByteStream f, const TExifPlaces& p) { return PutNumber(f, p.Tiff - 3, 'g', 1, true); }},
};

TEST(ExifOrientation, ADamagedOrOutOfRangeEntryDecodesAsStored)
{
    for (const unsigned value : {5u, 6u}) {  // MM and II
        const TByteStream file = ReadWholeFile(OrientedFixture(value));
        const TExifPlaces places = ExifPlaces(file);
        // The baseline is the same file with the value 1, so only the turning can make a
        // difference.
        const TBitmap32 stored = ReadJpeg(PutNumber(file, places.Entry + 8, 1, 2, places.BigEndian)).Image;
        ASSERT_EQ(stored.Width(), 32);
        for (const TDamageCase& damage : kDamages) {
            const TByteStream damaged = damage.Damage(file, places);
            EXPECT_EQ(JpegOrientation(damaged), TOrientation::Upright) << value << ": " << damage.Name;
            EXPECT_TRUE(test::SamePixels(ReadJpeg(damaged).Image, stored)) << value << ": " << damage.Name;
        }
    }
}

// Every prefix of a file and every byte of its Exif block changed: the search stays inside the file.
TEST(ExifOrientation, CutOrGarbledFilesNeverLeadOutside)
{
    const TByteStream file = ReadWholeFile(OrientedFixture(6));
    for (std::size_t size = 0; size < file.size(); ++size) {
        // The prefix is copied into a buffer of its own, so the bytes that were cut off are not
        // there to be found.
        const TByteStream head(file.begin(), file.begin() + std::ptrdiff_t(size));
        const std::optional<TOrientationEntry> entry = FindOrientationEntry(head);
        EXPECT_TRUE(!entry || entry->ValueOffset + 2 <= size) << size;
    }
    const TExifPlaces places = ExifPlaces(file);
    // The range runs from the APP1 marker, 10 bytes before the TIFF block, to the end of the
    // 12-byte entry.
    for (std::size_t offset = places.Tiff - 10; offset < places.Entry + 12; ++offset)
        for (const std::uint8_t garbage : {0x00, 0x7F, 0xFF}) {
            // A fresh copy each time keeps it to one changed byte per search.
            TByteStream garbled = file;
            garbled[offset] = garbage;
            const std::optional<TOrientationEntry> entry = FindOrientationEntry(garbled);
            EXPECT_TRUE(!entry || entry->ValueOffset + 2 <= garbled.size()) << offset;
        }
}

}  // namespace
}  // namespace licytex
