#pragma once

#include "shell/Dialogs.h"

#include <QWidget>

#include <memory>

namespace Ui {
class TConfigurationPage;
}

namespace licytex {

// The wizard's configuration page: every option of a conversion run.
class TConfigurationPage : public QWidget {
    Q_OBJECT

public:
    TConfigurationPage(TDialogs& dialogs, QWidget* parent = nullptr);
    ~TConfigurationPage() override;

    // Fills the output type list from the format table and selects its first entry.
    void FillOutputTypes();

    Ui::TConfigurationPage& Controls() { return *ui_; }

private:
    TDialogs& dialogs_;
    std::unique_ptr<Ui::TConfigurationPage> ui_;
};

}  // namespace licytex
