#include "shell/FormMain.h"

#include "engine/core/ImageError.h"
#include "shell/ConfigurationPage.h"
#include "shell/ConversionRun.h"
#include "shell/PreviewLoader.h"
#include "shell/ResultStore.h"
#include "shell/Theme.h"
#include "ui_FormMain.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QSplitter>
#include <QThread>
#include <QUrl>

#include <optional>
#include <utility>

namespace licytex {

namespace {

constexpr int kImageListHeight = 160;
constexpr int kLogHeight = 101;
constexpr int kStretchingPaneHint = 200;
constexpr int kWelcomeTitlePixels = 20;
constexpr QRgb kWelcomeColumnEnd = 0xe3ecf6;  // the welcome picture's last row, continued below it
constexpr QRgb kPriceListBorder = 0xb9c4d0;
constexpr QRgb kPriceListBackground = 0xf6f8fb;

void FillBackground(QWidget& widget, const QColor& color)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, color);
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

}  // namespace

TfrmMain::TfrmMain(TDialogs& dialogs, int logicalDpi, TUrlOpener openUrl, QWidget* parent)
    : QWidget(parent),
      dialogs_(dialogs),
      scale_(TDpiScale::ForLogicalDpi(logicalDpi)),
      openUrl_(std::move(openUrl)),
      ui_(std::make_unique<Ui::TfrmMain>())
{
    RegisterPictures();
    ui_->setupUi(this);
    EmbedConfigurationPage();
    DecorateHeaderAndWelcomePage();
    ConnectHandlers();
    FormCreate();
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::EmbedConfigurationPage()
{
    configurationPage_ = new TConfigurationPage(dialogs_, ui_->tsExecute);
    ui_->layTsExecute->addWidget(configurationPage_, 1);
}

void TfrmMain::DecorateHeaderAndWelcomePage()
{
    FillBackground(*ui_->pnlHeader, Qt::white);
    FillBackground(*ui_->tsWelcome, Qt::white);
    FillBackground(*ui_->imgWelcome, QColor(kWelcomeColumnEnd));
    SetFontPixelSize(*ui_->lblWelcomeTitle, kWelcomeTitlePixels);
    QPalette priceList = ui_->memoPriceList->palette();
    priceList.setColor(QPalette::WindowText, QColor(kPriceListBorder));  // a plain frame's line
    priceList.setColor(QPalette::Base, QColor(kPriceListBackground));
    ui_->memoPriceList->setPalette(priceList);
}

void TfrmMain::ConnectHandlers()
{
    connect(ui_->PageControl1, &QStackedWidget::currentChanged, this, &TfrmMain::PageControl1ActiveTabChange);
    connect(ui_->btnNext, &QPushButton::clicked, this, &TfrmMain::btnNextClick);
    connect(ui_->btnBack, &QPushButton::clicked, this, &TfrmMain::btnBackClick);
    connect(ui_->btnCancel, &QPushButton::clicked, this, &TfrmMain::btnCancelClick);
    connect(ui_->btnAbout, &QPushButton::clicked, this, &TfrmMain::btnAboutClick);
    connect(ui_->btnOpenResults, &QPushButton::clicked, this,
            [this] { openUrl_(QUrl::fromLocalFile(QString::fromStdString(resultFolder_))); });
    ConnectImageListHandlers();
    previewLoader_ = new TPreviewLoader(this);
    connect(previewLoader_, &TPreviewLoader::Loaded, this, &TfrmMain::PreviewLoaded);
    results_ = new TResultStore(QThread::idealThreadCount(), TResultStore::kKeptFileBytes, this);
    connect(results_, &TResultStore::Ready, this, &TfrmMain::RefreshResults);
    connect(configurationPage_, &TConfigurationPage::OptionsChanged, this, &TfrmMain::RefreshResults);
}

void TfrmMain::FormCreate()
{
    MakeAluminumThemeCurrent();
    scale_.ApplyToContents(*this);
    SetDesignedSplitterSizes();
    configurationPage_->FillOutputTypes();
    LoadSettings(TPrivateProfile::Load(SettingsFilePath()), WizardState());
    UpdateSummary();
    // Enter moves the wizard on from the start.
    ui_->btnNext->setFocus();
}

TWizardState TfrmMain::WizardState()
{
    return {*configurationPage_, *this, [this] { return listHeight_; },
            [this](int height) {
                listHeight_ = height;
                ui_->obrazySplitter->setSizes({height, kStretchingPaneHint});
            },
            addImagesFolder_};
}

void TfrmMain::SetDesignedSplitterSizes()
{
    // The preview and the result picture take what the window gains; the list and the log keep
    // their designed heights until the user drags a splitter.
    ui_->obrazySplitter->setStretchFactor(1, 1);
    listHeight_ = scale_.Apply(kImageListHeight);
    ui_->obrazySplitter->setSizes({listHeight_, kStretchingPaneHint});
    connect(ui_->obrazySplitter, &QSplitter::splitterMoved, this,
            [this] { listHeight_ = ui_->obrazySplitter->sizes().value(0); });
    ui_->resultSplitter->setStretchFactor(0, 1);
    ui_->resultSplitter->setSizes({kStretchingPaneHint, scale_.Apply(kLogHeight)});
}

void TfrmMain::btnAboutClick()
{
    // A run waits with its next picture until the box is closed.
    std::optional<TConversionRun::THold> hold;
    if (run_)
        hold.emplace(*run_);
    TfrmAbout about(openUrl_, this);
    about.exec();
}

void TfrmMain::changeEvent(QEvent* event)
{
    // Back from another program, which may have changed a picture.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        RefreshResults();
    QWidget::changeEvent(event);
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    // The close handler has already run for a window closed during the run.
    if (closeRequested_ && !run_) {
        event->accept();
        return;
    }
    if (!TntFormClose()) {
        event->ignore();
        return;
    }
    if (run_) {
        // The current picture is finished out of sight; the end question then decides.
        closeRequested_ = true;
        hide();
        run_->Stop();
        event->ignore();
        return;
    }
    event->accept();
}

bool TfrmMain::TntFormClose()
{
    if (!configurationPage_->KeepsSettings())
        return true;
    const std::string path = SettingsFilePath();
    // Read anew, so that whatever else the file holds survives the save.
    TPrivateProfile file = TPrivateProfile::Load(path);
    SaveSettings(file, WizardState());
    try {
        file.Save(path);
        return true;
    } catch (const EImageError& error) {
        // Without a way out a read-only settings file would keep the window open for good.
        return dialogs_.AskYesNo(this, QStringLiteral("Koniec"),
                                 QString::fromStdString(error.what()) +
                                     QStringLiteral("\n\nZamknąć program bez zapisania ustawień?"));
    }
}

void TfrmMain::keyPressEvent(QKeyEvent* event)
{
    // Enter presses the default button unless the focused control took it.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && ui_->btnNext->isEnabled())
        ui_->btnNext->click();
    else
        QWidget::keyPressEvent(event);
}

}  // namespace licytex
