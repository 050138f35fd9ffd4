/*
 * Reads and writes whole files through POSIX descriptors and reports failed opens, reads and
 * writes as EImageError. A write goes to a temporary file in the target's folder that is renamed
 * into place last, so a failed write leaves an existing target's content as it was. The search for
 * a neighbouring file uses the plain read and reports its failure as no file.
 */
#include "engine/FileIO.h"

#include "engine/AsciiCase.h"
#include "engine/ImageError.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace licytex {

std::string FileNameOf(const std::string& path)
{
    const std::size_t separator = path.rfind(kPathSeparator);
    return separator == std::string::npos ? path : path.substr(separator + 1);
}
namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }
    // fd_ is cleared first, so that the destructor cannot close the number again after another
    // open has reused it. The result matters because close can report a write error that came
    // late.
    bool Close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool WriteAll(int fd, std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        // write may take fewer bytes than offered: if 4 of 10 go out, the next round offers the
        // remaining 6.
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes = bytes.subspan(std::size_t(written));
    }
    return true;
}

// A short hidden name in the target's folder (so that renaming it over the target is atomic): a name
// built from the target's own would be too long for a target whose name is as long as the file system
// allows.
std::string TemporaryNameBeside(const std::string& path)
{
    // The counter is shared by all threads, so two threads of this process get different names
    // even for the same target.
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937 random{std::random_device{}()};
    const std::size_t separator = path.rfind(kPathSeparator);
    const std::string folder = separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
    return folder + ".licytex-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
           std::to_string(random() % 1000000) + ".tmp";
}

}  // namespace

TByteStream ReadWholeFile(const std::string& path)
{
    const auto fail = [&] { return EImageError("Cannot open file " + path); };
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    // fstat asks about the file already open, so the check and the size belong to the file that is
    // read, even if the path is replaced meanwhile.
    if (file.Get() < 0 || ::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        throw fail();
    TByteStream bytes;
    try {
        bytes.resize(std::size_t(info.st_size));
    } catch (const std::bad_alloc&) {
        throw fail();
    }
    std::size_t total = 0;
    while (total < bytes.size()) {
        const ssize_t got = ::read(file.Get(), bytes.data() + total, bytes.size() - total);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw fail();
        if (got == 0)
            break;  // the file shrank while we read it: take what is there
        total += std::size_t(got);
    }
    bytes.resize(total);
    return bytes;
}

void WriteFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes)
{
    const auto fail = [&] { return EImageError("Cannot create file " + path); };
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        throw fail();
    const std::string temporary = TemporaryNameBeside(path);
    // O_EXCL makes a name clash fail instead of overwriting another file.
    FileDescriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (file.Get() < 0)
        throw fail();
    // A replaced file keeps its permissions; a private photo stays private.
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0)
        ::fchmod(file.Get(), existing.st_mode & 07777);
    // The order matters: the data is synced to disk before the rename makes it visible under the
    // target's name. A failed step skips the ones after it, and the temporary file is then
    // removed.
    const bool complete = WriteAll(file.Get(), bytes) && ::fsync(file.Get()) == 0 && file.Close();
    if (!complete || std::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        throw fail();
    }
}

std::optional<TByteStream> ReadFileBeside(const std::string& path, std::string_view extension)
{
    namespace fs = std::filesystem;
    const fs::path picture(path);
    const std::string wanted = picture.stem().string() + "." + std::string(extension);
    std::error_code error;
    const fs::path folder = picture.has_parent_path() ? picture.parent_path() : fs::path(".");
    std::optional<fs::path> found;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        const fs::path& candidate = entry->path();
        // Directory order is unspecified, so the smallest path wins: of IMG.PNG and img.png it is
        // IMG.PNG, as capitals sort first.
        if (EqualsIgnoringAsciiCase(candidate.filename().string(), wanted) && FileExists(candidate.string()) &&
            (!found || candidate < *found))
            found = candidate;
    }
    if (!found)
        return std::nullopt;
    try {
        return ReadWholeFile(found->string());
    } catch (const EImageError&) {
        return std::nullopt;
    }
}

bool FileExists(const std::string& path)
{
    // With an error code, a missing path or an unreachable folder gives false instead of an
    // exception.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace licytex
