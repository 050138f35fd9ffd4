#pragma once

#include "shell/ShownPicture.h"

#include <QFrame>
#include <QImage>

namespace licytex {

// Shows one picture scaled to fit the view with its proportions kept, centred.
class TFittedImageView : public QFrame {
    Q_OBJECT

public:
    explicit TFittedImageView(QWidget* parent = nullptr);

    void SetImage(const QImage& image);
    const QImage& Image() const { return image_; }
    // Instead of a picture, a neutral panel saying that the picture cannot be read, and why.
    void SetPlaceholder(const QString& reason);
    const QString& Placeholder() const { return placeholder_; }
    // The picture, or the placeholder with the reason it cannot be shown.
    void Show(const TShownPicture& picture);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    QImage reduced_;  // image_ no larger than the screen, so that resizing the view stays quick
    QImage fitted_;   // reduced_ resampled for the last painted size
    QString placeholder_;

    void PaintPlaceholder(QPainter& painter);
};

// The view's size in device pixels: what a picture decoded for it needs to cover.
QSize ViewPixels(const QWidget& view);
// The size of the view's screen in device pixels: more than it ever shows of a picture.
QSize ScreenPixels(const QWidget& view);

// Where a picture of imageSize lands when fitted into area: as large as fits, centred.
QRect FittedRect(const QSize& imageSize, const QRect& area);

}  // namespace licytex
