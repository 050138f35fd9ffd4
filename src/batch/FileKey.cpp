#include "batch/FileKey.h"

#include <filesystem>

namespace licytex {

std::string AbsolutePath(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

std::string FileKey(const std::string& path)
{
    const std::string absolute = AbsolutePath(path);
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
    return error ? absolute : resolved.string();
}

}  // namespace licytex
