#include "shell/ConfigurationPage.h"

#include "ui_ConfigurationPage.h"

namespace licytex {

TConfigurationPage::TConfigurationPage(TDialogs& dialogs, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs), ui_(std::make_unique<Ui::TConfigurationPage>())
{
    ui_->setupUi(this);
}

TConfigurationPage::~TConfigurationPage() = default;

void TConfigurationPage::FillOutputTypes() {}

}  // namespace licytex
