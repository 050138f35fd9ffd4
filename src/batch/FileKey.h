#pragma once

#include <string>

namespace licytex {

// The path made absolute against the current folder, its "." and ".." resolved; as given when that fails.
std::string AbsolutePath(const std::string& path);

// One name for every spelling of a file's path, links in its folders resolved, so that two paths
// name the same file exactly when their keys are equal.
std::string FileKey(const std::string& path);

}  // namespace licytex
