#pragma once

// Writers' files read back by ImageMagick, a decoder independent of ours, and pictures to try them on.

#include "engine/core/Bitmap32.h"
#include "engine/formats/Graphic.h"
#include "support/ExternalTool.h"
#include "support/Netpbm.h"
#include "support/TestData.h"

#include <memory>
#include <string>
#include <vector>

namespace licytex::test {

// Debian's ImageMagick by its full path: elsewhere on the path a stand-in may answer to "convert".
constexpr char kConvert[] = "/usr/bin/convert";
constexpr char kImageMagickPackage[] = "imagemagick";

// Every pixel as ImageMagick decodes the file, alpha included (255 where the file has none); an empty
// bitmap, which matches no picture, when it cannot decode it.
inline TBitmap32 DecodeWithImageMagick(const std::string& path)
{
    const TToolRun run = RunTool(std::string(kConvert) + " " + ShellQuoted(path) + " -depth 8 pam:- 2>/dev/null");
    return run.ExitStatus == 0 ? ReadNetpbm(run.Output) : TBitmap32();
}

// What ImageMagick decodes from the file at path that a fresh writer of the factory makes of the raster.
inline TBitmap32 WrittenAndDecodedWithImageMagick(TWriterFactory newWriter, const TBitmap32& raster,
                                                  const std::string& path)
{
    const std::unique_ptr<TGraphic> writer = newWriter();
    writer->AssignRaster(raster);
    writer->EncodeToFile(path);
    return DecodeWithImageMagick(path);
}

// Smooth in both directions, with whole rows of one blue level (0xC8, a byte that needs a run count in
// PCX), and an alpha that no writer may store.
inline TBitmap32 GradientBitmap(int width, int height)
{
    TBitmap32 bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.Pixel(x, y) = Color32(std::uint8_t(x * 255 / (width - 1)), std::uint8_t(y * 255 / (height - 1)),
                                         0xC8, std::uint8_t(x));
    return bitmap;
}

struct TSampleRaster {
    std::string Name;
    TBitmap32 Raster;
};

// Noise of odd and prime sizes, where runs are rare, and a larger smooth picture with long runs.
inline std::vector<TSampleRaster> WriterSampleRasters()
{
    return {{"1x1", PatternBitmap(1, 1)},
            {"7x3", PatternBitmap(7, 3)},
            {"131x2", PatternBitmap(131, 2)},
            {"300x200 gradient", GradientBitmap(300, 200)}};
}

}  // namespace licytex::test
