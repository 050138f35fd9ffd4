#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class QUrl;

namespace Ui {
class TfrmAbout;
}

namespace licytex {

// Hands a link to the desktop ("open" in the shell); reports nothing when it cannot.
using TUrlOpener = std::function<void(const QUrl&)>;

// The About box: product, version, maker and how to reach the maker.
class TfrmAbout : public QDialog {
    Q_OBJECT

public:
    explicit TfrmAbout(TUrlOpener openUrl, QWidget* parent = nullptr);
    ~TfrmAbout() override;

private:
    void TntFormCreate();
    void TBXLink1Click();
    void TBXLink4Click();
    void CentreOnScreen();

    TUrlOpener openUrl_;
    std::unique_ptr<Ui::TfrmAbout> ui_;
};

}  // namespace licytex
