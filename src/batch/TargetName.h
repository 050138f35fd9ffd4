#pragma once

#include <optional>
#include <string>

namespace licytex {

enum class TNamingScheme {
    Original,          // N.Name
    Date,              // N.yyyy-MM-dd.Ext
    Custom,            // N.Custom.Ext
    OriginalFileName,  // Name
    None,              // no scheme chosen: no name, and the job fails
};

struct TNamingOptions {
    TNamingScheme Scheme = TNamingScheme::Date;
    bool SaveToSourceFolder = true;
    std::string Folder;  // used exactly as typed
    std::string CustomName;

    bool operator==(const TNamingOptions&) const = default;
};

// The output path before the image job replaces its extension. rowNumber counts from 1;
// date is "yyyy-MM-dd".
std::string BuildTargetName(const TNamingOptions& options, int rowNumber, const std::string& filePath,
                            const std::string& date);

// "." + the chosen output type, or the source name's own extension with its dot (may be empty); with no type
// chosen, ".jpg" for a type never written (GIF, animated cursors, the photos of phones and of the web).
std::string BuildTargetExtension(const std::optional<std::string>& changedTo, const std::string& filePath);

// Why the options cannot name files: a custom name holding a path separator, or that is "." or "..",
// could put a file outside its folder; one holding a control character (a NUL, a line break) is no
// name to show. None when they can.
std::optional<std::string> NamingProblem(const TNamingOptions& options);

std::string TodayAsIsoDate();

}  // namespace licytex
