/*
 * Accepts drags from outside as long as at least one URL is a local file, and hands the local
 * paths on through FilesDropped. The drop adds no rows here; that is left to whoever receives the
 * signal.
 */
#include "shell/widgets/FileListView.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace licytex {

namespace {

QStringList LocalFiles(const QMimeData* data)
{
    QStringList paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    return paths;
}

}  // namespace

TFileListView::TFileListView(QWidget* parent) : QTreeWidget(parent)
{
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
}

void TFileListView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!LocalFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TFileListView::dragMoveEvent(QDragMoveEvent* event)
{
    // Accepting on entry is not enough, since the base class would check each move against the
    // model's own formats.
    if (!LocalFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TFileListView::dropEvent(QDropEvent* event)
{
    const QStringList paths = LocalFiles(event->mimeData());
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    emit FilesDropped(paths);
}

}  // namespace licytex
