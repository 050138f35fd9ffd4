#include "batch/PrivateProfile.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Every test starts without a settings file, as in a process of its own: a window closed by one test
// saves its settings, the last folder among them, which the next window would read.
class TNoSettingsFileAtStart : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        QDir(QFileInfo(QString::fromStdString(licytex::SettingsFilePath())).path()).removeRecursively();
    }
};

}  // namespace

int main(int argc, char** argv)
{
    // The window tests need no display, also when the build lists them.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Windows under test read and write their settings in a folder of their own.
    QTemporaryDir configuration;
    qputenv("XDG_CONFIG_HOME", configuration.path().toUtf8());
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TNoSettingsFileAtStart);
    return RUN_ALL_TESTS();
}
