#pragma once

#include <random>
#include <string>
#include <vector>

namespace licytex::test {

struct TStrangeSettingsFile {
    const char* Name;
    std::string Content;
};

// Settings files no program wrote: binary garbage, 10 000 sections, a 10 MB value, a 10 MB section.
inline std::vector<TStrangeSettingsFile> StrangeSettingsFiles()
{
    std::mt19937 random(7);
    std::string garbage(65536, '\0');
    for (char& c : garbage)
        c = char(random());
    std::string manySections;
    for (int i = 0; i < 10000; ++i)
        manySections += "[Sekcja" + std::to_string(i) + "]\nklucz=" + std::to_string(i) + "\n";
    std::string longSection = "[Rescale]\n";
    while (longSection.size() < 10 * 1024 * 1024)
        longSection += "Klucz" + std::to_string(longSection.size()) + "=1\n";
    return {{"binary garbage", garbage},
            {"10 000 sections", manySections},
            {"10 MB value", "[Output]\nDlugi=" + std::string(10 * 1024 * 1024, 'a') + "\n"},
            {"10 MB section", longSection}};
}

}  // namespace licytex::test
