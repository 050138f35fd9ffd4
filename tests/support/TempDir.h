#pragma once

#include <filesystem>
#include <random>
#include <string>

namespace licytex::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TTempDir {
public:
    TTempDir()
    {
        std::random_device random;
        path_ = std::filesystem::temp_directory_path() / ("licytex-test-" + std::to_string(random()));
        std::filesystem::create_directories(path_);
    }
    ~TTempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

}  // namespace licytex::test
