/*
 * Checks the similarity score of two pictures, one given as its luma plane and the other as a
 * bitmap. Scores are compared with reference values read from a text file, in both directions, and
 * pictures too small for the scoring window are checked separately.
 */
#include "engine/job/Similarity.h"
#include "engine/formats/FileFormatList.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace licytex {
namespace {

TBitmap32 Load(const std::string& name)
{
    TBitmap32 picture;
    FileFormatList().LoadRaster(test::DataFile("ssim/" + name), picture);
    return picture;
}

// tests/data/ssim/references.txt holds scikit-image's scores of a picture against copies of it blurred,
// noisy, brightened, JPEG-coded, shifted and flattened (make_references.py made them).
TEST(Similarity, AgreesWithAnIndependentImplementation)
{
    std::ifstream references(test::DataFile("ssim/references.txt"));
    ASSERT_TRUE(references);
    int pairs = 0;
    for (std::string line; std::getline(references, line);) {
        // Blank lines and # comments hold no pair and don't count towards the total below.
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string original, copy;
        double expected = 0;
        ASSERT_TRUE(fields >> original >> copy >> expected) << line;
        EXPECT_NEAR(StructuralSimilarity(LumaPlane(Load(original)), Load(copy)), expected, 1e-4) << copy;
        EXPECT_NEAR(StructuralSimilarity(LumaPlane(Load(copy)), Load(original)), expected, 1e-4) << copy << ", swapped";
        ++pairs;
    }
    // Without this count, a file that lost its lines would pass with nothing compared.
    EXPECT_EQ(pairs, 7);
}

TEST(Similarity, PicturesSmallerThanTheWindowScoreOnlyEquality)
{
    TBitmap32 picture(10, 40);
    picture.Clear(0xFF808080);
    TBitmap32 other = picture;
    EXPECT_EQ(StructuralSimilarity(LumaPlane(picture), other), 1.0);
    // One differing pixel out of 400 is enough to drop the score from 1 to 0.
    other.Pixel(3, 3) = 0xFF000000;
    EXPECT_EQ(StructuralSimilarity(LumaPlane(picture), other), 0.0);
}

}  // namespace
}  // namespace licytex
