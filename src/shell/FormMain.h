#pragma once

#include "shell/Dialogs.h"
#include "shell/DpiScaling.h"
#include "shell/FormAbout.h"
#include "shell/WizardSettings.h"

#include <QWidget>

#include <memory>

namespace Ui {
class TfrmMain;
}

namespace licytex {

class TConfigurationPage;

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

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    void EmbedConfigurationPage();
    void DecorateHeaderAndWelcomePage();
    void SetDesignedSplitterSizes();
    void ConnectHandlers();

    void btnNextClick();
    void btnBackClick();
    void btnCancelClick();
    void btnAboutClick();
    // False when the window is to stay open after all (the settings could not be written).
    bool TntFormClose();
    TWizardState WizardState();

    void StartConversion();
    void RunConversion();

    TDialogs& dialogs_;
    const TDpiScale scale_;
    TUrlOpener openUrl_;
    std::unique_ptr<Ui::TfrmMain> ui_;
    TConfigurationPage* configurationPage_ = nullptr;  // owned by its page
    QString addImagesFolder_;                          // where the add-images dialog opens first
    int listHeight_ = 0;                               // the image list's height, as the splitter leaves it
};

}  // namespace licytex
