#pragma once

#include "shell/ShownPicture.h"

#include <QFutureWatcher>
#include <QObject>

#include <optional>

namespace licytex {

// Decodes the preview's pictures off the user-interface thread, one at a time: a request made while
// another picture decodes replaces any request still waiting, so that moving through the list only
// ever decodes the picture it stops at.
class TPreviewLoader : public QObject {
    Q_OBJECT

public:
    explicit TPreviewLoader(QObject* parent = nullptr);
    ~TPreviewLoader() override;  // waits for the picture under way, which reports to this object

    // cover: the view's pixels; screen: its screen's.
    void Request(const QString& path, QSize cover, QSize screen);
    // A request is decoding or waiting.
    bool Busy() const { return decoding_; }

signals:
    void Loaded(const QString& path, const licytex::TShownPicture& picture);

private:
    struct TRequest {
        QString Path;
        QSize Cover;
        QSize Screen;
    };

    void Begin(const TRequest& request);
    void Decoded();

    QFutureWatcher<TShownPicture> watcher_;
    bool decoding_ = false;  // until its result is handed on, not only until the decoding ends
    QString decodingPath_;
    std::optional<TRequest> waiting_;
};

}  // namespace licytex
