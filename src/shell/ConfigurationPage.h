#pragma once

#include "batch/BatchJob.h"
#include "shell/Dialogs.h"

#include <QStyle>
#include <QWidget>

#include <initializer_list>
#include <memory>

class QAbstractButton;
class QLineEdit;

namespace Ui {
class TConfigurationPage;
}

namespace licytex {

class TPrivateProfile;

// The wizard's configuration page: every option of a conversion run, which it loads from and saves
// to the settings file.
class TConfigurationPage : public QWidget {
    Q_OBJECT

public:
    TConfigurationPage(TDialogs& dialogs, QWidget* parent = nullptr);
    ~TConfigurationPage() override;

    // Fills the output type list from the format table and selects its first entry. Each entry keeps its
    // extension as its data; the types that cannot be written are disabled and marked "(tylko odczyt)".
    void FillOutputTypes();
    // Brings every control's enabled state in line with the checked options.
    void ApplyEnablingRules();

    // Sets the controls key by key, in the file's order, as their own clicks would; missing keys give the
    // first-start defaults and values a control cannot take are ignored.
    void Load(const TPrivateProfile& file);
    // Writes every control's key in its order, but for the fitting's.
    void Save(TPrivateProfile& file) const;
    // Writes the fitting's keys, a section of this program's own.
    void SaveFitting(TPrivateProfile& file) const;
    // Whether the user wants the settings saved when the wizard closes.
    bool KeepsSettings() const;

    // For tests, which drive the controls as the user would.
    Ui::TConfigurationPage& Controls() { return *ui_; }

    // The options of a run as the controls show them now.
    TBatchSettings BatchSettings() const;

signals:
    // A control changed; BatchSettings may tell other options now.
    void OptionsChanged();

private:
    using THandler = void (TConfigurationPage::*)();

    void SetRanges();
    void SetInitialValues();
    void SetIntroPictures();
    void AddBrowseButton(QLineEdit& edit, QStyle::StandardPixmap icon, THandler handler);
    void ConnectEnablingHandlers();
    void ConnectOptionsChanged();
    void RunOnToggle(std::initializer_list<QAbstractButton*> buttons, THandler handler);

    void cbxSaveToOrigLocationClick();
    void rgCustomClick();
    void cbxChangeExtClick();
    void rgRescaleClick();
    void FittingChanged();
    void rbWaterNapisClick();
    void cbxTransparentClick();
    void deFolderSubEditButton0Click();
    void ceLogoSubEditButton0Click();

    TDialogs& dialogs_;
    std::unique_ptr<Ui::TConfigurationPage> ui_;
};

// Sets a radio button as a settings load does: checking it unchecks the others of its group, and
// unchecking it works even when it is the group's checked button, so a group can end with none checked.
void SetRadioChecked(QAbstractButton& button, bool checked);

}  // namespace licytex
