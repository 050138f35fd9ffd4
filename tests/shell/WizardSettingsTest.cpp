/*
 * Checks how settings go from a profile into the wizard's controls and back. The tests work on
 * TWizardParts instead of the whole window: its State hands LoadSettings and SaveSettings the
 * page, the window, the list height and the folder for adding pictures. A round trip loads an
 * empty profile to get the first-start options, changes controls, saves into a profile and loads
 * that into a second set of parts. Other tests start from hand-written text and check what the
 * controls make of it and what a save leaves of it.
 */
#include "shell/WizardSettings.h"
#include "shell/ColorList.h"
#include "shell/ConfigurationPage.h"
#include "shell/ScriptedDialogs.h"
#include "shell/widgets/FontList.h"
#include "shell/widgets/SpinBox.h"
#include "support/StrangeSettingsFiles.h"
#include "ui_ConfigurationPage.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

namespace licytex {
namespace {

// The configuration page, a window of the wizard's size limits and a list height, as the
// settings see them.
class TWizardParts {
public:
    TWizardParts()
    {
        // These limits decide what odd stored sizes become: a width of 5000 ends as 1920 and a
        // height of 100 as 730.
        window_.setMinimumSize(680, 730);
        window_.setMaximumSize(1920, 1166);
        window_.resize(680, 730);
        // Has to come before LoadSettings, which selects an output type by its index in this list.
        page_.FillOutputTypes();
    }
    // Each call gives a new state over the same parts, so a save sees whatever a load or the test
    // has set before. The lambdas capture this, so a state must not be used after its parts are
    // gone.
    TWizardState State()
    {
        return {page_, window_, [this] { return listHeight_; }, [this](int height) { listHeight_ = height; },
                addImagesFolder_};
    }
    Ui::TConfigurationPage& Page() { return page_.Controls(); }
    QWidget& Window() { return window_; }
    int ListHeight() const { return listHeight_; }
    const QString& AddImagesFolder() const { return addImagesFolder_; }

private:
    // Declared before page_, whose initializer uses it: members are built in the order in which
    // they stand here.
    TScriptedDialogs dialogs_;
    TConfigurationPage page_{dialogs_};
    QWidget window_;
    // Starts at 0, so the 160 of a first start can only have come through the setter in State.
    int listHeight_ = 0;
    QString addImagesFolder_;
};

TPrivateProfile Profile(const std::string& text)
{
    TPrivateProfile profile;
    // Parsing goes through a file, as on start-up.
    const QString path = QDir::temp().filePath("licytex-settings-test.ini");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text.data(), qint64(text.size()));
    // Closed before loading, so that the buffered text has reached the file.
    file.close();
    profile = TPrivateProfile::Load(path.toStdString());
    QFile::remove(path);
    return profile;
}

TEST(WizardSettings, AFirstStartGivesTheFirstStartOptions)
{
    TWizardParts wizard;
    // An empty profile stands for the first start: no key is there, so each option takes its
    // default.
    LoadSettings(TPrivateProfile(), wizard.State());
    const Ui::TConfigurationPage& page = wizard.Page();
    EXPECT_TRUE(page.rgDate->isChecked());
    EXPECT_FALSE(page.rgOriginal->isChecked() || page.rgCustom->isChecked() || page.rgOriginalFileName->isChecked());
    EXPECT_TRUE(page.cbxSaveToOrigLocation->isChecked());
    EXPECT_FALSE(page.deFolder->isEnabled());
    EXPECT_FALSE(page.cbxChangeExt->isChecked());
    EXPECT_EQ(page.cbFileExtensions->currentIndex(), 0);
    EXPECT_TRUE(page.rgRescale->isChecked());
    EXPECT_EQ(page.seX->value(), 400);
    EXPECT_EQ(page.seY->value(), 400);
    EXPECT_TRUE(page.seX->isEnabled() && page.seY->isEnabled());
    EXPECT_TRUE(page.rbWaterNapis->isChecked());
    EXPECT_EQ(page.edWatermarkText->text(), "licytex");
    EXPECT_EQ(page.jvColorNapis->Color(), 255u);
    TFontList arial;
    arial.SelectFont("Arial");  // the installed family, or the one the system substitutes for it
    EXPECT_FALSE(arial.FontName().isEmpty());
    EXPECT_EQ(page.jvFontNapis->FontName(), arial.FontName());
    EXPECT_EQ(page.seFontSizeNapis->value(), 10);
    EXPECT_EQ(page.cbWatermarkLocation->currentIndex(), 0);
    EXPECT_TRUE(page.rbZnakAfter->isChecked());
    EXPECT_EQ(page.seJasnosc->value(), 50);
    EXPECT_EQ(wizard.ListHeight(), 160);
    EXPECT_EQ(wizard.AddImagesFolder(), QDir::homePath());
    EXPECT_EQ(wizard.Window().size(), QSize(680, 730));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Within 1, because the centre of a rectangle is rounded to whole pixels.
    EXPECT_NEAR(wizard.Window().frameGeometry().center().x(), screen.center().x(), 1);
}

// Guards the names and the order of the keys in a saved file. The spelling Extenstion belongs to
// that: the loading tests use it too, so a file saved under a corrected name would no longer give
// its type back.
TEST(WizardSettings, SaveWritesEveryKeyInItsOrder)
{
    TWizardParts wizard;
    LoadSettings(TPrivateProfile(), wizard.State());
    TPrivateProfile file;
    SaveSettings(file, wizard.State());
    std::vector<std::string> keys;
    std::string section;
    // Goes through the text line by line and notes each key behind its section, brackets included,
    // as in "[Output]Date". The step to end + 1 relies on the saved text ending in a newline.
    for (std::size_t start = 0; start < file.Text().size();) {
        const std::size_t end = file.Text().find('\n', start);
        const std::string line = file.Text().substr(start, end - start);
        start = end + 1;
        if (line.starts_with('['))
            section = line;
        else if (const std::size_t equals = line.find('='); equals != std::string::npos)
            keys.push_back(section + line.substr(0, equals));
    }
    const std::vector<std::string> expected = {"[Output]Original",
                                               "[Output]Date",
                                               "[Output]Custom",
                                               "[Output]NoChange",
                                               "[Output]CustomFileName",
                                               "[Output]OutputFolder",
                                               "[Output]OriginLocation",
                                               "[Output]ChangeExt",
                                               "[Output]Extenstion",
                                               "[Output]LastFolder",
                                               "[Rescale]NoChange",
                                               "[Rescale]Scale",
                                               "[Rescale]X",
                                               "[Rescale]Y",
                                               "[Plagiat]LogoPath",
                                               "[Plagiat]Transparent",
                                               "[Plagiat]Color",
                                               "[Plagiat]Jasnosc",
                                               "[Plagiat]Napis",
                                               "[Plagiat]Logo",
                                               "[Plagiat]Text",
                                               "[Plagiat]TextColor",
                                               "[Plagiat]TextFont",
                                               "[Plagiat]TextSize",
                                               "[Plagiat]PutBeforeResize",
                                               "[Plagiat]Location",
                                               "[Interface]Left",
                                               "[Interface]Top",
                                               "[Interface]Height",
                                               "[Interface]Width",
                                               "[Interface]ListaPlikowHeight",
                                               "[Fitting]BestPicture",
                                               "[Fitting]ViewSize"};
    // Comparing whole vectors also catches an extra key or two keys that changed places.
    EXPECT_EQ(keys, expected);
    // LastFolder is the current directory of the process at the time of saving, not the home
    // folder that a first start gives AddImagesFolder.
    EXPECT_EQ(file.ReadString("Output", "LastFolder", ""), QDir::currentPath().toStdString());
}

TEST(WizardSettings, TheFittingComesBackOnTheNextStart)
{
    TWizardParts before;
    LoadSettings(TPrivateProfile(), before.State());
    before.Page().rbFitBest->click();
    before.Page().seViewSize->setValue(1000);
    TPrivateProfile file;
    SaveSettings(file, before.State());
    // The default passed here is false, so true can only come from the saved key.
    EXPECT_TRUE(file.ReadBool("Fitting", "BestPicture", false));

    // A fresh set of parts: whatever it shows must have come through the profile.
    TWizardParts after;
    LoadSettings(file, after.State());
    EXPECT_TRUE(after.Page().rbFitBest->isChecked());
    EXPECT_FALSE(after.Page().rbFitSteps->isChecked());
    EXPECT_EQ(after.Page().seViewSize->value(), 1000);
}

TEST(WizardSettings, SavedOptionsComeBackOnTheNextStart)
{
    TWizardParts before;
    LoadSettings(TPrivateProfile(), before.State());
    Ui::TConfigurationPage& page = before.Page();
    // click acts like a user's press and sends the clicked signal, which setChecked would not do.
    // From here on the test picks values other than the first-start ones, such as 80 instead of 50
    // for seJasnosc, so that an option lost on the way shows up as its default.
    page.rgCustom->click();
    page.edNazwaWlasna->setText("rower górski");
    page.cbxSaveToOtherLocation->click();
    page.deFolder->setText("/home/jan/aukcje");
    page.cbxChangeExt->click();
    page.cbFileExtensions->setCurrentIndex(38);
    // This choice disables seX, yet the sizes set next must still be saved and loaded, ready for
    // when rescaling is chosen again.
    page.rgNoChange->click();
    page.seX->setValue(1024);
    page.seY->setValue(768);
    page.rbWaterLogo->click();
    page.ceLogo->setText("/home/jan/logo.png");
    page.cbxTransparent->click();
    page.cbColor->SetColor(0x00FF00);
    page.seJasnosc->setValue(80);
    page.edWatermarkText->setText("Sprzedaję");
    page.jvColorNapis->SetColor(0x123456);
    page.seFontSizeNapis->setValue(24);
    page.rbZnakBefore->click();
    page.cbWatermarkLocation->setCurrentIndex(5);
    before.State().SetListHeight(230);
    // Within the limits of the window, so the size comes back unchanged.
    before.Window().resize(900, 800);
    before.Window().move(40, 50);
    TPrivateProfile file;
    SaveSettings(file, before.State());

    TWizardParts after;
    LoadSettings(file, after.State());
    const Ui::TConfigurationPage& loaded = after.Page();
    EXPECT_TRUE(loaded.rgCustom->isChecked());
    EXPECT_EQ(loaded.edNazwaWlasna->text(), "rower górski");
    EXPECT_TRUE(loaded.cbxSaveToOtherLocation->isChecked());
    EXPECT_TRUE(loaded.deFolder->isEnabled());
    EXPECT_EQ(loaded.deFolder->text(), "/home/jan/aukcje");
    EXPECT_TRUE(loaded.cbxChangeExt->isChecked());
    EXPECT_EQ(loaded.cbFileExtensions->currentIndex(), 38);
    EXPECT_TRUE(loaded.rgNoChange->isChecked());
    EXPECT_FALSE(loaded.seX->isEnabled());
    EXPECT_EQ(loaded.seX->value(), 1024);
    EXPECT_EQ(loaded.seY->value(), 768);
    EXPECT_TRUE(loaded.rbWaterLogo->isChecked());
    EXPECT_EQ(loaded.ceLogo->text(), "/home/jan/logo.png");
    EXPECT_TRUE(loaded.cbxTransparent->isChecked());
    EXPECT_EQ(loaded.cbColor->Color(), 0x00FF00u);
    EXPECT_EQ(loaded.seJasnosc->value(), 80);
    EXPECT_EQ(loaded.edWatermarkText->text(), "Sprzedaję");
    EXPECT_EQ(loaded.jvColorNapis->Color(), 0x123456u);
    EXPECT_EQ(loaded.seFontSizeNapis->value(), 24);
    EXPECT_TRUE(loaded.rbZnakBefore->isChecked());
    EXPECT_EQ(loaded.cbWatermarkLocation->currentIndex(), 5);
    EXPECT_EQ(after.ListHeight(), 230);
    EXPECT_EQ(after.Window().size(), QSize(900, 800));
    EXPECT_EQ(after.Window().pos(), QPoint(40, 50));
}

TEST(WizardSettings, HandEditedFilesAreReadAsTheControlsWouldTakeThem)
{
    TWizardParts wizard;
    const std::string foreign = "; moje notatki\n[Obce]\nklucz=wartość\n";
    // Each odd value stands for one kind of hand edit: two true keys in one group, an index past
    // the end of its list, numbers out of range, hexadecimal numbers, a font that is not installed
    // and a size beyond the window's limits.
    TPrivateProfile file = Profile(foreign + "[Output]\nOriginal=1\nDate=1\nExtenstion=99\nUnknown=zostaje\n"
                                             "[Rescale]\nNoChange=1\nScale=0\nX=5000\nY=0x100\n"
                                             "[Plagiat]\nColor=$FF0000\nJasnosc=0\nTextFont=Brak Takiej Czcionki\n"
                                             "TextSize=101\nLocation=7\n"
                                             "[Interface]\nWidth=5000\nHeight=100\n");
    LoadSettings(file, wizard.State());
    const Ui::TConfigurationPage& page = wizard.Page();
    EXPECT_TRUE(page.rgDate->isChecked());  // the last true key of the group wins
    EXPECT_FALSE(page.rgOriginal->isChecked());
    // The list has no entry 99, so nothing is selected, and the save below writes that as -1.
    EXPECT_EQ(page.cbFileExtensions->currentIndex(), -1);
    EXPECT_TRUE(page.rgNoChange->isChecked());
    EXPECT_FALSE(page.rgRescale->isChecked());
    // The first-start 400 is used only when the key is absent. A key that is there but out of
    // range leaves what the form had, here 1.
    EXPECT_EQ(page.seX->value(), 1);  // out of range: the form's value stays
    // Hexadecimal is read in both notations: 0x100 gives 256 here, and $FF0000 gives 0xFF0000 for
    // the colour below.
    EXPECT_EQ(page.seY->value(), 256);
    EXPECT_EQ(page.cbColor->Color(), 0xFF0000u);
    EXPECT_EQ(page.seJasnosc->value(), 50);
    EXPECT_EQ(page.jvFontNapis->FontName(), "");
    // The stored 101 is not pulled to the nearest bound, just as 0 for Jasnosc above ends as 50.
    EXPECT_EQ(page.seFontSizeNapis->value(), 6);
    EXPECT_EQ(page.cbWatermarkLocation->currentIndex(), -1);
    EXPECT_EQ(wizard.Window().size(), QSize(1920, 730));  // bounded by the window's limits

    // Saves into the profile that was loaded, so the notes, the foreign section and the unknown
    // key must survive. Known keys get what the controls now hold, not the text that was read:
    // X=5000 becomes 1 and Location=7 becomes -1.
    SaveSettings(file, wizard.State());
    EXPECT_TRUE(file.Text().starts_with(foreign));
    EXPECT_EQ(file.ReadString("Output", "Unknown", ""), "zostaje");
    EXPECT_EQ(file.ReadInteger("Plagiat", "Location", 0), -1);
    EXPECT_EQ(file.ReadString("Plagiat", "TextFont", "x"), "");
    EXPECT_EQ(file.ReadInteger("Rescale", "X", 0), 1);
    EXPECT_EQ(file.ReadInteger("Output", "Extenstion", 0), -1);

    // Keys that are there but all false leave the group without a choice, while absent keys choose
    // rgDate.
    TWizardParts none;
    LoadSettings(Profile("[Output]\nOriginal=0\nDate=0\nCustom=0\nNoChange=0\n"), none.State());
    EXPECT_FALSE(none.Page().rgOriginal->isChecked() || none.Page().rgDate->isChecked() ||
                 none.Page().rgCustom->isChecked() || none.Page().rgOriginalFileName->isChecked());
}

// A type that cannot be written stays chosen and shows that it is read-only.
TEST(WizardSettings, AStoredTypeThatCannotBeWrittenStaysChosen)
{
    TWizardParts wizard;
    LoadSettings(Profile("[Output]\nChangeExt=1\nExtenstion=18\n"), wizard.State());
    EXPECT_EQ(wizard.Page().cbFileExtensions->currentIndex(), 18);
    EXPECT_EQ(wizard.Page().cbFileExtensions->currentText(), "eps (tylko odczyt)");
    TPrivateProfile saved;
    SaveSettings(saved, wizard.State());
    // The read-only type must survive a save as well, or closing the wizard would change the
    // stored choice.
    EXPECT_EQ(saved.ReadInteger("Output", "Extenstion", 0), 18);
}

// The options a file gives the wizard, as a save writes them.
std::string OptionsLoadedFrom(const TPrivateProfile& file)
{
    TWizardParts wizard;
    LoadSettings(file, wizard.State());
    // A new profile, so the returned text holds only what the controls gave and nothing of the
    // loaded file. That lets two results be compared as plain text.
    TPrivateProfile saved;
    SaveSettings(saved, wizard.State());
    return saved.Text();
}

TEST(WizardSettings, StrangeFilesGiveTheFirstStartOptionsAndKeepTheirContent)
{
    const std::string firstStart = OptionsLoadedFrom(TPrivateProfile());
    for (const auto& [name, content] : test::StrangeSettingsFiles()) {
        // Parsed straight from memory, without the file that Profile goes through.
        TPrivateProfile file = TPrivateProfile::Parse(content);
        EXPECT_EQ(OptionsLoadedFrom(file), firstStart) << name;
        // This time the save goes into the strange profile itself. Its whole former content must
        // still stand at the front, with the options added after it.
        TWizardParts wizard;
        LoadSettings(file, wizard.State());
        SaveSettings(file, wizard.State());
        EXPECT_TRUE(file.Text().starts_with(content)) << name;
    }
}

TEST(WizardSettings, AllFourBoundsPlaceTheWindowElseItIsCentred)
{
    TWizardParts placed;
    LoadSettings(Profile("[Interface]\nLeft=10\nTop=20\nWidth=700\nHeight=800\n"), placed.State());
    EXPECT_EQ(placed.Window().pos(), QPoint(10, 20));
    EXPECT_EQ(placed.Window().size(), QSize(700, 800));

    TWizardParts centred;
    // Left and Top are missing, so the stored size is still taken but the position is worked out
    // from the screen.
    LoadSettings(Profile("[Interface]\nWidth=700\nHeight=800\n"), centred.State());
    EXPECT_EQ(centred.Window().size(), QSize(700, 800));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_NEAR(centred.Window().frameGeometry().center().x(), screen.center().x(), 1);
}

}  // namespace
}  // namespace licytex
