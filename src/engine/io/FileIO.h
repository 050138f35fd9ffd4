#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace licytex {

using TByteStream = std::vector<std::uint8_t>;

constexpr char kPathSeparator = '/';

// Whole file into memory; "Cannot open file %s: <the system's reason>" when it cannot be read.
TByteStream ReadWholeFile(const std::string& path);

// Writes through a temporary file beside the target and renames it over the target, so the
// target is either untouched or holds all of bytes, even when the process is killed while writing.
// "Cannot create file %s: <the system's reason>" on any failure.
void WriteFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes);

// Raises what WriteFileReplacing would fail with before writing a byte, writing nothing: a target that is not
// a file, or a folder that cannot take a new file. A missing folder passes where the nearest one that exists
// could hold it, as the writer's caller makes it first.
void CheckReplaceable(const std::string& path);

bool FileExists(const std::string& path);  // a file, not a folder
bool PathExists(const std::string& path);  // anything by that name: a file, a folder, a device…

// The file beside path with its name and the given extension in any letter case (of several, the first in
// byte order); nothing when there is none or it cannot be read.
std::optional<TByteStream> ReadFileBeside(const std::string& path, std::string_view extension);

// The part after the last path separator; the whole path when it has none.
std::string FileNameOf(const std::string& path);

// Where the extension of the path's file name starts: its last dot, when it has one. A dot in a
// folder's name starts no extension.
std::optional<std::size_t> ExtensionDot(std::string_view path);
// The text after that dot; empty when there is none.
std::string_view FileExtension(std::string_view path);

}  // namespace licytex
