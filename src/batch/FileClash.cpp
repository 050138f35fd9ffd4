#include "batch/FileClash.h"

#include "batch/FileKey.h"
#include "batch/PrintableText.h"
#include "engine/io/FileIO.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace licytex {
namespace {

bool ReadsLogo(const TBatchSettings& settings, const std::vector<TBatchRow>& rows)
{
    return settings.Watermark.Kind == wkLogo &&
           std::any_of(rows.begin(), rows.end(), [](const TBatchRow& row) { return row.Watermark; });
}

std::string PictureName(const std::vector<TBatchRow>& rows, std::size_t index)
{
    return std::to_string(index + 1) + " (" + PrintableName(FileNameOf(rows[index].FilePath)) + ")";
}

std::string ClashLine(const TFileClash& clash, const std::vector<TBatchRow>& rows)
{
    const std::string target = PrintableName(clash.Target);
    switch (clash.Kind) {
    case TFileClash::TKind::OtherSource:
        return "Obraz " + PictureName(rows, clash.Writer) + " zastąpiłby plik źródłowy obrazu " +
               PictureName(rows, clash.Other) + ": " + target;
    case TFileClash::TKind::OtherTarget:
        return "Obrazy " + PictureName(rows, clash.Other) + " i " + PictureName(rows, clash.Writer) +
               " zostałyby zapisane do tego samego pliku: " + target;
    case TFileClash::TKind::Logo:
        return "Obraz " + PictureName(rows, clash.Writer) + " zastąpiłby plik logo znaku wodnego: " + target;
    }
    return {};
}

}  // namespace

std::vector<TFileClash> FindFileClashes(const TBatchSettings& settings, const std::vector<TBatchRow>& rows,
                                        const std::string& date)
{
    if (DestinationProblem(settings.Naming))
        return {};
    std::unordered_multimap<std::string, std::size_t> sources;
    for (std::size_t i = 0; i < rows.size(); ++i)
        sources.emplace(FileKey(rows[i].FilePath), i);
    const std::optional<std::string> logo =
        ReadsLogo(settings, rows) ? std::make_optional(FileKey(settings.Watermark.LogoFile)) : std::nullopt;

    std::vector<TFileClash> clashes;
    std::unordered_map<std::string, std::size_t> firstWriters;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        TImageProcessor job;
        ConfigureProcessor(job, settings, rows[i], int(i + 1), date);
        const std::string target = AbsolutePath(job.OutputPath());
        const std::string key = FileKey(target);
        const auto [writer, first] = firstWriters.emplace(key, i);
        if (!first)
            clashes.push_back({TFileClash::TKind::OtherTarget, i, writer->second, target});
        const auto [begin, end] = sources.equal_range(key);
        for (auto source = begin; source != end; ++source)
            if (source->second != i)
                clashes.push_back({TFileClash::TKind::OtherSource, i, source->second, target});
        if (key == logo)
            clashes.push_back({TFileClash::TKind::Logo, i, i, target});
    }
    return clashes;
}

std::vector<std::string> ClashReport(const std::vector<TFileClash>& clashes, const std::vector<TBatchRow>& rows,
                                     std::size_t maxLines)
{
    std::vector<std::string> report{
        "Konwersja nie rozpoczęła się: pliki wynikowe zastąpiłyby pliki, które ta konwersja czyta lub zapisuje. "
        "Zmień nazewnictwo lub folder docelowy, albo usuń powtórzone obrazy z listy."};
    for (std::size_t i = 0; i < clashes.size() && i < maxLines; ++i)
        report.push_back(ClashLine(clashes[i], rows));
    if (clashes.size() > maxLines)
        report.push_back("… i jeszcze " + std::to_string(clashes.size() - maxLines) + ".");
    return report;
}

}  // namespace licytex
