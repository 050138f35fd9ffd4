#include "shell/widgets/LinkLabel.h"

#include <QMouseEvent>

namespace licytex {

TLinkLabel::TLinkLabel(QWidget* parent) : QLabel(parent)
{
    QFont underlined;  // only the underline is set, family and size follow the window
    underlined.setUnderline(true);
    setFont(underlined);
    setForegroundRole(QPalette::Link);
    setCursor(Qt::PointingHandCursor);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

}  // namespace licytex
