#pragma once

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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    QImage reduced_;  // image_ no larger than the screen, so that resizing the view stays quick
    QImage fitted_;   // reduced_ resampled for the last painted size
};

// Where a picture of imageSize lands when fitted into area: as large as fits, centred.
QRect FittedRect(const QSize& imageSize, const QRect& area);

}  // namespace licytex
