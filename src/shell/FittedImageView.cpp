#include "shell/FittedImageView.h"

#include <QPainter>

namespace licytex {

TFittedImageView::TFittedImageView(QWidget* parent) : QFrame(parent)
{
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

void TFittedImageView::SetImage(const QImage& image)
{
    image_ = image;
    fitted_ = QImage();
    update();
}

void TFittedImageView::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    const QRect target = FittedRect(image_.size(), contentsRect());
    if (target.isEmpty())
        return;
    if (fitted_.size() != target.size())
        fitted_ = image_.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter(this).drawImage(target.topLeft(), fitted_);
}

QRect FittedRect(const QSize& imageSize, const QRect& area)
{
    if (imageSize.isEmpty())
        return {};
    const QSize fitted = imageSize.scaled(area.size(), Qt::KeepAspectRatio);
    const QPoint offset((area.width() - fitted.width()) / 2, (area.height() - fitted.height()) / 2);
    return QRect(area.topLeft() + offset, fitted);
}

}  // namespace licytex
