#include "shell/ConfigurationPage.h"

#include "batch/SettingsLayout.h"
#include "engine/formats/FileFormatList.h"
#include "shell/ColorList.h"
#include "shell/widgets/FontList.h"
#include "shell/widgets/SpinBox.h"
#include "ui_ConfigurationPage.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSpinBox>
#include <QStandardItemModel>

#include <algorithm>

// Q_INIT_RESOURCE declares its function in the enclosing namespace, so it is called from the global one.
static void InitIntroPictures() { Q_INIT_RESOURCE(ConfigurationPage); }

namespace licytex {

namespace {

constexpr int kIntroPictureSize = 40;
constexpr int kMaxBrighteningDigits = 2;

void SetEnabled(std::initializer_list<QWidget*> widgets, bool enabled)
{
    for (QWidget* widget : widgets)
        widget->setEnabled(enabled);
}

// A list's popup takes a click on a disabled row for the row still highlighted; this filter of the popup's
// viewport drops such a click, so the popup stays open and nothing is chosen.
class TDisabledRowClicks final : public QObject {
public:
    explicit TDisabledRowClicks(QAbstractItemView& view) : QObject(&view), view_(view)
    {
        view.viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonRelease)
            return false;
        const QModelIndex row = view_.indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        return row.isValid() && !row.flags().testFlag(Qt::ItemIsEnabled);
    }

private:
    QAbstractItemView& view_;
};

}  // namespace

TConfigurationPage::TConfigurationPage(TDialogs& dialogs, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs), ui_(std::make_unique<Ui::TConfigurationPage>())
{
    ui_->setupUi(this);
    SetRanges();
    ui_->seJasnosc->SetMaxTypedLength(kMaxBrighteningDigits);
    ui_->jvColorNapis->SetDialogs(dialogs_);
    ui_->cbColor->SetDialogs(dialogs_);
    SetInitialValues();
    SetIntroPictures();
    AddBrowseButton(*ui_->deFolder, QStyle::SP_DirOpenIcon, &TConfigurationPage::deFolderSubEditButton0Click);
    AddBrowseButton(*ui_->ceLogo, QStyle::SP_DialogOpenButton, &TConfigurationPage::ceLogoSubEditButton0Click);
    ConnectEnablingHandlers();
    ConnectOptionsChanged();
    ApplyEnablingRules();
    new TDisabledRowClicks(*ui_->cbFileExtensions->view());
}

TConfigurationPage::~TConfigurationPage() = default;

void TConfigurationPage::FillOutputTypes()
{
    QComboBox& types = *ui_->cbFileExtensions;
    types.clear();
    // Types that cannot be written keep their rows, as the settings store a row's index.
    for (const TExtensionEntry& row : FileFormatList().Rows()) {
        types.addItem(QString::fromStdString(TFileFormatList::ShownOutputType(row)),
                      QString::fromStdString(row.Extension));
        if (!TFileFormatList::CanWrite(row))
            qobject_cast<QStandardItemModel*>(types.model())->item(types.count() - 1)->setEnabled(false);
    }
    types.setCurrentIndex(0);
}

void TConfigurationPage::ApplyEnablingRules()
{
    cbxSaveToOrigLocationClick();
    rgCustomClick();
    cbxChangeExtClick();
    rgRescaleClick();
    rbWaterNapisClick();
    FittingChanged();
}

void TConfigurationPage::SetRanges()
{
    const std::pair<TSpinBox*, stored::TRange> boxes[] = {
        {ui_->seX, stored::kWidth.Range},
        {ui_->seY, stored::kHeight.Range},
        {ui_->seJasnosc, stored::kBrightening.Range},
        {ui_->seFontSizeNapis, stored::kTextSize.Range},
        {ui_->seViewSize, stored::kViewSize.Range},
    };
    for (const auto& [box, range] : boxes)
        box->setRange(range.Minimum, range.Maximum);
}

// What the controls show until the settings are loaded.
void TConfigurationPage::SetInitialValues()
{
    ui_->edWatermarkText->setText(QString::fromUtf8(stored::kText.Default));
    ui_->jvColorNapis->SetColor(TColor(stored::kTextColor.Default));
    ui_->cbColor->SetColor(TColor(stored::kKeyColor.Default));
    ui_->jvFontNapis->SelectFont(QStringLiteral("Tahoma"));
    ui_->seViewSize->setValue(stored::kViewSize.Default);
}

void TConfigurationPage::SetIntroPictures()
{
    // The pictures live in a static library, whose resources are not registered until asked for.
    InitIntroPictures();
    const std::pair<QLabel*, const char*> pictures[] = {
        {ui_->imgDestination, "destination"}, {ui_->imgNaming, "naming"},       {ui_->imgExtension, "extension"},
        {ui_->imgRescale, "rescale"},         {ui_->imgWatermark, "watermark"},
    };
    for (const auto& [label, name] : pictures)
        label->setPixmap(
            QIcon(QStringLiteral(":/pictures/intro/%1.png").arg(QLatin1String(name))).pixmap(kIntroPictureSize));
}

