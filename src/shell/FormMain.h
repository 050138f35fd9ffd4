#pragma once

#include "batch/BatchJob.h"
#include "imagelist/ImageRow.h"
#include "imagelist/RotatePicture.h"
#include "shell/Dialogs.h"
#include "shell/DpiScaling.h"
#include "shell/FormAbout.h"
#include "shell/ImagePage.h"
#include "shell/ShownPicture.h"
#include "shell/WizardSettings.h"

#include <QDateTime>
#include <QWidget>

#include <memory>
#include <vector>

class QTreeWidgetItem;

namespace Ui {
class TfrmMain;
}

namespace licytex {

class TConfigurationPage;
class TConversionRun;
class TImageListItem;
class TPreviewLoader;
class TResultStore;

// The program's window: a four-page wizard (welcome, images, configuration, conversion) under a
// fixed header, its pages changed only with the footer's Back and Next.
class TfrmMain : public QWidget {
    Q_OBJECT

public:
    // logicalDpi: the screen's logical resolution (a 120-dpi screen gets the contents 5 % larger);
    // openUrl: how the About box's links reach the desktop.
    TfrmMain(TDialogs& dialogs, int logicalDpi, TUrlOpener openUrl, QWidget* parent = nullptr);
    ~TfrmMain() override;

    TConfigurationPage& ConfigurationPage() { return *configurationPage_; }

    // Sets Back, Next and Next's caption for the page at index. The image list calls it with the
    // current index whenever rows come or go, as Next on the image page needs at least one row.
    void PageControl1ActiveTabChange(int index);

    // The image list's rows in list order: the order of conversion.
    std::vector<const TImageRow*> ImageRows() const;
    // Adds the dropped files whose extension names a registered format.
    void JvDragDrop1Drop(const QStringList& files);

    // A conversion run is going on.
    bool IsConverting() const { return run_ != nullptr; }
    // The preview is decoding the selected row's picture.
    bool IsPreviewLoading() const;
    // What works the "Wynik" column out and keeps the files for the run.
    const TResultStore& Results() const { return *results_; }

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    void EmbedConfigurationPage();
    void DecorateHeaderAndWelcomePage();
    void SetDesignedSplitterSizes();
    void ConnectHandlers();

    // The caption of the questions around the run and on Cancel.
    static QString EndCaption() { return QStringLiteral("Koniec"); }
    void btnNextClick();
    void btnBackClick();
    void btnCancelClick();
    void btnAboutClick();
    // False when the window is to stay open after all (the settings could not be written).
    bool TntFormClose();
    TWizardState WizardState();

    // The run (FormMainConversion.cpp).
    void StartConversion();
    bool ReportFileClashes();
    bool ConfirmReplacingSources();
    void RunConversion();
    void ShowRunPicture(int number, const TShownPicture& source);
    void ConversionFinished();
    void AskToStopConversion();
    void EndProgram();
    void Log(const std::string& line);
    std::vector<TBatchRow> BatchRows() const;

    // The image page (FormMainImages.cpp).
    void ConnectImageListHandlers();
    void acAddExecute();
    void acRemoveExecute();
    void acUpExecute();
    void acDownExecute();
    void MoveSelectedRow(int offset);
    void cbFileSizeItemClick(int index);
    void acMiniaturkaExecute();
    void actWatermarkExecute();
    void actLeftExecute();
    void actRightExecute();
    void RotateSelectedPicture(TQuarterTurn turn);
    void lvFilesSelectItem();
    void UpdateSelection();
    void RefreshPreview();
    void PreviewLoaded(const QString& path, const TShownPicture& picture);
    void UpdateSummary();
    void UpdateRowFee(QTreeWidgetItem* row);
    void RefreshResults();
    TImageListItem* AppendRow(const QString& path, bool showFullPath);
    TImageListItem* SelectedRow() const;
    TImageListItem* Row(int index) const;

    TDialogs& dialogs_;
    const TDpiScale scale_;
    TUrlOpener openUrl_;
    std::string resultFolder_;  // of the last run that wrote files
    std::unique_ptr<Ui::TfrmMain> ui_;
    TConfigurationPage* configurationPage_ = nullptr;  // owned by its page
    QString addImagesFolder_;                          // where the add-images dialog opens first
    int listHeight_ = 0;                               // the image list's height, as the splitter leaves it
    TImagePageControls imagePage_{};
    TConversionRun* run_ = nullptr;  // while a run is going on
    TPreviewLoader* previewLoader_ = nullptr;
    TResultStore* results_ = nullptr;
    bool closeRequested_ = false;  // the window was closed during the run, which ends the program after it
    bool rowsChanging_ = false;    // a command is reshaping the list; it refreshes the selection once at its end
    struct TPreviewedFile {
        QString Path;
        qint64 Size = -1;
        QDateTime Modified;
        bool operator==(const TPreviewedFile&) const = default;
    } previewed_;  // what the preview shows or is decoding, so that an unchanged file is not decoded again
};

}  // namespace licytex
