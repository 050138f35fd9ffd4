// The conversion run of the finish page: every row of the image list through one image job.
#include "shell/FormMain.h"

#include "batch/FileClash.h"
#include "shell/ConfigurationPage.h"
#include "shell/ConversionRun.h"
#include "shell/FittedImageView.h"
#include "shell/RunQuestions.h"
#include "ui_FormMain.h"

#include <QCoreApplication>

namespace licytex {

std::vector<TBatchRow> TfrmMain::BatchRows() const
{
    std::vector<TBatchRow> rows;
    for (const TImageRow* row : ImageRows())
        rows.push_back({row->FilePath, row->TargetSize, row->Watermark});
    return rows;
}

void TfrmMain::StartConversion()
{
    // One message instead of the same failure for every picture.
    if (const std::optional<std::string> problem = NamingProblem(configurationPage_->BatchSettings().Naming)) {
        dialogs_.ShowError(this, QString::fromStdString(*problem));
        return;
    }
    if (ReportFileClashes() || !ConfirmReplacingSources())
        return;
    ui_->btnBack->setEnabled(false);
    ui_->btnNext->setEnabled(false);
    // Cancel stays on: during the run it stops it after the current picture.
    RunConversion();
}

// True when the run's files would clash, which is then said; the run does not start and the page stays as it
// is, so that the options can be changed.
bool TfrmMain::ReportFileClashes()
{
    constexpr std::size_t kShownClashes = 10;
    const std::vector<TBatchRow> rows = BatchRows();
    const std::vector<TFileClash> clashes =
        FindFileClashes(configurationPage_->BatchSettings(), rows, TodayAsIsoDate());
    if (clashes.empty())
        return false;
    QStringList report;
    for (const std::string& line : ClashReport(clashes, rows, kShownClashes))
        report.append(QString::fromStdString(line));
    dialogs_.ShowError(this, report.join(QStringLiteral("\n")));
    return true;
}

bool TfrmMain::ConfirmReplacingSources()
{
    const TBatchSettings settings = configurationPage_->BatchSettings();
    const std::string date = TodayAsIsoDate();
    int replaced = 0;
    int number = 0;
    for (const TBatchRow& row : BatchRows()) {
        TImageProcessor job;
        ConfigureProcessor(job, settings, row, ++number, date);
        replaced += ReplacesSource(job, row) ? 1 : 0;
    }
    return replaced == 0 ||
           dialogs_.AskYesNo(this, QStringLiteral("Start"), ReplaceSourcesQuestion(replaced), TAnswer::No);
}

void TfrmMain::RunConversion()
{
    // The list cannot change during the run; a copy keeps the run independent of the widgets.
    std::vector<TBatchRow> rows = BatchRows();
    ui_->ProgressBar1->setMaximum(int(rows.size()));
    ui_->ProgressBar1->setValue(0);
    ui_->Memo2->clear();
    ui_->btnOpenResults->setVisible(false);
    run_ = new TConversionRun(
        std::move(rows), [this] { return configurationPage_->BatchSettings(); }, *results_,
        ViewPixels(*ui_->resultImage), ScreenPixels(*ui_->resultImage), this);
    connect(run_, &TConversionRun::PictureShown, this, &TfrmMain::ShowRunPicture);
    connect(run_, &TConversionRun::Logged, this, &TfrmMain::Log);
    connect(run_, &TConversionRun::Finished, this, &TfrmMain::ConversionFinished);
    run_->Start();
}

void TfrmMain::ShowRunPicture(int number, const TShownPicture& source)
{
    ui_->resultImage->Show(source);
    ui_->ProgressBar1->setValue(number);
    ui_->Label19->setText(QStringLiteral("Plik %1 z %2").arg(number).arg(ui_->ProgressBar1->maximum()));
}

void TfrmMain::ConversionFinished()
{
    const TRunTally tally{run_->Count(), run_->Written(), run_->Failed(), run_->Stopped()};
    if (const std::optional<std::string>& folder = run_->ResultFolder()) {
        resultFolder_ = *folder;
        ui_->btnOpenResults->setVisible(true);
    }
    // The run is still emitting this signal.
    run_->deleteLater();
    run_ = nullptr;
    if (closeRequested_) {
        // The window was closed during the run: the program ends on "Tak"; on "Nie" the window comes back
        // with the run stopped, its settings already saved.
        if (dialogs_.AskYesNo(this, EndCaption(), EndOfRunQuestion(tally), EndOfRunDefault(tally))) {
            EndProgram();
            return;
        }
        closeRequested_ = false;
        show();
    } else if (!tally.Stopped &&
               dialogs_.AskYesNo(this, EndCaption(), EndOfRunQuestion(tally), EndOfRunDefault(tally))) {
        close();
        return;
    }
    // Next stays off until the page changes, so a new run starts only after Back and Next.
    ui_->btnBack->setEnabled(true);
    ui_->btnCancel->setEnabled(true);
}

void TfrmMain::AskToStopConversion()
{
    const TConversionRun::THold hold(*run_);
    if (dialogs_.AskYesNo(this, EndCaption(), QStringLiteral("Przerwać konwersję po bieżącym obrazie?")))
        run_->Stop();
}

void TfrmMain::EndProgram()
{
    close();
    // A hidden window's closing does not end the event loop by itself.
    QCoreApplication::exit(0);
}

void TfrmMain::Log(const std::string& line)
{
    // The text box breaks lines at a carriage return, so the separator line, a lone one, would
    // show as two empty lines instead of one.
    ui_->Memo2->appendPlainText(line == kPictureSeparatorLine ? QString() : QString::fromStdString(line));
}

}  // namespace licytex