void TConfigurationPage::AddBrowseButton(QLineEdit& edit, QStyle::StandardPixmap icon, THandler handler)
{
    const QAction* browse = edit.addAction(style()->standardIcon(icon), QLineEdit::TrailingPosition);
    connect(browse, &QAction::triggered, this, handler);
}

void TConfigurationPage::ConnectEnablingHandlers()
{
    // Toggles run the handlers also when the settings load sets a control, as the load relies on.
    RunOnToggle({ui_->cbxSaveToOrigLocation, ui_->cbxSaveToOtherLocation},
                &TConfigurationPage::cbxSaveToOrigLocationClick);
    RunOnToggle({ui_->rgOriginal, ui_->rgDate, ui_->rgCustom, ui_->rgOriginalFileName},
                &TConfigurationPage::rgCustomClick);
    RunOnToggle({ui_->cbxChangeExt}, &TConfigurationPage::cbxChangeExtClick);
    RunOnToggle({ui_->rgNoChange, ui_->rgRescale}, &TConfigurationPage::rgRescaleClick);
    RunOnToggle({ui_->rbWaterNapis, ui_->rbWaterLogo}, &TConfigurationPage::rbWaterNapisClick);
    RunOnToggle({ui_->cbxTransparent}, &TConfigurationPage::cbxTransparentClick);
    // The best picture depends on the output type and meets the rescale bound.
    RunOnToggle({ui_->rbFitSteps, ui_->rbFitBest, ui_->cbxChangeExt, ui_->rgRescale},
                &TConfigurationPage::FittingChanged);
    connect(ui_->cbFileExtensions, &QComboBox::currentIndexChanged, this, &TConfigurationPage::FittingChanged);
    for (QSpinBox* box : {ui_->seX, ui_->seY, ui_->seViewSize})
        connect(box, &QSpinBox::valueChanged, this, &TConfigurationPage::FittingChanged);
}

void TConfigurationPage::ConnectOptionsChanged()
{
    // Every control, so that an option added later cannot be missed.
    for (QAbstractButton* button : findChildren<QAbstractButton*>())
        connect(button, &QAbstractButton::toggled, this, &TConfigurationPage::OptionsChanged);
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        connect(edit, &QLineEdit::textChanged, this, &TConfigurationPage::OptionsChanged);
    for (QComboBox* list : findChildren<QComboBox*>()) {
        connect(list, &QComboBox::currentIndexChanged, this, &TConfigurationPage::OptionsChanged);
        // A colour chosen in the dialog may keep the list's index.
        connect(list, &QComboBox::activated, this, &TConfigurationPage::OptionsChanged);
    }
    for (QSpinBox* box : findChildren<QSpinBox*>())
        connect(box, &QSpinBox::valueChanged, this, &TConfigurationPage::OptionsChanged);
}

void TConfigurationPage::RunOnToggle(std::initializer_list<QAbstractButton*> buttons, THandler handler)
{
    for (QAbstractButton* button : buttons)
        connect(button, &QAbstractButton::toggled, this, handler);
}

void TConfigurationPage::cbxSaveToOrigLocationClick()
{
    ui_->deFolder->setEnabled(ui_->cbxSaveToOtherLocation->isChecked());
}

void TConfigurationPage::rgCustomClick() { ui_->edNazwaWlasna->setEnabled(ui_->rgCustom->isChecked()); }

void TConfigurationPage::cbxChangeExtClick()
{
    SetEnabled({ui_->SpTBXLabel7, ui_->cbFileExtensions}, ui_->cbxChangeExt->isChecked());
}

void TConfigurationPage::rgRescaleClick() { SetEnabled({ui_->seX, ui_->seY}, ui_->rgRescale->isChecked()); }

// Only JPEG files get the best picture: with another type the choice falls back to the steps and says why.
void TConfigurationPage::FittingChanged()
{
    Ui::TConfigurationPage& page = *ui_;
    const QString type = page.cbFileExtensions->currentData().toString();
    const bool jpeg = !page.cbxChangeExt->isChecked() || WritesJpeg(type.toStdString());
    if (!jpeg && page.rbFitBest->isChecked())
        SetRadioChecked(*page.rbFitSteps, true);
    page.rbFitBest->setEnabled(jpeg);
    page.rbFitBest->setToolTip(
        jpeg ? QString()
             : QStringLiteral("Najlepszy obraz w budżecie powstaje tylko w plikach JPEG, a wybrany typ plików "
                              "wynikowych to %1.")
                   .arg(page.cbFileExtensions->currentText()));
    const bool best = page.rbFitBest->isChecked();
    SetEnabled({page.lblViewSize, page.seViewSize, page.lblViewSizeUnit}, best);

    const int view = page.seViewSize->value();
    const bool bounded = page.rgRescale->isChecked() && std::min(page.seX->value(), page.seY->value()) < view;
    page.lblBestBound->setVisible(best && bounded);
    page.lblBestBound->setText(QStringLiteral("Ponowne skalowanie do %1 × %2 px ogranicza obraz: wyjdzie mniejszy niż "
                                              "%3 px, przy których ma wyglądać najlepiej.")
                                   .arg(page.seX->value())
                                   .arg(page.seY->value())
                                   .arg(view));
}

