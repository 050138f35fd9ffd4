// Faults a run meets on real machines: each picture that meets one fails with its error line, and
// no file that existed before is changed or left half-written.
#include "batch/BatchJob.h"

#include "engine/core/ImageError.h"
#include "engine/io/FileIO.h"
#include "support/CodecTesting.h"
#include "support/TempDir.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace licytex {
namespace {

namespace fs = std::filesystem;

using TFolderContent = std::map<std::string, TByteStream>;

// Every file under root with its bytes (folders as empty entries), to prove nothing changed.
TFolderContent Snapshot(const fs::path& root)
{
    TFolderContent content;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string path = entry.path().string();
        content[path] = entry.is_regular_file() ? ReadWholeFile(path) : TByteStream{};
    }
    return content;
}

// The log lines of one picture, as a run writes them.
std::string RunPicture(const TBatchSettings& settings, const TBatchRow& row)
{
    TImageProcessor job;
    ConfigureProcessor(job, settings, row, 1, "2026-12-15");
    try {
        ExecuteJob(job, settings);
        return FinishedLine(job);
    } catch (const EImageError& error) {
        return FailedLine(error.what());
    }
}

std::string SourceMissing(const std::string& path) { return "Błąd:Plik źródłowy nie został znaleziony.\r\n" + path; }
std::string LogoMissing(const std::string& path) { return "Błąd:Plik znaku wodnego nie został znaleziony.\r\n" + path; }

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class BatchFault : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::WritePicture(test::Opaque(test::PatternBitmap(300, 200)), Source());
        settings_.Naming = {TNamingScheme::Custom, false, folder_.File("out"), "aukcja"};
        fs::create_directory(folder_.File("out"));
        WriteText(Output(), "the previous conversion");
    }

    std::string Source() const { return folder_.File("photo.bmp"); }
    std::string Output() const { return folder_.File("out/1.aukcja.bmp"); }

    // Runs the picture, checks that it changed nothing and gives its log line.
    std::string RunChangingNothing(const TBatchRow& row)
    {
        const TFolderContent before = Snapshot(folder_.Path());
        const std::string line = RunPicture(settings_, row);
        EXPECT_EQ(Snapshot(folder_.Path()), before) << line;
        return line;
    }

    test::TTempDir folder_;
    TBatchSettings settings_;
};

TEST_F(BatchFault, AnOutputPathThatIsAFolderFailsAndTheFolderStays)
{
    fs::remove(Output());
    fs::create_directory(Output());
    WriteText(Output() + "/inside.txt", "kept");
    EXPECT_EQ(RunChangingNothing({Source()}), "Błąd:Cannot create file " + Output() + ": to folder, nie plik");
}

TEST_F(BatchFault, AnOutputFolderThatCannotBeWrittenFails)
{
    // A file where the folder should be: no user, not even root, can create a folder inside it.
    WriteText(folder_.File("blocked"), "a file, not a folder");
    settings_.Naming.Folder = folder_.File("blocked/out");
    EXPECT_EQ(RunChangingNothing({Source()}), "Błąd:Cannot create file " + folder_.File("blocked/out/1.aukcja.bmp") +
                                                  ": część ścieżki nie jest folderem");

    // A folder of a file system nobody writes to, and one without write permission where
    // permissions apply (root writes anywhere).
    settings_.Naming.Folder = "/proc/self";
    EXPECT_EQ(RunChangingNothing({Source()}),
              "Błąd:Cannot create file /proc/self/1.aukcja.bmp: nie ma takiego pliku ani folderu");
    fs::permissions(folder_.File("out"), fs::perms::owner_read | fs::perms::owner_exec);
    settings_.Naming.Folder = folder_.File("out");
    if (::access(folder_.File("out").c_str(), W_OK) != 0) {
        EXPECT_EQ(RunChangingNothing({Source()}), "Błąd:Cannot create file " + Output() + ": brak uprawnień");
    }
    fs::permissions(folder_.File("out"), fs::perms::owner_all);
}

// The file-size limit makes every write past it fail as a full disk does.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST_F(BatchFault, AFullDiskFailsAndKeepsTheOldOutput)
{
    for (const char* type : {"bmp", "jpg", "png", "tga"}) {
        settings_.OutputType = type;
        const std::string output = folder_.File(std::string("out/1.aukcja.") + type);
        WriteText(output, "the previous conversion");
        const TFolderContent before = Snapshot(folder_.Path());
        {
            const TFileSizeLimit diskFull(100);
            EXPECT_EQ(RunPicture(settings_, {Source()}), "Błąd:Cannot create file " + output + ": plik za duży")
                << type;
        }
        EXPECT_EQ(Snapshot(folder_.Path()), before) << type;
    }
}

TEST_F(BatchFault, ASourceThatVanishedOrIsNoPictureFails)
{
    EXPECT_EQ(RunChangingNothing({folder_.File("gone.jpg")}), SourceMissing(folder_.File("gone.jpg")));

    WriteText(folder_.File("list.jpg"), "not a picture, only text");
    const std::string line = RunChangingNothing({folder_.File("list.jpg")});
    EXPECT_TRUE(line.starts_with("Błąd:JPEG error #")) << line;

    // A folder, a FIFO and a device are there, only not pictures; none is waited on.
    fs::create_directory(folder_.File("folder.png"));
    ASSERT_EQ(::mkfifo(folder_.File("fifo.jpg").c_str(), 0600), 0);
    for (const std::string& entry : {folder_.File("folder.png"), folder_.File("fifo.jpg"), std::string("/dev/zero")})
        EXPECT_EQ(RunChangingNothing({entry}), "Błąd:Źródło nie jest plikiem obrazu.\r\n" + entry);
}

TEST_F(BatchFault, ALogoThatCannotBeReadFailsThePicture)
{
    settings_.Watermark.Kind = wkLogo;
    WriteText(folder_.File("broken.bmp"), "BM but no bitmap");
    fs::create_directory(folder_.File("logo-folder.bmp"));
    const struct {
        std::string Logo;
        std::string Line;
    } cases[] = {
        {folder_.File("missing.bmp"), LogoMissing(folder_.File("missing.bmp"))},
        {folder_.File("broken.bmp"), "Błąd:Bitmap image is not valid"},
        {folder_.File("logo-folder.bmp"),
         "Błąd:Znak wodny nie jest plikiem obrazu.\r\n" + folder_.File("logo-folder.bmp")},
    };
    for (const auto& c : cases) {
        settings_.Watermark.LogoFile = c.Logo;
        EXPECT_EQ(RunChangingNothing({Source(), 50000, true}), c.Line);
    }
}

}  // namespace
}  // namespace licytex
