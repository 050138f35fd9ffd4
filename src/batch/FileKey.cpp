#include "batch/FileKey.h"

#include <filesystem>
#include <sys/stat.h>

namespace licytex {

std::string AbsolutePath(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

std::string FileKey(const std::string& path)
{
    // A path starts with "/" once absolute, so the two kinds of key never meet.
    if (struct stat info{}; ::stat(path.c_str(), &info) == 0)
        return "inode " + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
    const std::string absolute = AbsolutePath(path);
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
    return error ? absolute : resolved.string();
}

}  // namespace licytex
