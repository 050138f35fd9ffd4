#include "shell/WizardSettings.h"

#include "batch/SettingsLayout.h"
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

using namespace stored;

std::string Utf8(const QString& text) { return text.toStdString(); }
QString ReadText(const TPrivateProfile& file, const TSetting<std::string_view>& setting)
{
    return QString::fromStdString(Read(file, setting));
}

// A spin box keeps its value when the stored one lies outside its range.
void LoadSpinValue(const TPrivateProfile& file, const TRangedSetting& setting, TSpinBox& box)
{
    if (const std::optional<int> value = ReadInRange(file, setting))
        box.setValue(*value);
}

// An index outside the list leaves it without a selection.
void LoadListIndex(const TPrivateProfile& file, const TSetting<int>& setting, QComboBox& list)
{
    const int index = Read(file, setting);
    list.setCurrentIndex(index >= 0 && index < list.count() ? index : -1);
}

void LoadOutput(const TPrivateProfile& file, Ui::TConfigurationPage& page)
{
    SetRadioChecked(*page.rgOriginal, Read(file, kOriginal));
    SetRadioChecked(*page.rgDate, Read(file, kDate));
    SetRadioChecked(*page.rgCustom, Read(file, kCustom));
    SetRadioChecked(*page.rgOriginalFileName, Read(file, kOriginalFileName));
    page.edNazwaWlasna->setText(ReadText(file, kCustomFileName));
    page.deFolder->setText(ReadText(file, kOutputFolder));
    SetRadioChecked(*page.cbxSaveToOrigLocation, Read(file, kOriginLocation));
    SetRadioChecked(*page.cbxSaveToOtherLocation, !Read(file, kOriginLocation));
    page.deFolder->setEnabled(!page.cbxSaveToOrigLocation->isChecked());
    page.cbxChangeExt->setChecked(Read(file, kChangeExt));
    LoadListIndex(file, kExtension, *page.cbFileExtensions);
}

void LoadRescale(const TPrivateProfile& file, Ui::TConfigurationPage& page)
{
    SetRadioChecked(*page.rgNoChange, Read(file, kNoRescale));
    SetRadioChecked(*page.rgRescale, Read(file, kScale));
    LoadSpinValue(file, kWidth, *page.seX);
    LoadSpinValue(file, kHeight, *page.seY);
}

void LoadWatermark(const TPrivateProfile& file, Ui::TConfigurationPage& page)
{
    page.ceLogo->setText(ReadText(file, kLogoPath));
    page.cbxTransparent->setChecked(Read(file, kTransparent));
    page.cbColor->SetColor(TColor(Read(file, kKeyColor)));
    LoadSpinValue(file, kBrightening, *page.seJasnosc);
    SetRadioChecked(*page.rbWaterNapis, Read(file, kTextMode));
    SetRadioChecked(*page.rbWaterLogo, Read(file, kLogoMode));
    // A missing key leaves the text as it is shown.
    page.edWatermarkText->setText(
        QString::fromStdString(file.ReadString(kText.Section, kText.Name, Utf8(page.edWatermarkText->text()))));
    page.jvColorNapis->SetColor(TColor(Read(file, kTextColor)));
    // An empty name leaves the list at what it shows.
    if (const QString font = ReadText(file, kTextFont); !font.isEmpty())
        page.jvFontNapis->SelectFont(font);
    LoadSpinValue(file, kTextSize, *page.seFontSizeNapis);
    SetRadioChecked(*page.rbZnakBefore, Read(file, kBeforeResize));
    SetRadioChecked(*page.rbZnakAfter, !page.rbZnakBefore->isChecked());
    LoadListIndex(file, kLocation, *page.cbWatermarkLocation);
}

bool Exists(const TPrivateProfile& file, const TKeyName& key) { return file.KeyExists(key.Section, key.Name); }

// A bound that is stored replaces the window's own.
void LoadBound(const TPrivateProfile& file, const TKeyName& key, int& bound)
{
    if (Exists(file, key))
        bound = file.ReadInteger(key.Section, key.Name, bound);
}

// All four bounds stored: the window goes where they say; otherwise it is centred. Each stored
// bound is then applied by itself; the window's size limits bound the size.
void LoadPlacement(const TPrivateProfile& file, QWidget& window)
{
    const bool placed = Exists(file, kWindowWidth) && Exists(file, kWindowHeight) && Exists(file, kWindowTop) &&
                        Exists(file, kWindowLeft);
    QPoint position = window.pos();
    QSize size = window.size();
    LoadBound(file, kWindowLeft, position.rx());
    LoadBound(file, kWindowTop, position.ry());
    LoadBound(file, kWindowHeight, size.rheight());
    LoadBound(file, kWindowWidth, size.rwidth());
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
    LoadOutput(file, page);
    LoadRescale(file, page);
    LoadWatermark(file, page);
    wizard.Page.ApplyEnablingRules();
    wizard.AddImagesFolder =
        QString::fromStdString(file.ReadString(kLastFolder.Section, kLastFolder.Name, QDir::homePath().toStdString()));
    wizard.SetListHeight(Read(file, kListHeight));
    LoadPlacement(file, wizard.Window);
}

void SaveSettings(TPrivateProfile& file, const TWizardState& wizard)
{
    const Ui::TConfigurationPage& page = wizard.Page.Controls();
    Write(file, kOriginal, page.rgOriginal->isChecked());
    Write(file, kDate, page.rgDate->isChecked());
    Write(file, kCustom, page.rgCustom->isChecked());
    Write(file, kOriginalFileName, page.rgOriginalFileName->isChecked());
    Write(file, kCustomFileName, Utf8(page.edNazwaWlasna->text()));
    Write(file, kOutputFolder, Utf8(page.deFolder->text()));
    Write(file, kOriginLocation, page.cbxSaveToOrigLocation->isChecked());
    Write(file, kChangeExt, page.cbxChangeExt->isChecked());
    Write(file, kExtension, page.cbFileExtensions->currentIndex());
    file.WriteString(kLastFolder.Section, kLastFolder.Name, QDir::currentPath().toStdString());

    Write(file, kNoRescale, page.rgNoChange->isChecked());
    Write(file, kScale, page.rgRescale->isChecked());
    Write(file, kWidth, page.seX->value());
    Write(file, kHeight, page.seY->value());

    Write(file, kLogoPath, Utf8(page.ceLogo->text()));
    Write(file, kTransparent, page.cbxTransparent->isChecked());
    Write(file, kKeyColor, int(page.cbColor->Color()));
    Write(file, kBrightening, page.seJasnosc->value());
    Write(file, kTextMode, page.rbWaterNapis->isChecked());
    Write(file, kLogoMode, page.rbWaterLogo->isChecked());
    Write(file, kText, Utf8(page.edWatermarkText->text()));
    Write(file, kTextColor, int(page.jvColorNapis->Color()));
    Write(file, kTextFont, Utf8(page.jvFontNapis->FontName()));
    Write(file, kTextSize, page.seFontSizeNapis->value());
    Write(file, kBeforeResize, page.rbZnakBefore->isChecked());
    Write(file, kLocation, page.cbWatermarkLocation->currentIndex());

    const QWidget& window = wizard.Window;
    file.WriteInteger(kWindowLeft.Section, kWindowLeft.Name, window.x());
    file.WriteInteger(kWindowTop.Section, kWindowTop.Name, window.y());
    file.WriteInteger(kWindowHeight.Section, kWindowHeight.Name, window.height());
    file.WriteInteger(kWindowWidth.Section, kWindowWidth.Name, window.width());
    Write(file, kListHeight, wizard.ListHeight());
}

}  // namespace licytex
