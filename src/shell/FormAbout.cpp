/*
 * Shows the About box at a fixed size in the middle of the screen, and passes the web and mail
 * links built from its labels to the opener given at construction.
 */
#include "shell/FormAbout.h"

#include "shell/Theme.h"
#include "ui_FormAbout.h"

#include <QScreen>
#include <QUrl>

#include <utility>

namespace licytex {

namespace {

constexpr int kClientWidth = 403;
constexpr int kProductLinePixels = 23;
// CustomizeWindowHint switches off the default title-bar buttons, leaving just those listed.
constexpr Qt::WindowFlags kCloseBoxOnly =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

}  // namespace

TfrmAbout::TfrmAbout(TUrlOpener openUrl, QWidget* parent)
    : QDialog(parent, kCloseBoxOnly), openUrl_(std::move(openUrl)), ui_(std::make_unique<Ui::TfrmAbout>())
{
    RegisterPictures();
    ui_->setupUi(this);
    SetFontPixelSize(*ui_->lblProductName, kProductLinePixels);
    SetFontPixelSize(*ui_->lblVersion, kProductLinePixels);
    connect(ui_->TBXLink1, &TLinkLabel::clicked, this, &TfrmAbout::TBXLink1Click);
    connect(ui_->TBXLink4, &TLinkLabel::clicked, this, &TfrmAbout::TBXLink4Click);
    connect(ui_->btnClose, &QPushButton::clicked, this, &QDialog::accept);
    TntFormCreate();
    // The height depends on the fonts and version text set above, and CentreOnScreen needs the
    // final size.
    setFixedSize(kClientWidth, sizeHint().height());
    CentreOnScreen();
}

// Defined here because unique_ptr needs the complete Ui class to delete it.
TfrmAbout::~TfrmAbout() = default;

void TfrmAbout::TntFormCreate() { ui_->lblVersion->setText(QStringLiteral(LICYTEX_VERSION)); }

void TfrmAbout::TBXLink1Click() { openUrl_(QUrl(QStringLiteral("https://") + ui_->TBXLink1->text())); }

void TfrmAbout::TBXLink4Click()
{
    const QString subject = QStringLiteral("?Subject=Licytex Image Resizer");
    openUrl_(QUrl(QStringLiteral("mailto:") + ui_->TBXLink4->text() + subject));
}

void TfrmAbout::CentreOnScreen()
{
    const QRect available = screen()->availableGeometry();
    // Both centres are points, so their difference is the top-left corner that makes them
    // coincide.
    move(available.center() - rect().center());
}

}  // namespace licytex
