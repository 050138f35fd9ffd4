/*
 * Fills the whole label with a left-to-right gradient and lets QLabel draw the caption on top,
 * using the font, colour, indent and alignment set in the constructor.
 */
#include "shell/widgets/GradientHeader.h"

#include <QLinearGradient>
#include <QPainter>

namespace licytex {

namespace {

constexpr QRgb kGradientStart = 0x32608f;
constexpr QRgb kGradientEnd = 0xa9c2dd;
constexpr int kTextIndent = 8;

}  // namespace

TGradientHeader::TGradientHeader(QWidget* parent) : QLabel(parent)
{
    QFont bold;  // only the weight is set, family and size follow the window
    bold.setBold(true);
    setFont(bold);
    QPalette whiteText = palette();
    whiteText.setColor(QPalette::WindowText, Qt::white);
    setPalette(whiteText);
    setIndent(kTextIndent);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void TGradientHeader::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    QLinearGradient gradient(rect().topLeft(), rect().topRight());
    gradient.setColorAt(0, QColor(kGradientStart));
    gradient.setColorAt(1, QColor(kGradientEnd));
    painter.fillRect(rect(), gradient);
    // QLabel opens its own painter on this widget, and only one may be active at a time.
    painter.end();
    QLabel::paintEvent(event);
}

}  // namespace licytex