void TConfigurationPage::rbWaterNapisClick()
{
    const bool textMode = ui_->rbWaterNapis->isChecked();
    SetEnabled({ui_->SpTBXLabel3, ui_->SpTBXLabel4, ui_->SpTBXLabel11, ui_->SpTBXLabel12, ui_->edWatermarkText,
                ui_->jvColorNapis, ui_->jvFontNapis, ui_->seFontSizeNapis},
               textMode);
    SetEnabled({ui_->Label31, ui_->Label32, ui_->Label33, ui_->ceLogo, ui_->seJasnosc, ui_->cbxTransparent}, !textMode);
    cbxTransparentClick();
}

void TConfigurationPage::cbxTransparentClick()
{
    // Also in text mode, where a settings load can tick the box, the key colour stays disabled.
    ui_->cbColor->setEnabled(!ui_->rbWaterNapis->isChecked() && ui_->cbxTransparent->isChecked());
}

void TConfigurationPage::deFolderSubEditButton0Click()
{
    // The whole file system, as the shell's computer folder shows every drive.
    if (const std::optional<QString> folder = dialogs_.ChooseFolder(this, QDir::rootPath()))
        ui_->deFolder->setText(QDir::toNativeSeparators(*folder));
}

void TConfigurationPage::ceLogoSubEditButton0Click()
{
    const QString filter = QString::fromStdString(FileFormatList().BuildOpenFilter());
    if (const std::optional<QString> file = dialogs_.ChooseOpenFile(this, filter, QString())) {
        const QFileInfo chosen(*file);
        ui_->ceLogo->setText(QDir::toNativeSeparators(chosen.absoluteFilePath()));
        // The folder of the last chosen file becomes the current one, which the settings store on close.
        QDir::setCurrent(chosen.absolutePath());
    }
}

void SetRadioChecked(QAbstractButton& button, bool checked)
{
    QButtonGroup* group = button.group();
    const bool exclusive = group && group->exclusive();
    // An exclusive group refuses to uncheck its checked button; checking keeps the group exclusive.
    if (exclusive && !checked)
        group->setExclusive(false);
    button.setChecked(checked);
    if (exclusive)
        group->setExclusive(true);
}

namespace {

// The first chosen scheme in the page's order wins; a settings file can leave none chosen.
TNamingScheme ChosenScheme(const Ui::TConfigurationPage& page)
{
    if (page.rgOriginal->isChecked())
        return TNamingScheme::Original;
    if (page.rgDate->isChecked())
        return TNamingScheme::Date;
    if (page.rgCustom->isChecked())
        return TNamingScheme::Custom;
    if (page.rgOriginalFileName->isChecked())
        return TNamingScheme::OriginalFileName;
    return TNamingScheme::None;
}

TWatermarkSettings ChosenWatermark(const Ui::TConfigurationPage& page)
{
    TWatermarkSettings watermark;
    watermark.BeforeResize = page.rbZnakBefore->isChecked();
    watermark.Kind = page.rbWaterNapis->isChecked() ? wkText : wkLogo;
    watermark.Text = page.edWatermarkText->text().toStdString();
    watermark.FontName = page.jvFontNapis->FontName().toStdString();
    watermark.FontSize = page.seFontSizeNapis->value();
    watermark.TextColor = page.jvColorNapis->Color();
    watermark.LogoFile = page.ceLogo->text().toStdString();
    watermark.LogoAlpha = LogoAlphaOfLevel(page.seJasnosc->value());
    if (page.cbxTransparent->isChecked())
        watermark.KeyColor = page.cbColor->Color();
    watermark.Location = WatermarkLocationOf(page.cbWatermarkLocation->currentIndex());
    return watermark;
}

}  // namespace

TBatchSettings TConfigurationPage::BatchSettings() const
{
    const Ui::TConfigurationPage& page = *ui_;
    TBatchSettings settings;
    settings.Naming = {ChosenScheme(page), page.cbxSaveToOrigLocation->isChecked(), page.deFolder->text().toStdString(),
                       page.edNazwaWlasna->text().toStdString()};
    // The item's data is the bare extension, whatever the row shows. With no type chosen the extension is a
    // bare dot, which every job refuses.
    if (page.cbxChangeExt->isChecked())
        settings.OutputType = page.cbFileExtensions->currentData().toString().toStdString();
    settings.MaxWidth = page.seX->value();
    settings.MaxHeight = page.seY->value();
    settings.RescaleToFit = page.rgRescale->isChecked();
    settings.Watermark = ChosenWatermark(page);
    settings.Fitting = page.rbFitBest->isChecked() ? TFitting::BestPicture : TFitting::Steps;
    settings.ViewSize = page.seViewSize->value();
    return settings;
}

}  // namespace licytex
