#include "engine/formats/LabColor.h"

#include <gtest/gtest.h>

namespace licytex {
namespace {

// D50 Lab of sRGB colours, worked out independently (sRGB to XYZ, Bradford from D65 to D50, then Lab), to four
// places: each must come back as its sRGB colour.
TEST(LabColor, KnownColorsComeBackAsTheirSrgbColors)
{
    const struct {
        const char* Name;
        double Lightness, A, B;
        TColor32 Expected;
    } cases[] = {
        {"white", 100, 0, 0, Color32(255, 255, 255)},
        {"black", 0, 0, 0, Color32(0, 0, 0)},
        {"mid grey", 53.5850, 0, 0, Color32(128, 128, 128)},
        {"red", 54.2917, 80.8124, 69.8851, Color32(255, 0, 0)},
        {"green", 87.8181, -79.2873, 80.9903, Color32(0, 255, 0)},
        {"blue", 29.5676, 68.2986, -112.0294, Color32(0, 0, 255)},
        {"yellow", 97.6071, -15.7529, 93.3885, Color32(255, 255, 0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LabToSrgb(c.Lightness, c.A, c.B), c.Expected) << c.Name;
}

// Colours outside sRGB are clipped channel by channel, not wrapped round: this one's linear red and blue fall below
// 0 and its green lies above 1.
TEST(LabColor, ClipsColorsOutsideSrgb) { EXPECT_EQ(LabToSrgb(100, -128, 127), Color32(0, 255, 0)); }

}  // namespace
}  // namespace licytex
