/*
 * Runs one decoding at a time through a single watcher: Request starts it or parks the newest
 * request in waiting_, and Decoded starts the parked one or emits the result.
 */
#include "shell/PreviewLoader.h"

#include <QtConcurrent/QtConcurrentRun>

namespace licytex {

TPreviewLoader::TPreviewLoader(QObject* parent) : QObject(parent)
{
    connect(&watcher_, &QFutureWatcher<TShownPicture>::finished, this, &TPreviewLoader::Decoded);
}

TPreviewLoader::~TPreviewLoader() { watcher_.waitForFinished(); }

void TPreviewLoader::Request(const QString& path, QSize cover, QSize screen)
{
    if (decoding_)
        waiting_ = TRequest{path, cover, screen};
    else
        Begin({path, cover, screen});
}

void TPreviewLoader::Begin(const TRequest& request)
{
    decoding_ = true;
    decodingPath_ = request.Path;
    watcher_.setFuture(
        QtConcurrent::run(LoadShownPicture, request.Path.toStdString(), request.Cover, request.Screen, true));
}

void TPreviewLoader::Decoded()
{
    if (waiting_) {
        // The list has moved on; what was decoded is no longer wanted.
        const TRequest next = *waiting_;
        waiting_.reset();
        Begin(next);
        return;
    }
    // Cleared before the signal, so that a slot calling Request starts a decoding; parked, the
    // request would have nothing to wake it.
    decoding_ = false;
    emit Loaded(decodingPath_, watcher_.result());
}

}  // namespace licytex
