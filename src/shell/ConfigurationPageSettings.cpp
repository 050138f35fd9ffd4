// The configuration page's part of the settings file: each control from and to its key.
#include "batch/PrivateProfile.h"
#include "batch/SettingsLayout.h"
#include "shell/ColorList.h"
#include "shell/ConfigurationPage.h"
#include "shell/widgets/FontList.h"
#include "shell/widgets/SpinBox.h"
#include "ui_ConfigurationPage.h"

namespace licytex {

using namespace stored;

namespace {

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

// SetRadioChecked lets each key be applied as it stands, in the keys' order. If two of an
// exclusive group are true, say kOriginal and kCustom, the later one stays checked; if all are
// false none is, and BatchSettings reports TNamingScheme::None.
void LoadOutput(const TPrivateProfile& file, Ui::TConfigurationPage& page)
{
    SetRadioChecked(*page.rgOriginal, Read(file, kOriginal));
    SetRadioChecked(*page.rgDate, Read(file, kDate));
    SetRadioChecked(*page.rgCustom, Read(file, kCustom));
    SetRadioChecked(*page.rgOriginalFileName, Read(file, kOriginalFileName));
    page.edNazwaWlasna->setText(ReadText(file, kCustomFileName));
    page.deFolder->setText(ReadText(file, kOutputFolder));
    // One key drives both buttons, the second with the opposite value, so a load leaves exactly
    // one of them checked.
    SetRadioChecked(*page.cbxSaveToOrigLocation, Read(file, kOriginLocation));
    SetRadioChecked(*page.cbxSaveToOtherLocation, !Read(file, kOriginLocation));
    page.deFolder->setEnabled(!page.cbxSaveToOrigLocation->isChecked());
    page.cbxChangeExt->setChecked(Read(file, kChangeExt));
    // FillOutputTypes clears the list and selects its first row, so it has to run before a load,
    // or the selection made here is lost.
    LoadListIndex(file, kExtension, *page.cbFileExtensions);
}

void LoadRescale(const TPrivateProfile& file, Ui::TConfigurationPage& page)
{
    SetRadioChecked(*page.rgNoChange, Read(file, kNoRescale));
    SetRadioChecked(*page.rgRescale, Read(file, kScale));
    LoadSpinValue(file, kWidth, *page.seX);
    LoadSpinValue(file, kHeight, *page.seY);
}

void LoadFitting(const TPrivateProfile& file, Ui::TConfigurationPage& page)
{
    SetRadioChecked(*page.rbFitBest, Read(file, kBestPicture));
    // Reads the button, not the key again: with a non-JPEG type chosen, checking rbFitBest makes
    // FittingChanged switch back to rbFitSteps at once. The negated key would then be false and
    // uncheck rbFitSteps, leaving neither; the button gives true and keeps it.
    SetRadioChecked(*page.rbFitSteps, !page.rbFitBest->isChecked());
    LoadSpinValue(file, kViewSize, *page.seViewSize);
}

void LoadWatermark(const TPrivateProfile& file, Ui::TConfigurationPage& page)
{
    page.ceLogo->setText(ReadText(file, kLogoPath));
    page.cbxTransparent->setChecked(Read(file, kTransparent));
    page.cbColor->SetColor(TColor(Read(file, kKeyColor)));
    LoadSpinValue(file, kBrightening, *page.seJasnosc);
    // Only rbWaterNapis decides the kind later: with both keys false neither button is checked and
    // ChosenWatermark takes the logo.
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

}  // namespace

void TConfigurationPage::Load(const TPrivateProfile& file)
{
    LoadOutput(file, *ui_);
    LoadRescale(file, *ui_);
    LoadWatermark(file, *ui_);
    // The fitting comes after the output type because FittingChanged judges rbFitBest by the type
    // shown at that moment. With PNG still shown and JPEG in the file, loading it first would drop
    // a stored best picture.
    LoadFitting(file, *ui_);
    // Toggle signals come only on a change, so a stored value equal to the shown one runs no
    // handler; this brings the dependent controls in line regardless.
    ApplyEnablingRules();
}

// Buttons that are the opposite of a stored one, cbxSaveToOtherLocation and rbZnakAfter, get no
// key, as the load derives them.
void TConfigurationPage::Save(TPrivateProfile& file) const
{
    const Ui::TConfigurationPage& page = *ui_;
    Write(file, kOriginal, page.rgOriginal->isChecked());
    Write(file, kDate, page.rgDate->isChecked());
    Write(file, kCustom, page.rgCustom->isChecked());
    Write(file, kOriginalFileName, page.rgOriginalFileName->isChecked());
    Write(file, kCustomFileName, Utf8(page.edNazwaWlasna->text()));
    Write(file, kOutputFolder, Utf8(page.deFolder->text()));
    Write(file, kOriginLocation, page.cbxSaveToOrigLocation->isChecked());
    Write(file, kChangeExt, page.cbxChangeExt->isChecked());
    Write(file, kExtension, page.cbFileExtensions->currentIndex());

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
}

// Load reads these keys too, so storing the whole page takes both this and Save.
void TConfigurationPage::SaveFitting(TPrivateProfile& file) const
{
    Write(file, kBestPicture, ui_->rbFitBest->isChecked());
    Write(file, kViewSize, ui_->seViewSize->value());
}

// No key holds this box: Load and Save leave it as it stands.
bool TConfigurationPage::KeepsSettings() const { return ui_->cbxSaveSettings->isChecked(); }

}  // namespace licytex
