/*
 * Paints one picture centred in a frame, or a panel with the reason it cannot be read. The picture
 * is held in three stages: as given, reduced to the screen, and resampled for the current size.
 * Setting a picture replaces the first two and empties the third, which paintEvent fills again
 * when needed. A non-empty placeholder takes precedence over the picture.
 */
#include "shell/FittedImageView.h"

#include <QIcon>
#include <QPainter>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace licytex {

TFittedImageView::TFittedImageView(QWidget* parent) : QFrame(parent)
{
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

void TFittedImageView::SetImage(const QImage& image)
{
    placeholder_.clear();
    image_ = image;
    reduced_ = ReducedToFit(image, ScreenPixels(*this));
    // paintEvent compares sizes only, so without this a new picture of the same fitted size would
    // be painted as the old one.
    fitted_ = QImage();
    update();
}

void TFittedImageView::SetPlaceholder(const QString& reason)
{
    // Must come first, since SetImage clears the placeholder text set below.
    SetImage({});
    // Engine messages put the path on a line of its own after "\r\n".
    placeholder_ = QString(reason).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    update();
}

void TFittedImageView::Show(const TShownPicture& picture)
{
    if (picture.Image.isNull()) {
        SetPlaceholder(picture.Error);
        return;
    }
    placeholder_.clear();
    image_ = picture.Image;
    // The reduced copy arrives ready with the picture, so nothing is scaled here, unlike in
    // SetImage.
    reduced_ = picture.Reduced;
    fitted_ = QImage();
    update();
}

void TFittedImageView::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    if (!placeholder_.isEmpty()) {
        PaintPlaceholder(painter);
        return;
    }
    // Proportions come from the full picture, not from the rounded size of the reduced one. With
    // no picture the rectangle is empty and only the frame is painted.
    const QRect target = FittedRect(image_.size(), contentsRect());
    if (target.isEmpty())
        return;
    // The target already has the right proportions. Keeping them again could round to a different
    // size, and the picture would then be resampled at every paint.
    if (fitted_.size() != target.size())
        fitted_ = reduced_.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    painter.drawImage(target.topLeft(), fitted_);
}

void TFittedImageView::PaintPlaceholder(QPainter& painter)
{
    constexpr int kMargin = 12;
    constexpr int kIconSize = 32;
    const QRect area = contentsRect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
    if (area.isEmpty())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Mid), 1, Qt::DashLine));
    painter.setBrush(palette().color(QPalette::AlternateBase));
    // The half-pixel inset centres the one-pixel outline on whole pixels, so antialiasing does not
    // smear it.
    painter.drawRoundedRect(QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);

    const QRect inner = area.adjusted(kMargin, kMargin, -kMargin, -kMargin);
    QFont title = font();
    title.setBold(true);
    const QString heading = QStringLiteral("Nie można odczytać obrazu");
    const int titleHeight = QFontMetrics(title).height();
    // Measured with the same wrapping as the drawing below; breaking anywhere lets a long path
    // without spaces fit.
    const QRect reasonBounds =
        QFontMetrics(font()).boundingRect(inner, Qt::AlignHCenter | Qt::TextWrapAnywhere, placeholder_);
    const int total = kIconSize + kMargin + titleHeight + kMargin / 2 + reasonBounds.height();
    // With a title 16 high and a reason 32 high the total is 32 + 12 + 16 + 6 + 32 = 98, so in a
    // height of 200 the block starts 51 down. A block that is too tall starts at the top edge.
    int top = inner.top() + std::max(0, (inner.height() - total) / 2);

    const QIcon icon = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    icon.paint(&painter, QRect(inner.center().x() - kIconSize / 2, top, kIconSize, kIconSize));
    top += kIconSize + kMargin;
    painter.setPen(palette().color(QPalette::Text));
    painter.setFont(title);
    painter.drawText(QRect(inner.left(), top, inner.width(), titleHeight), Qt::AlignHCenter, heading);
    top += titleHeight + kMargin / 2;
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(QRect(inner.left(), top, inner.width(), inner.bottom() - top),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere, placeholder_);
}

QSize ScreenPixels(const QWidget& view)
{
    const QScreen* screen = view.screen();
    return screen ? screen->size() * screen->devicePixelRatio() : QSize(1920, 1200);
}

QSize ViewPixels(const QWidget& view)
{
    // At least 1 by 1, even while the view has no area.
    return (view.contentsRect().size() * view.devicePixelRatioF()).expandedTo({1, 1});
}

QRect FittedRect(const QSize& imageSize, const QRect& area)
{
    if (imageSize.isEmpty())
        return {};
    // A 400x200 picture in a 100x100 area becomes 100x50, placed 25 down. A 40x20 one is enlarged
    // to the same size.
    const QSize fitted = imageSize.scaled(area.size(), Qt::KeepAspectRatio);
    const QPoint offset((area.width() - fitted.width()) / 2, (area.height() - fitted.height()) / 2);
    return QRect(area.topLeft() + offset, fitted);
}

}  // namespace licytex
