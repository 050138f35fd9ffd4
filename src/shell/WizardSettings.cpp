#include "shell/WizardSettings.h"

#include "shell/ColorList.h"
#include "shell/ConfigurationPage.h"
#include "shell/widgets/FontList.h"
#include "shell/widgets/SpinBox.h"
#include "ui_ConfigurationPage.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace licytex {
namespace {

constexpr char kOutput[] = "Output";
constexpr char kRescale[] = "Rescale";
constexpr char kPlagiat[] = "Plagiat";
constexpr char kInterface[] = "Interface";

std::string Utf8(const QString& text) { return text.toStdString(); }
QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

// A spin box keeps its value when the stored one lies outside its range.
void LoadSpinValue(const TPrivateProfile& file, const char* section, const char* key, int fallback, TSpinBox& box)
{
    const int value = file.ReadInteger(section, key, fallback);
    if (value >= box.minimum() && value <= box.maximum())
        box.setValue(value);
}

// An index outside the list leaves it without a selection.
void LoadListIndex(const TPrivateProfile& file, const char* section, const char* key, QComboBox& list)
{
    const int index = file.ReadInteger(section, key, 0);
    list.setCurrentIndex(index >= 0 && index < list.count() ? index : -1);
}

void LoadOutput(const TPrivateProfile& file, Ui::TConfigurationPage& page, QString& addImagesFolder)
{
    SetRadioChecked(*page.rgOriginal, file.ReadBool(kOutput, "Original", false));
    SetRadioChecked(*page.rgDate, file.ReadBool(kOutput, "Date", true));
    SetRadioChecked(*page.rgCustom, file.ReadBool(kOutput, "Custom", false));
    SetRadioChecked(*page.rgOriginalFileName, file.ReadBool(kOutput, "NoChange", false));
    page.edNazwaWlasna->setText(FromUtf8(file.ReadString(kOutput, "CustomFileName", "")));
    page.deFolder->setText(FromUtf8(file.ReadString(kOutput, "OutputFolder", "")));
    SetRadioChecked(*page.cbxSaveToOrigLocation, file.ReadBool(kOutput, "OriginLocation", true));
    SetRadioChecked(*page.cbxSaveToOtherLocation, !file.ReadBool(kOutput, "OriginLocation", true));
    page.deFolder->setEnabled(!page.cbxSaveToOrigLocation->isChecked());
    addImagesFolder = FromUtf8(file.ReadString(kOutput, "LastFolder", Utf8(QDir::homePath())));
    page.cbxChangeExt->setChecked(file.ReadBool(kOutput, "ChangeExt", false));
    LoadListIndex(file, kOutput, "Extenstion", *page.cbFileExtensions);
}

void LoadRescale(const TPrivateProfile& file, Ui::TConfigurationPage& page)
{
    SetRadioChecked(*page.rgNoChange, file.ReadBool(kRescale, "NoChange", true));
    SetRadioChecked(*page.rgRescale, file.ReadBool(kRescale, "Scale", true));
    LoadSpinValue(file, kRescale, "X", 400, *page.seX);
    LoadSpinValue(file, kRescale, "Y", 400, *page.seY);
}

void LoadWatermark(const TPrivateProfile& file, Ui::TConfigurationPage& page)
{
    page.ceLogo->setText(FromUtf8(file.ReadString(kPlagiat, "LogoPath", "")));
    page.cbxTransparent->setChecked(file.ReadBool(kPlagiat, "Transparent", false));
    page.cbColor->SetColor(TColor(file.ReadInteger(kPlagiat, "Color", 0)));
    LoadSpinValue(file, kPlagiat, "Jasnosc", 50, *page.seJasnosc);
    SetRadioChecked(*page.rbWaterNapis, file.ReadBool(kPlagiat, "Napis", true));
    SetRadioChecked(*page.rbWaterLogo, file.ReadBool(kPlagiat, "Logo", false));
    page.edWatermarkText->setText(FromUtf8(file.ReadString(kPlagiat, "Text", Utf8(page.edWatermarkText->text()))));
    page.jvColorNapis->SetColor(TColor(file.ReadInteger(kPlagiat, "TextColor", 255)));
    // An empty name leaves the list at what it shows.
    if (const QString font = FromUtf8(file.ReadString(kPlagiat, "TextFont", "Arial")); !font.isEmpty())
        page.jvFontNapis->SelectFont(font);
    LoadSpinValue(file, kPlagiat, "TextSize", 10, *page.seFontSizeNapis);
    SetRadioChecked(*page.rbZnakBefore, file.ReadBool(kPlagiat, "PutBeforeResize", false));
    SetRadioChecked(*page.rbZnakAfter, !page.rbZnakBefore->isChecked());
    LoadListIndex(file, kPlagiat, "Location", *page.cbWatermarkLocation);
}

// All four bounds stored: the window goes where they say; otherwise it is centred. Each stored
// bound is then applied by itself; the window's size limits bound the size.
void LoadPlacement(const TPrivateProfile& file, QWidget& window)
{
    const bool placed = file.KeyExists(kInterface, "Width") && file.KeyExists(kInterface, "Height") &&
                        file.KeyExists(kInterface, "Top") && file.KeyExists(kInterface, "Left");
    QPoint position = window.pos();
    QSize size = window.size();
    if (file.KeyExists(kInterface, "Left"))
        position.setX(file.ReadInteger(kInterface, "Left", position.x()));
    if (file.KeyExists(kInterface, "Top"))
        position.setY(file.ReadInteger(kInterface, "Top", position.y()));
    if (file.KeyExists(kInterface, "Height"))
        size.setHeight(file.ReadInteger(kInterface, "Height", size.height()));
    if (file.KeyExists(kInterface, "Width"))
        size.setWidth(file.ReadInteger(kInterface, "Width", size.width()));
    window.resize(size.expandedTo(window.minimumSize()).boundedTo(window.maximumSize()));
    if (placed) {
        window.move(position);
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
}

}  // namespace

void LoadSettings(const TPrivateProfile& file, const TWizardState& wizard)
{
    Ui::TConfigurationPage& page = wizard.Page.Controls();
    LoadOutput(file, page, wizard.AddImagesFolder);
    LoadRescale(file, page);
    LoadWatermark(file, page);
    wizard.Page.ApplyEnablingRules();
    wizard.SetListHeight(file.ReadInteger(kInterface, "ListaPlikowHeight", 160));
    LoadPlacement(file, wizard.Window);
}

void SaveSettings(TPrivateProfile& file, const TWizardState& wizard)
{
    const Ui::TConfigurationPage& page = wizard.Page.Controls();
    file.WriteBool(kOutput, "Original", page.rgOriginal->isChecked());
    file.WriteBool(kOutput, "Date", page.rgDate->isChecked());
    file.WriteBool(kOutput, "Custom", page.rgCustom->isChecked());
    file.WriteBool(kOutput, "NoChange", page.rgOriginalFileName->isChecked());
    file.WriteString(kOutput, "CustomFileName", Utf8(page.edNazwaWlasna->text()));
    file.WriteString(kOutput, "OutputFolder", Utf8(page.deFolder->text()));
    file.WriteBool(kOutput, "OriginLocation", page.cbxSaveToOrigLocation->isChecked());
    file.WriteBool(kOutput, "ChangeExt", page.cbxChangeExt->isChecked());
    file.WriteInteger(kOutput, "Extenstion", page.cbFileExtensions->currentIndex());
    file.WriteString(kOutput, "LastFolder", Utf8(QDir::currentPath()));

    file.WriteBool(kRescale, "NoChange", page.rgNoChange->isChecked());
    file.WriteBool(kRescale, "Scale", page.rgRescale->isChecked());
    file.WriteInteger(kRescale, "X", page.seX->value());
    file.WriteInteger(kRescale, "Y", page.seY->value());

    file.WriteString(kPlagiat, "LogoPath", Utf8(page.ceLogo->text()));
    file.WriteBool(kPlagiat, "Transparent", page.cbxTransparent->isChecked());
    file.WriteInteger(kPlagiat, "Color", int(page.cbColor->Color()));
    file.WriteInteger(kPlagiat, "Jasnosc", page.seJasnosc->value());
    file.WriteBool(kPlagiat, "Napis", page.rbWaterNapis->isChecked());
    file.WriteBool(kPlagiat, "Logo", page.rbWaterLogo->isChecked());
    file.WriteString(kPlagiat, "Text", Utf8(page.edWatermarkText->text()));
    file.WriteInteger(kPlagiat, "TextColor", int(page.jvColorNapis->Color()));
    file.WriteString(kPlagiat, "TextFont", Utf8(page.jvFontNapis->FontName()));
    file.WriteInteger(kPlagiat, "TextSize", page.seFontSizeNapis->value());
    file.WriteBool(kPlagiat, "PutBeforeResize", page.rbZnakBefore->isChecked());
    file.WriteInteger(kPlagiat, "Location", page.cbWatermarkLocation->currentIndex());

    const QWidget& window = wizard.Window;
    file.WriteInteger(kInterface, "Left", window.x());
    file.WriteInteger(kInterface, "Top", window.y());
    file.WriteInteger(kInterface, "Height", window.height());
    file.WriteInteger(kInterface, "Width", window.width());
    file.WriteInteger(kInterface, "ListaPlikowHeight", wizard.ListHeight());
}

}  // namespace licytex
