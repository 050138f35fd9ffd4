/*
 * Checks that the window reads its options when it opens and saves them when it closes, with the
 * settings file as the only link between one window and the next. Tests open a window, close it
 * and then look at the file, at a second window or at the question that was asked.
 */
#include "batch/PrivateProfile.h"
#include "shell/ConfigurationPage.h"
#include "shell/WindowFixture.h"
#include "ui_ConfigurationPage.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace licytex {
namespace {

QString SettingsPath() { return QString::fromStdString(SettingsFilePath()); }

std::string FileText(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll().toStdString();
}

// Each test starts without a settings file and leaves none behind.
class WindowSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One test puts a folder where the file should be, so the path is cleared both as a folder
        // and as a file. The last call removes the folder around it with everything inside.
        QDir(SettingsPath()).removeRecursively();
        QFile::remove(SettingsPath());
        QDir(QFileInfo(SettingsPath()).path()).removeRecursively();
    }
    void TearDown() override { SetUp(); }
};

TEST_F(WindowSettings, ClosingSavesOnlyWhileKeepSettingsIsTicked)
{
    {
        TWindowFixture fixture(96);
        fixture.window.ConfigurationPage().Controls().cbxSaveSettings->setChecked(false);
        fixture.window.close();
    }
    EXPECT_FALSE(QFile::exists(SettingsPath()));
    // Closing without saving must not even create the folder.
    EXPECT_FALSE(QDir(QFileInfo(SettingsPath()).path()).exists());

    QDir().mkpath(QFileInfo(SettingsPath()).path());
    const std::string handWritten = "[Output]\nDate=0\nCustom=1\n[Moje]\nx=1\n";
    QFile file(SettingsPath());
    file.open(QIODevice::WriteOnly);
    file.write(handWritten.c_str());
    file.close();
    {
        TWindowFixture fixture(96);
        EXPECT_TRUE(fixture.window.ConfigurationPage().Controls().rgCustom->isChecked());
        fixture.window.ConfigurationPage().Controls().cbxSaveSettings->setChecked(false);
        fixture.window.close();
    }
    // The window did read the file, as the chosen rgCustom shows, but with the box unticked it
    // must leave every byte as it was.
    EXPECT_EQ(FileText(SettingsPath()), handWritten);
}

TEST_F(WindowSettings, WhatAClosedWindowSavedTheNextOneShows)
{
    {
        TWindowFixture fixture(96);
        Ui::TConfigurationPage& page = fixture.window.ConfigurationPage().Controls();
        EXPECT_TRUE(page.cbxSaveSettings->isChecked());
        page.rgOriginal->click();
        page.edWatermarkText->setText("Aukcja Jana");
        fixture.window.close();
    }
    ASSERT_TRUE(QFile::exists(SettingsPath()));
    TWindowFixture next(96);
    const Ui::TConfigurationPage& page = next.window.ConfigurationPage().Controls();
    EXPECT_TRUE(page.rgOriginal->isChecked());
    EXPECT_EQ(page.edWatermarkText->text(), "Aukcja Jana");
    // 160 is the list height of a first start; it is saved although the test never touched it.
    EXPECT_EQ(TPrivateProfile::Load(SettingsFilePath()).ReadInteger("Interface", "ListaPlikowHeight", 0), 160);
}

TEST_F(WindowSettings, AnUnwritableFileOffersToCloseWithoutSaving)
{
    QDir().mkpath(SettingsPath());  // a folder where the file should be
    TWindowFixture fixture(96);
    // The first close is answered No and the window stays; the second is answered Yes and closes
    // it although nothing could be saved.
    fixture.dialogs.Answers = {false, true};
    EXPECT_FALSE(fixture.window.close());
    EXPECT_TRUE(fixture.window.isVisible());
    ASSERT_EQ(fixture.dialogs.Questions.size(), 1u);
    EXPECT_EQ(fixture.dialogs.Questions[0].Caption, "Koniec");
    EXPECT_TRUE(fixture.dialogs.Questions[0].Text.startsWith("Unable to write to " + SettingsPath()));
    EXPECT_TRUE(fixture.window.close());
    EXPECT_FALSE(fixture.window.isVisible());
}

}  // namespace
}  // namespace licytex
