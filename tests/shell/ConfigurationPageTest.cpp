/*
 * Drives the settings page and its colour list, font list and spin box with synthetic clicks, keys
 * and focus events, then compares captions, enabled states and the settings the page hands out.
 * The page tests share a fixture that gives each test a new page on top of fake dialogs: a test
 * sets the answer first, clicks, and then reads what the dialog was asked. Controls are found by
 * object name, so those names are part of what is tested. Tests that pick an output type call
 * FillOutputTypes first and then tick cbxChangeExt, which enables the list. The colour list and
 * the spin box have small fixtures of their own with known starting values.
 */
#include "shell/ConfigurationPage.h"
#include "engine/formats/FileFormatList.h"
#include "shell/ColorList.h"
#include "shell/widgets/FontList.h"
#include "shell/widgets/SpinBox.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include <set>

// Readable failure messages.
static void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
// Both overloads stand in the global namespace beside QString and QColor, because googletest finds
// PrintTo through the namespace of the argument's type.
static void PrintTo(const QColor& color, std::ostream* out) { *out << color.name().toStdString(); }

namespace licytex {
namespace {

// Answers every chooser as a test tells it and remembers what it was asked.
class TFakeDialogs : public TDialogs {
public:
    // Questions are answered with no and errors are swallowed, so neither can halt a test on a
    // real message box.
    bool AskYesNo(QWidget*, const QString&, const QString&, TAnswer) override { return false; }
    void ShowError(QWidget*, const QString&) override {}

    // Records the call before it answers, so a test can tell "never asked" from "asked and
    // cancelled". The file and colour choosers below work the same way.
    std::optional<QString> ChooseFolder(QWidget*, const QString& startFolder) override
    {
        ++folderCalls;
        folderStart = startFolder;
        return folderAnswer;
    }
    std::optional<QString> ChooseOpenFile(QWidget*, const QString& filter, const QString& startFolder) override
    {
        ++fileCalls;
        fileFilter = filter;
        fileStart = startFolder;
        return fileAnswer;
    }
    // Acts as if the user had cancelled; nothing is recorded.
    std::optional<QStringList> ChooseOpenPictures(QWidget*, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    std::optional<QColor> ChooseColor(QWidget*, const QColor& initial, const QList<QColor>& customColors) override
    {
        ++colorCalls;
        colorInitial = initial;
        colorCustoms = customColors;
        return colorAnswer;
    }

    // An answer left unset means Cancel, so a test that assigns nothing runs the cancel path.
    std::optional<QString> folderAnswer;
    std::optional<QString> fileAnswer;
    std::optional<QColor> colorAnswer;
    int folderCalls = 0;
    int fileCalls = 0;
    int colorCalls = 0;
    QString folderStart;
    QString fileFilter;
    // Starts with a text because the logo test expects an empty start folder; an empty default
    // would satisfy that check even if the argument were never recorded.
    QString fileStart = QStringLiteral("not asked");
    QColor colorInitial;
    QList<QColor> colorCustoms;
};

// Delivers the press without a release. Commands such as Return or Up go by the key code, while
// inserted characters come from the text.
void PressKey(QWidget& widget, Qt::Key key, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&widget, &press);
}

// Sends one key press per character, so limits and checks on typing apply to each one, which
// setting the whole text at once could bypass.
void Type(QWidget& widget, const QString& text)
{
    for (const QChar character : text)
        PressKey(widget, Qt::Key_unknown, QString(character));
}

// Tells the widget that it lost focus without it ever having had it, so the page need not be shown
// or active.
void LeaveFocus(QWidget& widget)
{
    QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&widget, &focusOut);
}

// What a list does when the user picks an entry from its popup.
void ChooseEntry(QComboBox& list, int index)
{
    // setCurrentIndex does not emit activated, the signal for a choice by the user, so it is
    // emitted by hand afterwards, when the new index is already current.
    list.setCurrentIndex(index);
    emit list.activated(index);
}

class ConfigurationPage : public ::testing::Test {
protected:
    // The lookup matches on class as well as name, so a control of another type counts as missing
    // and its name is printed. EXPECT is used because the ASSERT macros return without a value and
    // do not compile in a function that has a result.
    template <class T = QWidget>
    T& Control(const char* name)
    {
        T* control = page.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return *control;
    }

    void ExpectEnabled(std::initializer_list<const char*> names, bool enabled)
    {
        for (const char* name : names)
            EXPECT_EQ(Control(name).isEnabled(), enabled) << name;
    }

    // click() does nothing on a disabled button, so a test must enable an option first, just as a
    // user would.
    void Click(const char* name) { Control<QAbstractButton>(name).click(); }

    // The button has no name of its own; it is found as a child of the edit it belongs to.
    QToolButton& BrowseButton(const char* edit) { return *Control<QLineEdit>(edit).findChild<QToolButton*>(); }

