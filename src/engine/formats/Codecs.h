#pragma once

// The readers and writers of every format. Only the format table calls them; everything
// else goes through FileFormatList.

#include "engine/formats/Graphic.h"

#include <memory>
#include <optional>
#include <span>
#include <string>

namespace licytex {

TDecodedPicture ReadBmp(std::span<const std::uint8_t> file);
TDecodedPicture ReadDib(std::span<const std::uint8_t> file);  // a bitmap file or a bare DIB
TDecodedPicture ReadJpeg(std::span<const std::uint8_t> file);
TDecodedPicture ReadPng(std::span<const std::uint8_t> file);
TDecodedPicture ReadGif(std::span<const std::uint8_t> file);
TDecodedPicture ReadTga(std::span<const std::uint8_t> file);
TDecodedPicture ReadPnm(std::span<const std::uint8_t> file);
TDecodedPicture ReadIco(std::span<const std::uint8_t> file);
TDecodedPicture ReadAni(std::span<const std::uint8_t> file);
TDecodedPicture ReadMetafile(std::span<const std::uint8_t> file);  // WMF (placeable or plain) and EMF
TDecodedPicture ReadTiff(std::span<const std::uint8_t> file);
TDecodedPicture ReadEps(std::span<const std::uint8_t> file);
TDecodedPicture ReadPcx(std::span<const std::uint8_t> file);
TDecodedPicture ReadRla(std::span<const std::uint8_t> file);
TDecodedPicture ReadSgi(std::span<const std::uint8_t> file);
TDecodedPicture ReadPsd(std::span<const std::uint8_t> file);
TDecodedPicture ReadAutodesk(std::span<const std::uint8_t> file);  // CEL and PIC
TDecodedPicture ReadPcd(std::span<const std::uint8_t> file);
TDecodedPicture ReadPsp(std::span<const std::uint8_t> file);
TDecodedPicture ReadHeif(std::span<const std::uint8_t> file);  // HEIC, HEIF and AVIF: the primary image
TDecodedPicture ReadWebp(std::span<const std::uint8_t> file);  // the first frame of an animation
// Dr. Halo pictures keep their palette in a .pal file beside them, when they have one.
TDecodedPicture ReadCut(std::span<const std::uint8_t> file, std::optional<std::span<const std::uint8_t>> palette);

std::unique_ptr<TGraphic> NewBmpWriter();
std::unique_ptr<TGraphic> NewJpegWriter();
std::unique_ptr<TGraphic> NewTgaWriter();
std::unique_ptr<TGraphic> NewPngWriter();
std::unique_ptr<TGraphic> NewTiffWriter();
std::unique_ptr<TGraphic> NewPpmWriter();
std::unique_ptr<TGraphic> NewPgmWriter();
std::unique_ptr<TGraphic> NewPcxWriter();
std::unique_ptr<TGraphic> NewSgiRgbWriter();
std::unique_ptr<TGraphic> NewSgiRgbaWriter();
std::unique_ptr<TGraphic> NewSgiGreyWriter();
std::unique_ptr<TGraphic> NewPsdWriter();

// A writer that refuses every raster at AssignRaster with this message.
std::unique_ptr<TGraphic> NewRefusingWriter(std::string message);

}  // namespace licytex
