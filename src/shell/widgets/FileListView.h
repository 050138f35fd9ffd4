#pragma once

#include <QStringList>
#include <QTreeWidget>

namespace licytex {

// The image list's view: a report of rows that also takes files dropped from the file manager.
class TFileListView : public QTreeWidget {
    Q_OBJECT

public:
    explicit TFileListView(QWidget* parent = nullptr);

signals:
    // Local paths in the order the file manager delivered them.
    void FilesDropped(const QStringList& paths);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

}  // namespace licytex
