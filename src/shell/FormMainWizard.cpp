// The wizard's navigation: the page rule for the footer buttons, Next, Back, Cancel and the run.
#include "shell/FormMain.h"

#include "ui_FormMain.h"

namespace licytex {

namespace {

// Positions in PageControl1. The configuration page, index 2, follows no special rule and has no
// constant.
constexpr int kWelcomePage = 0;
constexpr int kImagePage = 1;
constexpr int kFinishPage = 3;

}  // namespace

void TfrmMain::PageControl1ActiveTabChange(int index)
{
    ui_->btnBack->setEnabled(index != kWelcomePage);
    // Only the image page can hold Next back, while its list is empty.
    ui_->btnNext->setEnabled(index != kImagePage || ui_->lvFiles->topLevelItemCount() > 0);
    ui_->btnNext->setText(index >= kFinishPage ? QStringLiteral("&Start") : QStringLiteral("&Dalej >"));
}

void TfrmMain::btnNextClick()
{
    const int index = ui_->PageControl1->currentIndex();
    // The last page has no successor, so Next starts the run there.
    if (index == kFinishPage)
        StartConversion();
    else
        ui_->PageControl1->setCurrentIndex(index + 1);
}

// Needs no lower limit, as Back is off on the welcome page.
void TfrmMain::btnBackClick() { ui_->PageControl1->setCurrentIndex(ui_->PageControl1->currentIndex() - 1); }

void TfrmMain::btnCancelClick()
{
    if (run_)
        AskToStopConversion();
    else if (dialogs_.AskYesNo(this, EndCaption(), QStringLiteral("Anulować operację ?")))
        close();
}

}  // namespace licytex
