#pragma once

#include "batch/PrivateProfile.h"

#include <QString>

#include <functional>

class QWidget;

namespace licytex {

class TConfigurationPage;

// What of the wizard outlives a run: the configuration page, the window's bounds, the image
// list's height and the add-images dialog's first folder.
struct TWizardState {
    TConfigurationPage& Page;
    QWidget& Window;
    std::function<int()> ListHeight;
    std::function<void(int)> SetListHeight;
    QString& AddImagesFolder;
};

// Applies every stored key, key by key in the stored order, as the controls' own clicks would;
// missing keys give the first-start defaults and values a control cannot take are ignored.
void LoadSettings(const TPrivateProfile& file, const TWizardState& wizard);

// Writes every key in its order; LastFolder is the process's current folder.
void SaveSettings(TPrivateProfile& file, const TWizardState& wizard);

}  // namespace licytex
