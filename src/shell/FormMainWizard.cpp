// The wizard's navigation: the page rule for the footer buttons, Next, Back, Cancel and the run.
#include "shell/FormMain.h"

#include "ui_FormMain.h"

#include <QScopedValueRollback>

namespace licytex {

namespace {

constexpr int kWelcomePage = 0;
constexpr int kImagePage = 1;
constexpr int kFinishPage = 3;

const QString kEndCaption = QStringLiteral("Koniec");

}  // namespace

void TfrmMain::PageControl1ActiveTabChange(int index)
{
    ui_->btnBack->setEnabled(index != kWelcomePage);
    ui_->btnNext->setEnabled(index != kImagePage || ui_->lvFiles->topLevelItemCount() > 0);
    ui_->btnNext->setText(index >= kFinishPage ? QStringLiteral("&Start") : QStringLiteral("&Dalej >"));
}

void TfrmMain::btnNextClick()
{
    const int index = ui_->PageControl1->currentIndex();
    if (index == kFinishPage)
        StartConversion();
    else
        ui_->PageControl1->setCurrentIndex(index + 1);
}

void TfrmMain::btnBackClick() { ui_->PageControl1->setCurrentIndex(ui_->PageControl1->currentIndex() - 1); }

void TfrmMain::btnCancelClick()
{
    if (dialogs_.AskYesNo(this, kEndCaption, QStringLiteral("Anulować operację ?")))
        close();
}

void TfrmMain::StartConversion()
{
    for (QPushButton* button : {ui_->btnBack, ui_->btnNext, ui_->btnCancel})
        button->setEnabled(false);
    try {
        const QScopedValueRollback running(running_, true);
        RunConversion();
    } catch (const std::exception& error) {
        // The run ended early; the footer stays off and the window can only be closed.
        dialogs_.ShowError(this, QString::fromStdString(error.what()));
        if (closeRequested_)
            close();
        return;
    }
    const bool closeProgram =
        dialogs_.AskYesNo(this, kEndCaption, QStringLiteral("Konwersja zakończona. Zamknąć program?"));
    if (closeProgram || closeRequested_) {
        close();
        return;
    }
    // Next stays off until the page changes, so a new run starts only after Back and Next.
    ui_->btnBack->setEnabled(true);
    ui_->btnCancel->setEnabled(true);
}

}  // namespace licytex
