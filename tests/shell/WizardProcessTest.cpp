#include "batch/TargetName.h"
#include "engine/formats/FileFormatList.h"
#include "shell/XSession.h"
#include "support/CodecTesting.h"
#include "support/TempDir.h"
#include "support/TestData.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

namespace licytex {
namespace {

const std::string kWindowTitle = "Licytex Image Resizer 1.3";

bool WaitForFile(const std::string& path, std::chrono::seconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!std::filesystem::exists(path)) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The program as a user starts it, in a window of a real (if invisible) X server.
TEST(WizardProcess, ClosingDuringARunFinishesThePictureSavesTheSettingsAndAsks)
{
    test::TXSession x;
    if (!x.Available())
        GTEST_SKIP() << "Xvfb is not installed";
    test::TTempDir folder;
    // The wizard works the pictures out in the background, as many at a time as there are processors, and
    // the run writes those it has already worked out at once: far more pictures than it can work out while
    // the test walks to Start leave the run work of its own when the window is closed. Noise takes many
    // rounds to fit; copies of one file spare encoding each.
    const int count = 12 * int(std::max(std::thread::hardware_concurrency(), 1u));
    QStringList pictures;
    for (int i = 1; i <= count; ++i) {
        const std::string path = folder.File("p" + std::to_string(i) + ".jpg");
        if (i == 1)
            test::WritePicture(test::Opaque(test::PatternBitmap(2400, 1800, 1)), path);
        else
            std::filesystem::copy_file(folder.File("p1.jpg"), path);
        pictures.append(QString::fromStdString(path));
    }
    QProcess wizard;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromStdString(x.DisplayName()));
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(folder.File("config")));
    // The X keyboard library reads a counted name with strndup, which only AddressSanitizer's strict
    // string checks take for an overflow; the program's own code keeps every other check.
    if (environment.contains("ASAN_OPTIONS"))
        environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":strict_string_checks=0");
    wizard.setProcessEnvironment(environment);
    wizard.start(LICYTEX_WIZARD_BINARY, pictures);
    ASSERT_TRUE(wizard.waitForStarted());
    ASSERT_TRUE(x.WaitForWindow(kWindowTitle, 30000));

    // Enter walks the wizard to its last page and presses Start.
    for (int page = 0; page < 4; ++page) {
        ASSERT_TRUE(x.PressEnter(kWindowTitle));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    const auto output = [&](int number) {
        return folder.File(std::to_string(number) + "." + TodayAsIsoDate() + ".jpg");
    };
    ASSERT_TRUE(WaitForFile(output(1), std::chrono::seconds(60)));
    ASSERT_TRUE(x.Close(kWindowTitle));

    // The end question is asked; its default after a stop, "Nie", brings the window back and the program
    // goes on, until the window is closed again.
    ASSERT_TRUE(x.WaitForWindow("Koniec", 60000));
    ASSERT_TRUE(x.PressEnter("Koniec"));
    ASSERT_TRUE(x.WaitForWindow(kWindowTitle, 30000)) << "the window did not come back";
    EXPECT_EQ(wizard.state(), QProcess::Running);
    ASSERT_TRUE(x.Close(kWindowTitle));
    ASSERT_TRUE(wizard.waitForFinished(30000)) << "the program kept running";
    EXPECT_EQ(wizard.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(wizard.exitCode(), 0) << wizard.readAllStandardError().toStdString();
    EXPECT_TRUE(std::filesystem::exists(folder.File("config/LicytexResizer/LicytexResizer.ini")));
    // The close may come while a picture is still finishing or once the next is under way: either way that
    // picture is written whole and no later one is started.
    int written = 0;
    while (written < count && std::filesystem::exists(output(written + 1)))
        ++written;
    EXPECT_LT(written, count) << "the run stops after the picture under way";
    for (int number = 1; number <= written; ++number) {
        TBitmap32 picture;
        EXPECT_NO_THROW(FileFormatList().LoadRaster(output(number), picture)) << number;
    }
    for (int number = written + 1; number <= count; ++number)
        EXPECT_FALSE(std::filesystem::exists(output(number))) << number;
}

}  // namespace
}  // namespace licytex
