#include "engine/io/FileIO.h"

#include "engine/core/AsciiCase.h"
#include "engine/core/ImageError.h"
#include "engine/io/TemporaryFiles.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace licytex {

std::string FileNameOf(const std::string& path)
{
    const std::size_t separator = path.rfind(kPathSeparator);
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::optional<std::size_t> ExtensionDot(std::string_view path)
{
    const std::size_t dot = path.rfind('.');
    const std::size_t separator = path.rfind(kPathSeparator);
    if (dot == std::string_view::npos || (separator != std::string_view::npos && dot < separator))
        return std::nullopt;
    return dot;
}

std::string_view FileExtension(std::string_view path)
{
    const std::optional<std::size_t> dot = ExtensionDot(path);
    return dot ? path.substr(*dot + 1) : std::string_view();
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

// The system's reason for a failed file operation, as a seller reads it.
std::string ReasonFor(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return "brak uprawnień";
    case ENOSPC:
        return "brak miejsca na urządzeniu";
    case EDQUOT:
        return "przekroczony przydział miejsca na dysku";
    case ENAMETOOLONG:
        return "za długa nazwa";
    case EISDIR:
        return "to folder, nie plik";
    case ENOENT:
        return "nie ma takiego pliku ani folderu";
    case ENOTDIR:
        return "część ścieżki nie jest folderem";
    case EROFS:
        return "system plików tylko do odczytu";
    case EIO:
        return "błąd odczytu lub zapisu urządzenia";
    case EFBIG:
        return "plik za duży";
    case ELOOP:
        return "za dużo dowiązań symbolicznych";
    case EMFILE:
    case ENFILE:
        return "za dużo otwartych plików";
    case ENOMEM:
        return "brak pamięci";
    case ETXTBSY:
    case EBUSY:
        return "plik jest w użyciu";
    default:
        return std::error_code(error, std::system_category()).message();
    }
}

std::string NotAFileReason(mode_t mode)
{
    if (S_ISDIR(mode))
        return ReasonFor(EISDIR);
    if (S_ISFIFO(mode))
        return "to potok (FIFO), nie plik";
    if (S_ISSOCK(mode))
        return "to gniazdo, nie plik";
    return "to urządzenie, nie plik";
}

EImageError CannotOpen(const std::string& path, const std::string& reason)
{
    return EImageError("Cannot open file " + path + ": " + reason);
}

EImageError CannotCreate(const std::string& path, const std::string& reason)
{
    return EImageError("Cannot create file " + path + ": " + reason);
}

std::string FolderOf(const std::string& path)
{
    const std::size_t separator = path.rfind(kPathSeparator);
    return separator == std::string::npos ? std::string("./") : path.substr(0, separator + 1);
}

// A short hidden name in the target's folder (so that renaming it over the target is atomic): a name
// built from the target's own would be too long for a target whose name is as long as the file system
// allows.
std::string TemporaryNameBeside(const std::string& path)
{
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937 random{std::random_device{}()};
    return FolderOf(path) + ".licytex-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
           std::to_string(random() % 1000000) + ".tmp";
}

// The target as it was before it is replaced: none, or what stat says of it.
struct TReplaced {
    bool Exists = false;
    struct stat Info {};
};

// A replaced file keeps its permissions; a private photo stays private.
bool KeepMode(int fd, const TReplaced& replaced)
{
    return !replaced.Exists || ::fchmod(fd, replaced.Info.st_mode & 07777) == 0;
}

// Writes the bytes into a file without a name and only then links it in as temporary, so that a process
// killed while writing (even by SIGKILL) leaves nothing. False where the file system cannot do that.
bool WriteUnnamed(const std::string& temporary, const std::string& folder, std::span<const std::uint8_t> bytes,
                  const TReplaced& replaced)
{
    FileDescriptor file(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (file.Get() < 0 || !KeepMode(file.Get(), replaced) || !WriteAll(file.Get(), bytes) || ::fsync(file.Get()) != 0)
        return false;
    const std::string self = "/proc/self/fd/" + std::to_string(file.Get());
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0 && file.Close();
}

// The errno of the first failure, 0 when the temporary file holds all of bytes.
int WriteNamed(const std::string& temporary, std::span<const std::uint8_t> bytes, const TReplaced& replaced)
{
    FileDescriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (file.Get() < 0)
        return errno;
    const bool complete =
        KeepMode(file.Get(), replaced) && WriteAll(file.Get(), bytes) && ::fsync(file.Get()) == 0 && file.Close();
    if (complete)
        return 0;
    const int error = errno;
    ::unlink(temporary.c_str());
    return error;
}

// Whether the path, or a name in it, is longer than the file system of its nearest existing folder takes.
bool NameTooLong(const std::string& path, const std::string& existingFolder)
{
    const long longestName = ::pathconf(existingFolder.c_str(), _PC_NAME_MAX);
    const auto tooLong = [&](const std::filesystem::path& name) {
        return longestName > 0 && name.native().size() > std::size_t(longestName);
    };
    const std::filesystem::path names(path);
    return path.size() >= PATH_MAX || std::any_of(names.begin(), names.end(), tooLong);
}

}  // namespace

TByteStream ReadWholeFile(const std::string& path)
{
    // Not blocking, so that a FIFO with no writer is refused instead of waited for.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    if (file.Get() < 0 || ::fstat(file.Get(), &info) != 0)
        throw CannotOpen(path, ReasonFor(errno));
    if (!S_ISREG(info.st_mode))
        throw CannotOpen(path, NotAFileReason(info.st_mode));
    TByteStream bytes;
    try {
        bytes.resize(std::size_t(info.st_size));
    } catch (const std::bad_alloc&) {
        throw CannotOpen(path, ReasonFor(ENOMEM));
    }
    std::size_t total = 0;
    while (total < bytes.size()) {
        const ssize_t got = ::read(file.Get(), bytes.data() + total, bytes.size() - total);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw CannotOpen(path, ReasonFor(errno));
        if (got == 0)
            break;  // the file shrank while we read it: take what is there
        total += std::size_t(got);
    }
    bytes.resize(total);
    return bytes;
}

void WriteFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes)
{
    TReplaced replaced;
    replaced.Exists = ::stat(path.c_str(), &replaced.Info) == 0;
    // A folder, a FIFO or a device by that name stays what it is.
    if (replaced.Exists && !S_ISREG(replaced.Info.st_mode))
        throw CannotCreate(path, NotAFileReason(replaced.Info.st_mode));
    const TTemporaryFileName temporary(TemporaryNameBeside(path));
    int error = WriteUnnamed(temporary.Path(), FolderOf(path), bytes, replaced)
                    ? 0
                    : WriteNamed(temporary.Path(), bytes, replaced);
    if (error == 0 && std::rename(temporary.Path().c_str(), path.c_str()) != 0) {
        error = errno;
        ::unlink(temporary.Path().c_str());
    }
    if (error != 0)
        throw CannotCreate(path, ReasonFor(error));
}

void CheckReplaceable(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        throw CannotCreate(path, NotAFileReason(info.st_mode));
    // The nearest folder that exists: the target's own, or the one its missing folders would be made in.
    std::string folder = FolderOf(path);
    bool missing = false;
    while (::stat(folder.c_str(), &info) != 0) {
        const int error = errno;
        const std::string parent = FolderOf(folder.substr(0, folder.find_last_not_of(kPathSeparator) + 1));
        if (error != ENOENT || parent == folder)
            throw CannotCreate(path, ReasonFor(error));
        missing = true;
        folder = parent;
    }
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        // Folders that cannot be made leave the write without its folder.
        throw CannotCreate(path, ReasonFor(missing ? ENOENT : errno));
    // Checked last, as writing meets it last: once the folders are made and the file is written.
    if (NameTooLong(path, folder))
        throw CannotCreate(path, ReasonFor(ENAMETOOLONG));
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
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

bool PathExists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

}  // namespace licytex
