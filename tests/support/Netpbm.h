#pragma once

#include "engine/core/Bitmap32.h"
#include "engine/io/FileIO.h"

#include <cctype>
#include <string>

namespace licytex::test {

// Pixels of a binary netpbm picture with maxval 255, as djpeg and the fixture scripts write them: P5 (grey),
// P6 (colour) or P7 with 1 to 4 channels (grey, grey and alpha, colour, colour and alpha). Alpha is 255 where
// the file has none. A file this cannot read gives an empty bitmap, which matches no decoded picture.
inline TBitmap32 ReadNetpbm(const TByteStream& file)
{
    std::size_t position = 0;
    const auto nextToken = [&] {
        while (position < file.size() && std::isspace(file[position]))
            ++position;
        std::string token;
        while (position < file.size() && !std::isspace(file[position]))
            token += char(file[position++]);
        return token;
    };
    const std::string magic = nextToken();
    std::string width, height, maxval, channels = magic == "P5" ? "1" : "3";
    if (magic == "P7") {
        for (std::string key = nextToken(); !key.empty() && key != "ENDHDR"; key = nextToken()) {
            const std::string value = nextToken();
            if (key == "WIDTH")
                width = value;
            else if (key == "HEIGHT")
                height = value;
            else if (key == "DEPTH")
                channels = value;
            else if (key == "MAXVAL")
                maxval = value;
        }
    } else if (magic == "P5" || magic == "P6") {
        width = nextToken();
        height = nextToken();
        maxval = nextToken();
    }
    ++position;  // the one whitespace byte that ends the header
    if (maxval != "255" || width.empty() || height.empty())
        return {};
    TBitmap32 bitmap(std::stoi(width), std::stoi(height));
    const std::size_t depth = std::stoul(channels);
    if (position + bitmap.PixelCount() * depth != file.size())
        return {};
    for (std::size_t i = 0; i < bitmap.PixelCount(); ++i) {
        const std::uint8_t* s = &file[position + i * depth];
        const bool grey = depth < 3;
        const std::uint8_t alpha = depth == 2 || depth == 4 ? s[depth - 1] : 255;
        bitmap.Bits()[i] = grey ? Color32(s[0], s[0], s[0], alpha) : Color32(s[0], s[1], s[2], alpha);
    }
    return bitmap;
}

// The picture's colours as a binary PPM (P6); the alpha is left out.
inline TByteStream PpmOf(const TBitmap32& bitmap)
{
    const std::string header =
        "P6\n" + std::to_string(bitmap.Width()) + " " + std::to_string(bitmap.Height()) + "\n255\n";
    TByteStream ppm(header.begin(), header.end());
    for (std::size_t i = 0; i < bitmap.PixelCount(); ++i)
        ppm.insert(ppm.end(), {RedOf(bitmap.Bits()[i]), GreenOf(bitmap.Bits()[i]), BlueOf(bitmap.Bits()[i])});
    return ppm;
}

}  // namespace licytex::test