    // Must stay above the page: members are built in this order and destroyed in reverse, so the
    // dialogs exist for the page's whole life.
    TFakeDialogs dialogs;
    TConfigurationPage page{dialogs};
};

// Enabled while rbWaterNapis is checked, disabled otherwise.
const std::initializer_list<const char*> kTextModeControls = {"SpTBXLabel3",  "SpTBXLabel4",     "SpTBXLabel11",
                                                              "SpTBXLabel12", "edWatermarkText", "jvColorNapis",
                                                              "jvFontNapis",  "seFontSizeNapis"};
// The exact opposite of the text controls. cbColor is left out because it depends on
// cbxTransparent as well as on the mode.
const std::initializer_list<const char*> kLogoModeControls = {"Label31", "Label32",   "Label33",
                                                              "ceLogo",  "seJasnosc", "cbxTransparent"};
// These apply to a text and a logo alike, so switching the mode must not touch them.
const std::initializer_list<const char*> kAlwaysEnabledWatermarkControls = {
    "SpTBXLabel10", "cbWatermarkLocation", "SpTBXPanel2", "SpTBXGroupBox1", "rbZnakBefore", "rbZnakAfter"};

TEST_F(ConfigurationPage, ShowsEveryCaptionExactly)
{
    const std::pair<const char*, const char*> captions[] = {
        {"GroupBox3", "  Pliki wynikowe  "},
        {"SpTBXLabel6", "Ustal miejsce do którego zostaną zapisane obrazy wynikowe."},
        {"cbxSaveToOrigLocation", "Zapisuj obrazy w  ich źródłowej lokalizacji"},
        {"cbxSaveToOtherLocation", "Zapisuj obrazy w folderze:"},
        {"SpTBXGroupBox2", " Nazwy plików wynikowych "},
        {"SpTBXLabel8", "Wybierz sposób nazywania plików wynikowych."},
        {"rgOriginal", "Użyj oryginalnych nazw plików dodając prefix (\"1.Moja Nokia.jpg\" , \"2.Nokia3310.jpg\")"},
        {"rgDate",
         "Zapisz nowe pliki jako data dzisiejsza dodając prefix (\"1.20-05-2005.jpg\" , \"2.20-05-2005.jpg\")"},
        {"rgCustom", "Użyj własnej nazwy plików "},
        {"Label23", "(\"1.Aukcja123.jpg\" , \"2.Aukcja123.jpg\")"},
        {"rgOriginalFileName", "Użyj oryginalnych nazw plików"},
        {"SpTBXGroupBox3", " Rozszerzenie "},
        {"SpTBXLabel9", "Wybierz sposób nazywania plików wynikowych. Pliki z rozszerzeniem bmp są zwykle dużo większe "
                        "niż jpg czy png. Wybierz optymalny sposób kompresji docelowych obrazów."},
        {"cbxChangeExt", "Zmień oryginalne rozszerzenia plików"},
        {"SpTBXLabel7", "Wybierz typ plików wynikowych:"},
        {"GroupBox2", " Obróbka zdjęć po zmiejszeniu wielkości pliku "},
        {"SpTBXLabel2", "Pomniejszony do wybranej przez ciebie wielkości pliku obraz może zostać przeskalowany by miał "
                        "wspólne wymiary z innymi obrazami."},
        {"rgNoChange", "Pozostaw rozdzielność plików bez zmian"},
        {"rgRescale", "Przeskaluj ponownie, aby nie przekraczały wielkości "},
        {"lblSzer", "szer."},
        {"lblWys", "wys."},
        {"GroupBox4", " Zabezpieczenie przed plagiatem "},
        {"Label30", "Zabezpiecz zdjęcia własnym logo, nazwą firmy lub użytkownika Licytex. Znak wodny pojawi się w "
                    "określonej przez Ciebie lokalizacji."},
        {"rbWaterNapis", "Napis"},
        {"SpTBXLabel3", "Treść:"},
        {"SpTBXLabel4", "Kolor :"},
        {"SpTBXLabel11", "Czcionka:"},
        {"SpTBXLabel12", "Rozmiar:"},
        {"rbWaterLogo", "Własne logo"},
        {"Label31", "Obrazek - znak wodny:"},
        {"Label32", "Poziom rozjaśnienia"},
        {"Label33", "%"},
        {"cbxTransparent", "Wybierz kolor, który będzie przezroczysty:"},
        {"SpTBXLabel10", "Lokalizacja znaku wodnego: "},
        {"SpTBXGroupBox1", " Kolejność nakładania znaku wodnego "},
        {"rbZnakBefore", "Nałóż znak wodny i pomniejszaj obrazy razem ze znakiem wodnym"},
        {"rbZnakAfter", "Pomniejsz zdjęcia i nałóż znak wodny w jego oryginalnej rozdzielczości"},
        {"cbxSaveSettings", "Zachowaj ustawienia"},
    };
    for (const auto& [name, caption] : captions) {
        const QWidget& control = Control(name);
        QString shown;
        // The caption is read through whichever class the control has. A control of some other
        // class leaves the string empty and so fails the comparison.
        if (const auto* button = qobject_cast<const QAbstractButton*>(&control))
            shown = button->text();
        else if (const auto* label = qobject_cast<const QLabel*>(&control))
            shown = label->text();
        else if (const auto* group = qobject_cast<const QGroupBox*>(&control))
            shown = group->title();
        EXPECT_EQ(shown, QString::fromUtf8(caption)) << name;
    }

    const QTabWidget& tabs = *page.findChild<QTabWidget*>();
    ASSERT_EQ(tabs.count(), 3);
    EXPECT_EQ(tabs.tabText(0), QStringLiteral("Miejsce docelowe"));
    EXPECT_EQ(tabs.tabText(1), QStringLiteral("Korekta rozdzielczości"));
    EXPECT_EQ(tabs.tabText(2), QStringLiteral("Znak wodny"));
    // Comparing addresses ties each tab caption to its page, so exchanged pages fail even when the
    // captions are in order.
    EXPECT_EQ(tabs.widget(0), &Control("SpTBXTabSheet3"));
    EXPECT_EQ(tabs.widget(1), &Control("SpTBXTabSheet1"));
    EXPECT_EQ(tabs.widget(2), &Control("SpTBXTabSheet4"));

    // The order is checked along with the texts: the top edge from left to right, then the bottom
    // edge.
    const char* const locations[] = {"Na górze, wyrównanie do lewej",  "Na górze, wycentrowane",
                                     "Na górze, wyrównanie do prawej", "Na dole, wyrównanie do lewej",
                                     "Na dole, wycentrowane",          "Na dole, wyrównanie do prawej"};
    const QComboBox& location = Control<QComboBox>("cbWatermarkLocation");
    ASSERT_EQ(location.count(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(location.itemText(i), QString::fromUtf8(locations[i])) << i;
}

TEST_F(ConfigurationPage, ShowsAPictureAtTheHeadOfEachGroup)
{
    for (const char* name : {"imgDestination", "imgNaming", "imgExtension", "imgRescale", "imgWatermark"}) {
        const QPixmap picture = Control<QLabel>(name).pixmap();
        // The size is divided by the picture's pixel ratio, so an 80 x 80 pixmap with ratio 2 also
        // counts as 40 x 40.
        EXPECT_EQ(picture.deviceIndependentSize().toSize(), QSize(40, 40)) << name;
    }
}

TEST_F(ConfigurationPage, StartsInItsFormState)
{
    EXPECT_EQ(page.findChild<QTabWidget*>()->currentIndex(), 0);
    for (const char* name :
         {"cbxSaveToOrigLocation", "rgDate", "rgNoChange", "rbWaterNapis", "rbZnakAfter", "cbxSaveSettings"})
        EXPECT_TRUE(Control<QAbstractButton>(name).isChecked()) << name;
    for (const char* name : {"cbxSaveToOtherLocation", "rgOriginal", "rgCustom", "rgOriginalFileName", "cbxChangeExt",
                             "rgRescale", "rbWaterLogo", "cbxTransparent", "rbZnakBefore"})
        EXPECT_FALSE(Control<QAbstractButton>(name).isChecked()) << name;

    for (const char* name : {"deFolder", "edNazwaWlasna", "ceLogo"})
        EXPECT_TRUE(Control<QLineEdit>(name).text().isEmpty()) << name;
    EXPECT_EQ(Control<QLineEdit>("edWatermarkText").text(), QStringLiteral("licytex"));
    EXPECT_EQ(Control<QComboBox>("cbWatermarkLocation").currentIndex(), 0);
    // The low byte is red, so 0x0000FF is pure red and not blue.
    EXPECT_EQ(Control<TColorList>("jvColorNapis").Color(), 0x0000FFu);
    EXPECT_EQ(Control<TColorList>("cbColor").Color(), 0x000000u);

    // Each of these waits for an option that is off at the start, such as deFolder for
    // cbxSaveToOtherLocation or cbColor for logo mode with cbxTransparent.
    ExpectEnabled({"deFolder", "edNazwaWlasna", "SpTBXLabel7", "cbFileExtensions", "seX", "seY", "cbColor"}, false);
    // These labels stay enabled beside their disabled boxes, unlike SpTBXLabel7, which follows its
    // list.
    ExpectEnabled({"Label23", "lblSzer", "lblWys"}, true);
    ExpectEnabled(kTextModeControls, true);
    ExpectEnabled(kLogoModeControls, false);
}

TEST_F(ConfigurationPage, BoundsItsInputs)
{
    struct TSpinCase {
        const char* Name;
        int Minimum, Maximum, Value;
    };
    // Three boxes start at their minimum; seJasnosc starts in the middle, at 50.
    for (const TSpinCase& spin : {TSpinCase{"seX", 1, 4000, 1}, TSpinCase{"seY", 1, 4000, 1},
                                  TSpinCase{"seFontSizeNapis", 6, 100, 6}, TSpinCase{"seJasnosc", 1, 100, 50}}) {
        const TSpinBox& box = Control<TSpinBox>(spin.Name);
        EXPECT_EQ(box.minimum(), spin.Minimum) << spin.Name;
        EXPECT_EQ(box.maximum(), spin.Maximum) << spin.Name;
        EXPECT_EQ(box.value(), spin.Value) << spin.Name;
        EXPECT_EQ(box.singleStep(), 1) << spin.Name;
        EXPECT_FALSE(box.wrapping()) << spin.Name;
    }
    EXPECT_EQ(Control<QLineEdit>("edWatermarkText").maxLength(), 100);
    EXPECT_EQ(Control("edNazwaWlasna").maximumWidth(), 99);
    EXPECT_EQ(Control("cbFileExtensions").maximumWidth(), 145);
    for (const char* name : {"cbFileExtensions", "cbWatermarkLocation", "jvColorNapis", "cbColor", "jvFontNapis"})
        EXPECT_FALSE(Control<QComboBox>(name).isEditable()) << name;

    // The brightening box is disabled in text mode, and a disabled widget ignores key presses.
    Click("rbWaterLogo");
    TSpinBox& brightening = Control<TSpinBox>("seJasnosc");
    // With everything selected the first typed digit replaces the old value instead of adding to
    // it.
    brightening.selectAll();
    Type(brightening, QStringLiteral("100"));
    EXPECT_EQ(brightening.text(), QStringLiteral("10")) << "at most two digits are typed";
    // Return takes over the typed 10, so no half-finished edit is left when the value is set to
    // 99.
    PressKey(brightening, Qt::Key_Return);
    brightening.setValue(99);
    // Stepping from 99 gives 100, so the limit of two typed digits must not cut the range, which
    // ends at 100.
    PressKey(brightening, Qt::Key_Up);
    EXPECT_EQ(brightening.text(), QStringLiteral("100")) << "the arrows still reach 100";
}

// Clicks every button of every group in turn and checks the whole group after each click.
TEST_F(ConfigurationPage, EachRadioGroupExcludesOnlyWithinItself)
{
    const std::vector<std::vector<const char*>> groups = {
        {"cbxSaveToOrigLocation", "cbxSaveToOtherLocation"},
        {"rgOriginal", "rgDate", "rgCustom", "rgOriginalFileName"},
        {"rgNoChange", "rgRescale"},
        {"rbWaterNapis", "rbWaterLogo"},
        {"rbZnakBefore", "rbZnakAfter"},
    };
    for (const std::vector<const char*>& group : groups) {
        for (const char* chosen : group) {
            Click(chosen);
            // member == chosen compares pointers, which is enough because both are read from the
            // same vector.
            for (const char* member : group)
                EXPECT_EQ(Control<QAbstractButton>(member).isChecked(), member == chosen) << chosen << " " << member;
        }
    }
    // Each group ended on its last button, so no click reached into another group.
    for (const char* last : {"cbxSaveToOtherLocation", "rgOriginalFileName", "rgRescale", "rbWaterLogo", "rbZnakAfter"})
        EXPECT_TRUE(Control<QAbstractButton>(last).isChecked()) << last;
}

// Turning the option off disables the edit and its button but must not clear the path, so
// switching back brings it up again.
TEST_F(ConfigurationPage, OtherFolderEnablesTheFolderBoxAndKeepsItsText)
{
    Click("cbxSaveToOtherLocation");
    ExpectEnabled({"deFolder"}, true);
    EXPECT_TRUE(BrowseButton("deFolder").isEnabled());
    Control<QLineEdit>("deFolder").setText(QStringLiteral("/home/sprzedawca/aukcje"));

    Click("cbxSaveToOrigLocation");
    ExpectEnabled({"deFolder"}, false);
    EXPECT_FALSE(BrowseButton("deFolder").isEnabled());
    // A click on the disabled button must not reach the dialog, hence the count of zero.
    BrowseButton("deFolder").click();
    EXPECT_EQ(dialogs.folderCalls, 0);
    EXPECT_EQ(Control<QLineEdit>("deFolder").text(), QStringLiteral("/home/sprzedawca/aukcje"));
}

TEST_F(ConfigurationPage, OwnNameEnablesTheNameBoxOnly)
{
    Click("rgCustom");
    ExpectEnabled({"edNazwaWlasna", "Label23"}, true);
    Control<QLineEdit>("edNazwaWlasna").setText(QStringLiteral("Aukcja123"));
    // Goes back to rgCustom after each alternative, so every one of them has to disable a box that
    // was enabled just before.
    for (const char* other : {"rgOriginal", "rgDate", "rgOriginalFileName"}) {
        Click(other);
        ExpectEnabled({"edNazwaWlasna"}, false);
        // The example caption stays enabled whichever naming is chosen.
        ExpectEnabled({"Label23"}, true);
        Click("rgCustom");
        ExpectEnabled({"edNazwaWlasna"}, true);
    }
    EXPECT_EQ(Control<QLineEdit>("edNazwaWlasna").text(), QStringLiteral("Aukcja123"));
}

TEST_F(ConfigurationPage, ChangingTheExtensionEnablesTheTypeListAndKeepsItsSelection)
{
    page.FillOutputTypes();
    Click("cbxChangeExt");
    ExpectEnabled({"SpTBXLabel7", "cbFileExtensions"}, true);
    // Row 5 differs from the first row, so a list that was reset on disabling would be noticed.
    Control<QComboBox>("cbFileExtensions").setCurrentIndex(5);
    // The second click unticks the check box again.
    Click("cbxChangeExt");
    ExpectEnabled({"SpTBXLabel7", "cbFileExtensions"}, false);
    EXPECT_EQ(Control<QComboBox>("cbFileExtensions").currentIndex(), 5);
}

TEST_F(ConfigurationPage, RescalingEnablesBothSizeBoxes)
{
    Click("rgRescale");
    ExpectEnabled({"seX", "seY", "lblSzer", "lblWys"}, true);
    Click("rgNoChange");
    ExpectEnabled({"seX", "seY"}, false);
    // The captions beside the boxes do not follow the option.
    ExpectEnabled({"lblSzer", "lblWys"}, true);
}

TEST_F(ConfigurationPage, LogoModeSwapsTheWatermarkControlsAndTheKeyColourFollowsItsBox)
{
    Click("rbWaterLogo");
    ExpectEnabled(kTextModeControls, false);
    ExpectEnabled(kLogoModeControls, true);
    ExpectEnabled(kAlwaysEnabledWatermarkControls, true);
    EXPECT_TRUE(BrowseButton("ceLogo").isEnabled());
    // Logo mode alone is not enough for the key colour; its check box is still off.
    ExpectEnabled({"cbColor"}, false);

    Click("cbxTransparent");
    ExpectEnabled({"cbColor"}, true);
    Click("cbxTransparent");
    ExpectEnabled({"cbColor"}, false);
    // The third click leaves the box ticked, so the return to text mode below is tested with the
    // option on.
    Click("cbxTransparent");

    Click("rbWaterNapis");
    ExpectEnabled(kTextModeControls, true);
    ExpectEnabled(kLogoModeControls, false);
    ExpectEnabled(kAlwaysEnabledWatermarkControls, true);
    EXPECT_FALSE(BrowseButton("ceLogo").isEnabled());
    // The tick survives the change of mode, but the colour list is disabled all the same, because
    // both conditions must hold.
    EXPECT_TRUE(Control<QCheckBox>("cbxTransparent").isChecked());
    ExpectEnabled({"cbColor"}, false);
}

// A settings load sets the controls one by one from the program and may leave a radio group
// with none checked.
TEST_F(ConfigurationPage, SettingControlsFromTheProgramKeepsTheEnablingRules)
{
    // setChecked works on a disabled box, where click() would do nothing; a load depends on this,
    // as the stored mode may be set later.
    Control<QCheckBox>("cbxTransparent").setChecked(true);
    ExpectEnabled({"cbColor", "ceLogo"}, false);  // stored text mode with Transparent=1
    SetRadioChecked(Control<QRadioButton>("rbWaterLogo"), true);
    ExpectEnabled({"cbColor", "ceLogo"}, true);
    EXPECT_FALSE(Control<QRadioButton>("rbWaterNapis").isChecked());

    SetRadioChecked(Control<QRadioButton>("rgCustom"), true);
    ExpectEnabled({"edNazwaWlasna"}, true);
    // Qt refuses to uncheck the checked button of an exclusive group through setChecked(false), so
    // SetRadioChecked is needed to reach a group with none checked.
    for (const char* name : {"rgOriginal", "rgDate", "rgCustom", "rgOriginalFileName"})
        SetRadioChecked(Control<QRadioButton>(name), false);
    for (const char* name : {"rgOriginal", "rgDate", "rgCustom", "rgOriginalFileName"})
        EXPECT_FALSE(Control<QRadioButton>(name).isChecked()) << name;
    // With no naming chosen rgCustom is off too, so the name box must be disabled.
    ExpectEnabled({"edNazwaWlasna"}, false);
    // Two clicks are needed to prove exclusion: the first checks one button, the second has to
    // uncheck it again.
    Click("rgOriginal");
    EXPECT_TRUE(Control<QRadioButton>("rgOriginal").isChecked());
    Click("rgDate");
    EXPECT_FALSE(Control<QRadioButton>("rgOriginal").isChecked()) << "the group excludes again after a load";

    // [Rescale] NoChange and Scale both true: the later one wins.
    SetRadioChecked(Control<QRadioButton>("rgNoChange"), true);
    SetRadioChecked(Control<QRadioButton>("rgRescale"), true);
    EXPECT_FALSE(Control<QRadioButton>("rgNoChange").isChecked());
    ExpectEnabled({"seX", "seY"}, true);

    SetRadioChecked(Control<QRadioButton>("rbWaterNapis"), false);
    SetRadioChecked(Control<QRadioButton>("rbWaterLogo"), false);
    // With no mode checked the page is not in text mode.
    ExpectEnabled(kLogoModeControls, true);
    // The rule asks whether rbWaterNapis is checked and not whether rbWaterLogo is, so the state
    // with neither falls on the logo side.
    ExpectEnabled(kTextModeControls, false);
}

// Brings the buttons and the controls that depend on them out of step on purpose, then expects one
// call of ApplyEnablingRules to repair all of it.
TEST_F(ConfigurationPage, BringsEveryEnablingInLineAtOnce)
{
    const std::pair<const char*, bool> states[] = {
        {"cbxSaveToOtherLocation", true},
        {"rgCustom", true},
        {"cbxChangeExt", true},
        {"rgRescale", true},
        {"rbWaterLogo", true},
        {"cbxTransparent", true},
    };
    const QList<QAbstractButton*> buttons = page.findChildren<QAbstractButton*>();
    // Blocked buttons change their state without emitting toggled, so nothing that listens to them
    // can run.
    for (QAbstractButton* button : buttons)
        button->blockSignals(true);
    // The helper takes check boxes as well as radio buttons, so one loop covers both kinds.
    for (const auto& [name, checked] : states)
        SetRadioChecked(Control<QAbstractButton>(name), checked);
    for (QAbstractButton* button : buttons)
        button->blockSignals(false);
    ExpectEnabled({"deFolder", "edNazwaWlasna", "cbFileExtensions", "seX", "cbColor"}, false);  // no handler ran

    // Works from the current state of the buttons, so it has to come after the last of them is
    // set.
    page.ApplyEnablingRules();
    ExpectEnabled({"deFolder", "edNazwaWlasna", "SpTBXLabel7", "cbFileExtensions", "seX", "seY", "cbColor"}, true);
    ExpectEnabled(kLogoModeControls, true);
    ExpectEnabled(kTextModeControls, false);
}

TEST_F(ConfigurationPage, BrowsesForTheOutputFolder)
{
    // The browse button is disabled until this option is chosen.
    Click("cbxSaveToOtherLocation");
    Control<QLineEdit>("deFolder").setText(QStringLiteral("wpisany"));

    // No answer is set yet, so this first click is a cancelled dialog and must leave the typed
    // text alone.
    BrowseButton("deFolder").click();
    EXPECT_EQ(dialogs.folderCalls, 1);
    // The dialog opens at the file system root, whatever text the box holds.
    EXPECT_EQ(dialogs.folderStart, QDir::rootPath());
    EXPECT_EQ(Control<QLineEdit>("deFolder").text(), QStringLiteral("wpisany")) << "cancelled";

    dialogs.folderAnswer = QStringLiteral("/home/sprzedawca/Zdjęcia aukcji");
    BrowseButton("deFolder").click();
    EXPECT_EQ(Control<QLineEdit>("deFolder").text(), QStringLiteral("/home/sprzedawca/Zdjęcia aukcji"));
}

TEST_F(ConfigurationPage, BrowsesForTheLogoWithTheImageFilter)
{
    Click("rbWaterLogo");
    Control<QLineEdit>("ceLogo").setText(QStringLiteral("stare.png"));
    BrowseButton("ceLogo").click();
    EXPECT_EQ(dialogs.fileCalls, 1);
    // The filter must be the one the format list builds, so a format added there shows up in the
    // chooser without a second list.
    EXPECT_EQ(dialogs.fileFilter, QString::fromStdString(FileFormatList().BuildOpenFilter()));
    EXPECT_TRUE(dialogs.fileStart.isEmpty()) << "no initial folder";
    EXPECT_EQ(Control<QLineEdit>("ceLogo").text(), QStringLiteral("stare.png")) << "cancelled";

    const test::TTempDir folder;
    // Resolves symbolic links, because the current folder is reported by its real path; without
    // this a linked temporary folder would fail the comparison.
    const QString logoFolder = QDir(QString::fromStdString(folder.Path().string())).canonicalPath();
    // Choosing a file moves the current folder of the whole process, so the old one is kept to be
    // restored.
    const QString startFolder = QDir::currentPath();
    // Just the folder exists on disk; the picture is a name and is never created.
    dialogs.fileAnswer = logoFolder + QStringLiteral("/logo firmy.png");
    BrowseButton("ceLogo").click();
    const QString currentAfterChoice = QDir::currentPath();
    // Restored before the expectations and before the temporary folder is removed, so later tests
    // do not run in a folder that is gone.
    QDir::setCurrent(startFolder);
    EXPECT_EQ(Control<QLineEdit>("ceLogo").text(), logoFolder + QStringLiteral("/logo firmy.png"));
    EXPECT_EQ(currentAfterChoice, logoFolder) << "the current folder follows the chosen file";
}

// The rows of ico, wmf, emf, fax, eps, scr, rpf, rla, pbm, cel, pic, pcd, cut and psp.
const std::set<int> kUnwritableTypeRows = {1, 2, 3, 17, 18, 21, 22, 23, 32, 33, 34, 35, 36, 37};

TEST_F(ConfigurationPage, FillsTheOutputTypesFromTheFormatTable)
{
    std::vector<std::string> extensions;
    FileFormatList().ListExtensions(extensions);
    // Filling twice must not append: the count stays 39 and does not become 78.
    page.FillOutputTypes();
    page.FillOutputTypes();
    const QComboBox& types = Control<QComboBox>("cbFileExtensions");
    ASSERT_EQ(types.count(), 39);
    for (int i = 0; i < types.count(); ++i) {
        // Rows are compared with the format list by position, so the order of the list is tested
        // too.
        const QString extension = QString::fromStdString(extensions[std::size_t(i)]);
        const bool writable = !kUnwritableTypeRows.contains(i);
        // A type that cannot be written stays in the list with a note behind it, so the row
        // numbers still match the format table.
        EXPECT_EQ(types.itemText(i), writable ? extension : extension + QStringLiteral(" (tylko odczyt)")) << i;
        // The bare extension travels as item data, apart from the shown text and its note.
        EXPECT_EQ(types.itemData(i).toString(), extension) << i;
        // Clearing the enabled flag is what makes keyboard and mouse pass over the row.
        EXPECT_EQ(types.model()->index(i, 0).flags().testFlag(Qt::ItemIsEnabled), writable) << i;
    }
    EXPECT_EQ(types.currentIndex(), 0);
    EXPECT_EQ(types.currentText(), QStringLiteral("bmp"));
}

TEST_F(ConfigurationPage, TheKeyboardPassesOverTypesThatCannotBeWritten)
{
    page.FillOutputTypes();
    // The list has to be enabled first, or it ignores the keys sent below.
    Click("cbxChangeExt");
    QComboBox& types = Control<QComboBox>("cbFileExtensions");
    // Each case names a start row, one key press and the row it should land on. Down from 0 must
    // skip the disabled rows 1 to 3 and stop at 4.
    const struct {
        int from;
        Qt::Key key;
        QString text;
        int to;
    } cases[] = {
        {0, Qt::Key_Down, QString(), 4},    // bmp, past ico, wmf and emf, to jfif
        {16, Qt::Key_Down, QString(), 19},  // tif, past fax and eps, to pcx
        {19, Qt::Key_Up, QString(), 16},    // and back
        {38, Qt::Key_Up, QString(), 31},    // png, past psp ... pbm, to pgm
        // The only typed letter of the test: letters typed in quick succession make one word.
        {31, Qt::Key_unknown, "p", 38},  // pgm, past pbm, pic, pcd and psp, to png
    };
    for (const auto& c : cases) {
        // Set by the program, so no case depends on where the one before it ended.
        types.setCurrentIndex(c.from);
        PressKey(types, c.key, c.text);
        EXPECT_EQ(types.currentIndex(), c.to) << c.from << " " << c.text.toStdString();
    }
}

TEST_F(ConfigurationPage, TheMouseCannotPickATypeThatCannotBeWritten)
{
    page.FillOutputTypes();
    Click("cbxChangeExt");
    // The rows have usable positions once the popup is laid out, so the page is shown and the list
    // opened before any mouse event is sent.
    page.show();
    QComboBox& types = Control<QComboBox>("cbFileExtensions");
    QAbstractItemView& list = *types.view();
    types.showPopup();
    ASSERT_TRUE(list.isVisible());
    // Scrolls the row into the viewport; otherwise its rectangle could lie outside the visible
    // part.
    list.scrollTo(list.model()->index(18, 0));
    // Item views take mouse events on their viewport, so the point is in viewport coordinates and
    // the event goes there, not to the view.
    const auto mouse = [&](QEvent::Type type, int row) {
        const QPoint point = list.visualRect(list.model()->index(row, 0)).center();
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        // The sixth argument is the set of buttons held after the event: the left one for a press,
        // none for a move or a release.
        QMouseEvent event(type, point, list.viewport()->mapToGlobal(point), button,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &event);
    };
    // Moves to the row first, since a real pointer is over a row before it presses.
    const auto click = [&](int row) {
        for (const QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            mouse(type, row);
    };
    // Leaves a writable row highlighted, so a click on row 18 that wrongly took the highlighted
    // row would select 19 and be caught.
    mouse(QEvent::MouseMove, 19);  // pcx highlighted on the way
    click(18);                     // eps
    EXPECT_EQ(types.currentIndex(), 0);
    EXPECT_TRUE(list.isVisible()) << "the list stays open";
    // The same clicks on a writable row select it and close the list, which shows that the refusal
    // above came from the row.
    click(19);
    EXPECT_EQ(types.currentIndex(), 19);
    EXPECT_FALSE(list.isVisible());
}

// Ties the choice of rbFitBest to the output type: with png it is withdrawn, with jpg it is
// offered again.
TEST_F(ConfigurationPage, OffersTheBestPictureForJpegFilesOnly)
{
    page.FillOutputTypes();
    auto& best = Control<QRadioButton>("rbFitBest");
    ExpectEnabled({"seViewSize"}, false);
    // cbxChangeExt is still off here, and in that state the option can be chosen.
    best.click();
    ExpectEnabled({"seViewSize", "lblViewSize"}, true);
    EXPECT_EQ(page.BatchSettings().Fitting, TFitting::BestPicture);
    // 800 is the starting value of seViewSize; nothing has set it in this test.
    EXPECT_EQ(page.BatchSettings().ViewSize, 800);

    Click("cbxChangeExt");
    QComboBox& types = Control<QComboBox>("cbFileExtensions");
    types.setCurrentIndex(38);  // png
    EXPECT_FALSE(best.isEnabled());
    EXPECT_TRUE(best.toolTip().contains(QStringLiteral("tylko w plikach JPEG"))) << best.toolTip().toStdString();
    // A disabled option must not stay chosen, so the choice moves to rbFitSteps and the settings
    // follow with TFitting::Steps.
    EXPECT_TRUE(Control<QRadioButton>("rbFitSteps").isChecked());
    EXPECT_EQ(page.BatchSettings().Fitting, TFitting::Steps);
    ExpectEnabled({"seViewSize"}, false);

    types.setCurrentIndex(5);  // jpg
    EXPECT_TRUE(best.isEnabled());
    // The tooltip gives the reason for the refusal, so it has to go once the option is available
    // again.
    EXPECT_EQ(best.toolTip(), QString());
}

// The note needs three things together: rescaling on, rbFitBest chosen and a bound below the
// viewing size. The test changes one of them after another.
TEST_F(ConfigurationPage, SaysWhenTheRescaleBoundKeepsTheBestPictureBelowItsViewingSize)
{
    const QLabel& note = Control<QLabel>("lblBestBound");
    Click("rgRescale");
    Control<QSpinBox>("seX").setValue(400);
    Control<QSpinBox>("seY").setValue(400);
    // isHidden is asked because the page is never shown, and isVisible would be false for every
    // control.
    EXPECT_TRUE(note.isHidden()) << "the steps are chosen";
    Click("rbFitBest");
    EXPECT_FALSE(note.isHidden());
    EXPECT_TRUE(note.text().contains(QStringLiteral("400 × 400 px"))) << note.text().toStdString();
    // In between, with 1200 × 400, the height is still below 800; once it is 900 both sides exceed
    // the viewing size and the note goes.
    Control<QSpinBox>("seX").setValue(1200);
    Control<QSpinBox>("seY").setValue(900);
    EXPECT_TRUE(note.isHidden());
    // Now 1200 is above 1000 but 900 is below it, so one side that is too small is enough to bring
    // the note back.
    Control<QSpinBox>("seViewSize").setValue(1000);
    EXPECT_FALSE(note.isHidden());
    // Without rescaling the two sizes have no effect, though the boxes keep their numbers.
    Click("rgNoChange");
    EXPECT_TRUE(note.isHidden());
}

// The runs take the bare extension, also of a row that cannot be written (a stored index can choose one).
TEST_F(ConfigurationPage, TheRunTakesTheBareExtension)
{
    page.FillOutputTypes();
    Click("cbxChangeExt");
    QComboBox& types = Control<QComboBox>("cbFileExtensions");
    // Setting the index from the program can select a disabled row, which keyboard and mouse
    // cannot. Row 18 must then give "eps" without the note shown in the list.
    for (const auto& [row, extension] : {std::pair(38, "png"), std::pair(18, "eps"), std::pair(1, "ico")}) {
        types.setCurrentIndex(row);
        EXPECT_EQ(page.BatchSettings().OutputType, extension) << row;
    }
}

// Starts each test with red in row 0, green in row 1 and the chooser in row 2, green being
// current.
class ColorList : public ::testing::Test {
protected:
    ColorList()
    {
        // Comes first, so the list has the fake dialogs before a test can pick the chooser.
        list.SetDialogs(dialogs);
        list.SetColor(kRed);
        list.SetColor(kGreen);
    }

    QStringList Names() const
    {
        QStringList names;
        for (int i = 0; i < list.count(); ++i)
            names.append(list.itemText(i));
        return names;
    }

    // TColor holds blue, green and red from high to low byte, so red is 0x0000FF and blue
    // 0xFF0000.
    static constexpr TColor kRed = 0x0000FF;
    static constexpr TColor kGreen = 0x00FF00;
    static constexpr TColor kBlue = 0xFF0000;

    TFakeDialogs dialogs;
    TColorList list;
};

TEST_F(ColorList, HoldsTheColoursItWasGivenBeforeTheChooser)
{
    // Every added colour has the same caption, so tests tell the entries apart by row and by
    // Color(). The caption with dots is the chooser.
    EXPECT_EQ(Names(), QStringList({"Własny", "Własny", "Własny..."}));
    EXPECT_EQ(list.currentIndex(), 1);
    EXPECT_EQ(list.Color(), kGreen);

    list.SetColor(kRed);
    EXPECT_EQ(list.count(), 3) << "a colour it holds is selected, not added";
    EXPECT_EQ(list.currentIndex(), 0);
    // Picking an ordinary entry makes its colour current and must not open the dialog, which the
    // count of zero below confirms.
    ChooseEntry(list, 1);
    EXPECT_EQ(list.Color(), kGreen);
    EXPECT_EQ(dialogs.colorCalls, 0);

    const TColor windowColor = 0x80000005;  // a system colour keeps its stored value
    list.SetColor(windowColor);
    // The raw value comes back, not the white it is drawn as, so saving the settings does not turn
    // a system colour into a fixed one.
    EXPECT_EQ(list.Color(), windowColor);
    EXPECT_EQ(list.itemText(list.count() - 1), QStringLiteral("Własny..."));
}

TEST_F(ColorList, ChosenColourIsAddedAndSelected)
{
    // Makes red current first, so the start colour of the dialog is not simply the last one added.
    ChooseEntry(list, 0);
    dialogs.colorAnswer = ToQColor(kBlue);
    ChooseEntry(list, 2);

    EXPECT_EQ(dialogs.colorCalls, 1);
    EXPECT_EQ(dialogs.colorInitial, QColor(255, 0, 0)) << "the dialog starts at the current colour";
    // The dialog is offered the held colours in list order, without the chooser row.
    EXPECT_EQ(dialogs.colorCustoms, QList<QColor>({QColor(255, 0, 0), QColor(0, 255, 0)}));
    EXPECT_EQ(Names(), QStringList({"Własny", "Własny", "Własny", "Własny..."}));
    // Blue takes row 2, where the chooser was, and the chooser moves on to row 3.
    EXPECT_EQ(list.currentIndex(), 2);
    EXPECT_EQ(list.Color(), kBlue);
}

TEST_F(ColorList, ChosenColourThatIsHeldAlreadyIsSelected)
{
    // Red is held in row 0 already, so the list keeps its three rows and goes back to that one.
    dialogs.colorAnswer = ToQColor(kRed);
    ChooseEntry(list, 2);
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.currentIndex(), 0);
    EXPECT_EQ(list.Color(), kRed);
}

// The chooser must not stay selected, as it has no colour of its own; after Cancel the row before
// it, here row 1, becomes current.
TEST_F(ColorList, CancelSelectsTheEntryBeforeTheChooser)
{
    ChooseEntry(list, 2);
    EXPECT_EQ(dialogs.colorCalls, 1);
    EXPECT_EQ(dialogs.colorInitial, QColor(0, 255, 0));
    EXPECT_EQ(list.currentIndex(), 1);
    EXPECT_EQ(list.Color(), kGreen);
    EXPECT_EQ(list.count(), 3);

    // From an earlier entry Cancel still lands just before the chooser, and that colour is current.
    list.SetColor(kRed);
    ChooseEntry(list, 2);
    EXPECT_EQ(dialogs.colorInitial, QColor(255, 0, 0));
    EXPECT_EQ(list.currentIndex(), 1);
    EXPECT_EQ(list.Color(), kGreen);
}

TEST(ColorConversion, StoredColoursAreBlueGreenRed)
{
    // Red 0x12 goes to the low byte and blue 0x56 to the high one, which gives 0x563412.
    EXPECT_EQ(ToTColor(QColor(0x12, 0x34, 0x56)), 0x563412u);
    EXPECT_EQ(ToQColor(0x563412), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(ToQColor(0x80000005), QColor(Qt::white)) << "system colour 5, the window background";
    EXPECT_EQ(ToQColor(0x7F563412), QColor(0x12, 0x34, 0x56)) << "the top byte names no colour";
}

TEST(FontList, ListsInstalledFamiliesOnceEachInItsOwnFont)
{
    const TFontList list;
    ASSERT_GT(list.count(), 0);
    QStringList names;
    for (int i = 0; i < list.count(); ++i) {
        names.append(list.itemText(i));
        // Qt writes "Name [Foundry]" where several foundries supply a family; such a name would
        // not be the plain family expected here.
        EXPECT_FALSE(names.last().contains(u'[')) << "no foundry: " << names.last().toStdString();
        // Symbol fonts are left in the list's font, so that their names stay readable.
        if (const QVariant own = list.itemData(i, Qt::FontRole); own.isValid()) {
            EXPECT_EQ(own.value<QFont>().family(), names.last());
            // resolve fills what the entry's font leaves unset from the list's font, so the sizes
            // agree as long as the entry sets no different size.
            EXPECT_EQ(own.value<QFont>().resolve(list.font()).pointSizeF(), list.font().pointSizeF())
                << names.last().toStdString();
        }
    }
    // Drops repeated names, so the count matches the list only if there were none.
    names.removeDuplicates();
    EXPECT_EQ(names.size(), list.count());
    // Needs DejaVu Sans to be installed. It also makes sure that the loop above met at least one
    // entry with a font of its own.
    EXPECT_TRUE(list.itemData(list.findText(QStringLiteral("DejaVu Sans")), Qt::FontRole).isValid());
}

TEST(FontList, SelectsByNameOrRegisteredSubstituteOrNothing)
{
    TFontList list;
    // Written in lower case to show that the lookup ignores case, while FontName gives the
    // installed spelling.
    list.SelectFont(QStringLiteral("dejavu sans"));
    EXPECT_EQ(list.FontName(), QStringLiteral("DejaVu Sans"));

    // Depends on the machine: Arial must be absent and the system must name Liberation Sans in its
    // place.
    list.SelectFont(QStringLiteral("Arial"));
    EXPECT_EQ(list.FontName(), QStringLiteral("Liberation Sans")) << "the system's substitute for Arial";

    for (const char* unknown : {"Czcionka Której Nie Ma", ""}) {
        // Selects a real font first, so that -1 is the result of the failed lookup and not left
        // over from the round before.
        list.SelectFont(QStringLiteral("DejaVu Sans"));
        list.SelectFont(QString::fromUtf8(unknown));
        EXPECT_EQ(list.currentIndex(), -1) << unknown;
        EXPECT_TRUE(list.FontName().isEmpty()) << unknown;
    }
}

class SpinBox : public ::testing::Test {
protected:
    SpinBox()
    {
        // The range comes before the value, because setValue clamps to the range in force and
        // could cut 400.
        box.setRange(1, 4000);
        box.setValue(400);
    }

    // Deletes the old text with Backspace before typing, so that an empty argument really leaves
    // the box empty.
    void Retype(const QString& text)
    {
        box.selectAll();
        PressKey(box, Qt::Key_Backspace);
        Type(box, text);
    }

    TSpinBox box;
};

TEST_F(SpinBox, TakesTypedNumbersOnEnterOrWhenLeft)
{
    Retype(QStringLiteral("1234"));
    // The value must lag behind the text: otherwise typing 1234 would pass through 1, 12 and 123
    // on the way.
    EXPECT_EQ(box.value(), 400) << "not while typing";
    PressKey(box, Qt::Key_Return);
    EXPECT_EQ(box.value(), 1234);

    Retype(QStringLiteral("77"));
    // Leaving the box takes the number over just as Return does.
    LeaveFocus(box);
    EXPECT_EQ(box.value(), 77);
}

TEST_F(SpinBox, RestoresThePreviousValueForTextItDoesNotAccept)
{
    // 4001 and 4500 lie above the range, 0 and -5 below it, and the others are not whole numbers
    // in plain digits. None is clamped: 4500 gives 400 again, not 4000.
    for (const char* typed : {"abc", "4001", "4500", "0", "-5", "12.5", "", "1e3"}) {
        // Each text is tried with both ways of finishing an edit, first Return and then loss of
        // focus.
        for (const bool leave : {false, true}) {
            Retype(QString::fromLatin1(typed));
            if (leave)
                LeaveFocus(box);
            else
                PressKey(box, Qt::Key_Return);
            EXPECT_EQ(box.value(), 400) << typed;
            // The shown text has to go back too, or the box would display a number it does not
            // hold.
            EXPECT_EQ(box.text(), QStringLiteral("400")) << typed;
        }
    }
}

TEST_F(SpinBox, StepsByOneAndStopsAtTheEnds)
{
    PressKey(box, Qt::Key_Up);
    EXPECT_EQ(box.value(), 401);
    // Two steps down from 401 pass the starting value and end at 399.
    PressKey(box, Qt::Key_Down);
    PressKey(box, Qt::Key_Down);
    EXPECT_EQ(box.value(), 399);

    box.setValue(4000);
    // Tries the key and the direct call at the limit; both must stay at 4000 and not wrap round to
    // 1.
    PressKey(box, Qt::Key_Up);
    box.stepUp();
    EXPECT_EQ(box.value(), 4000);
    box.setValue(1);
    // The same at the lower end, where a wrap would give 4000.
    PressKey(box, Qt::Key_Down);
    box.stepDown();
    EXPECT_EQ(box.value(), 1);
}

}  // namespace
}  // namespace licytex
