#pragma once

// The reader manifests: each tests/data/<format>/manifest.txt lists that folder's fixtures with the picture each
// must decode to. A line is
//     file  picture  alpha  tolerance  cross-check
// with paths relative to the manifest's folder; alpha is "yes" when the reader must say the file has an alpha byte;
// cross-check names the independent decoder that must agree ("-" for none): imagemagick, imagemagick-colors,
// graphicsmagick, graphicsmagick-colors, netpbm:<converter> or tiff2rgba; tolerance is how far any of its channels
// may be from the picture. Our reader must give the picture exactly. "#" starts a comment.
//
// JPEG, WebP, HEIF and AVIF are decoded by the libraries whose own tools are their references; their tests compare
// with those tools as they run, so that a new library version does not turn stored pictures stale.

#include "support/FixtureChecks.h"
#include "support/TestData.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace licytex::test {

struct TManifestRow {
    std::string Folder;  // under tests/data
    std::string File;
    std::string Picture;
    bool HasAlphaByte = false;
    int Tolerance = 0;
    TCrossCheck Check = TCrossCheck::None;
    std::string NetpbmConverter;

    std::string FilePath() const { return DataFile(Folder + "/" + File); }
    std::string PicturePath() const { return DataFile(Folder + "/" + Picture); }
};

inline void PrintTo(const TManifestRow& row, std::ostream* out) { *out << row.Folder << "/" << row.File; }

// The cross-check a manifest names, or nothing for a word that names none.
inline std::optional<TCrossCheck> ParseCrossCheck(const std::string& word, std::string& netpbmConverter)
{
    static const std::map<std::string, TCrossCheck> kChecks = {
        {"-", TCrossCheck::None},
        {"imagemagick", TCrossCheck::ImageMagick},
        {"imagemagick-colors", TCrossCheck::ImageMagickColors},
        {"graphicsmagick", TCrossCheck::GraphicsMagick},
        {"graphicsmagick-colors", TCrossCheck::GraphicsMagickColors},
        {"tiff2rgba", TCrossCheck::Tiff2rgba},
    };
    constexpr std::string_view kNetpbm = "netpbm:";
    if (word.starts_with(kNetpbm) && word.size() > kNetpbm.size()) {
        netpbmConverter = "/usr/bin/" + word.substr(kNetpbm.size());
        return TCrossCheck::Netpbm;
    }
    const auto found = kChecks.find(word);
    return found == kChecks.end() ? std::nullopt : std::optional(found->second);
}

// The rows of tests/data/<folder>/manifest.txt; a malformed line throws, naming it.
inline std::vector<TManifestRow> ReadManifest(const std::string& folder)
{
    const std::string path = DataFile(folder + "/manifest.txt");
    std::ifstream manifest(path);
    std::vector<TManifestRow> rows;
    int lineNumber = 0;
    for (std::string line; std::getline(manifest, line);) {
        ++lineNumber;
        std::istringstream words(line.substr(0, line.find('#')));
        TManifestRow row;
        row.Folder = folder;
        std::string alpha, check, extra;
        if (!(words >> row.File))
            continue;
        const bool wellFormed = (words >> row.Picture >> alpha >> row.Tolerance >> check) && !(words >> extra) &&
                                (alpha == "yes" || alpha == "no");
        const std::optional<TCrossCheck> crossCheck = ParseCrossCheck(check, row.NetpbmConverter);
        if (!wellFormed || !crossCheck)
            throw std::runtime_error(path + ":" + std::to_string(lineNumber) +
                                     ": expected file, picture, alpha (yes or no), tolerance and a known cross-check");
        row.HasAlphaByte = alpha == "yes";
        row.Check = *crossCheck;
        rows.push_back(std::move(row));
    }
    return rows;
}

// Every row of every manifest under tests/data, folder by folder.
inline std::vector<TManifestRow> AllManifestRows()
{
    std::vector<std::string> folders;
    for (const auto& entry : std::filesystem::directory_iterator(DataFile("")))
        if (std::filesystem::exists(entry.path() / "manifest.txt"))
            folders.push_back(entry.path().filename().string());
    std::sort(folders.begin(), folders.end());
    std::vector<TManifestRow> rows;
    for (const std::string& folder : folders)
        for (TManifestRow& row : ReadManifest(folder))
            rows.push_back(std::move(row));
    return rows;
}

}  // namespace licytex::test
