#include "shell/FittedImageView.h"

#include <QPainter>
#include <QScreen>

namespace licytex {

TFittedImageView::TFittedImageView(QWidget* parent) : QFrame(parent)
{
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

namespace {

QSize ScreenPixels(const QWidget& widget)
{
    const QScreen* screen = widget.screen();
    return screen ? screen->size() * screen->devicePixelRatio() : QSize(1920, 1200);
}

}  // namespace

void TFittedImageView::SetImage(const QImage& image)
{
    image_ = image;
    const QSize screen = ScreenPixels(*this);
    reduced_ = image.width() > screen.width() || image.height() > screen.height()
                   ? image.scaled(screen, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                   : image;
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
        fitted_ = reduced_.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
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
