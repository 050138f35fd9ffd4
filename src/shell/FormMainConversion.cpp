// The conversion run of the finish page: every row of the image list through one image job.
#include "shell/FormMain.h"

#include "batch/BatchJob.h"
#include "engine/ImageError.h"
#include "engine/formats/FileFormatList.h"
#include "shell/ConfigurationPage.h"
#include "shell/RasterImage.h"
#include "ui_FormMain.h"

#include <QApplication>

namespace licytex {

void TfrmMain::RunConversion()
{
    // The list cannot change during the run; a copy keeps the loop independent of the widgets.
    std::vector<TBatchRow> rows;
    for (const TImageRow* row : ImageRows())
        rows.push_back({row->FilePath, row->TargetSize, row->Watermark});
    const int count = int(rows.size());
    ui_->ProgressBar1->setMaximum(count);
    ui_->ProgressBar1->setValue(0);
    ui_->Memo2->clear();
    for (int i = 0; i < count; ++i) {
        const int number = i + 1;
        // A picture that cannot be shown ends the run; the caller reports it.
        ShowSourcePicture(rows[i].FilePath);
        ui_->ProgressBar1->setValue(number);
        ui_->Label19->setText(QStringLiteral("Plik %1 z %2").arg(number).arg(count));
        QApplication::processEvents();

        const TBatchSettings settings = configurationPage_->BatchSettings();
        TImageProcessor job;
        ConfigureProcessor(job, settings, rows[i], number, TodayAsIsoDate());
        try {
            Log(StartedLine(rows[i].FilePath));
            QApplication::processEvents();
            ExecuteJob(job, settings);
            Log(FinishedLine(job));
            Log(kPictureSeparatorLine);
        } catch (const EImageError& error) {
            Log(FailedLine(error.what()));
        }
    }
}

void TfrmMain::ShowSourcePicture(const std::string& path)
{
    TBitmap32 picture;
    FileFormatList().LoadRaster(path, picture);
    ui_->resultImage->SetImage(OpaqueImage(std::move(picture)));
}

void TfrmMain::Log(const std::string& line)
{
    // The text box breaks lines at a carriage return, so the separator line, a lone one, would
    // show as two empty lines instead of one.
    ui_->Memo2->appendPlainText(line == kPictureSeparatorLine ? QString() : QString::fromStdString(line));
}

}  // namespace licytex
