#pragma once

#include <QFileDialog>

class QLabel;

namespace licytex {

// Qt's own file-open dialog for several pictures, with a pane on the right that previews the
// picture under the cursor: shrunk to fit, with its pixel and file size below.
class TPicturePreviewDialog : public QFileDialog {
    Q_OBJECT

public:
    // nameFilters: Qt's ";;"-separated filter, its first entry selected; a startFolder that is
    // empty or missing opens the home folder.
    TPicturePreviewDialog(QWidget* parent, const QString& nameFilters, const QString& startFolder);

private:
    void AddPreviewPane();
    void ShowPreview(const QString& path);

    QLabel* picture_ = nullptr;
    QLabel* details_ = nullptr;
};

}  // namespace licytex
