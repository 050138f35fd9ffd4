#pragma once

#include <string>

namespace licytex {

// The path made absolute against the current folder, its "." and ".." resolved; as given when that fails.
std::string AbsolutePath(const std::string& path);

// One name for every way of reaching a file, so that two paths name the same file exactly when their keys
// are equal: an existing file is known by its device and inode (symbolic and hard links, and other spellings
// on a file system that ignores case, all meet there); a file not there yet by its path, with the links in
// its folders resolved.
std::string FileKey(const std::string& path);

}  // namespace licytex
