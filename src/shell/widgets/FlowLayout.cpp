/*
 * Wraps items into lines as wide as the layout. Arrange does both the measuring and the placing,
 * so the height reported for a width is the height that setGeometry then uses at that width. The
 * layout owns the items in its list until takeAt hands one out.
 */
#include "shell/widgets/FlowLayout.h"

#include <QWidget>

#include <algorithm>

namespace licytex {

TFlowLayout::TFlowLayout(QWidget* parent) : QLayout(parent) {}

TFlowLayout::~TFlowLayout()
{
    // takeAt returns null once the list is empty, which ends the loop. Deleting a widget's item
    // leaves the widget itself alone.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void TFlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* TFlowLayout::takeAt(int index)
{
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int TFlowLayout::heightForWidth(int width) const { return Arrange(QRect(0, 0, width, 0), false); }

QSize TFlowLayout::minimumSize() const
{
    // One item per line at the narrowest.
    QSize size;
    for (const QLayoutItem* item : items_)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize TFlowLayout::sizeHint() const
{
    // Everything on one line.
    int width = 0;
    for (const QLayoutItem* item : items_)
        width += item->sizeHint().width() + spacing();
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), heightForWidth(width + margins.left() + margins.right())};
}

void TFlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    Arrange(rect, true);
}

int TFlowLayout::Arrange(const QRect& rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int gap = std::max(spacing(), 0);
    int top = area.top();
    int first = 0;
    while (first < items_.size()) {
        // Take as many items as fit on this line, at least one.
        int last = first;
        int lineWidth = items_[first]->sizeHint().width();
        int lineHeight = items_[first]->sizeHint().height();
        // With an area 100 wide, a gap of 2 and hints of 40, 40 and 30, the second item fits (82)
        // and the third does not (114), so it starts the next line.
        while (last + 1 < items_.size() && lineWidth + gap + items_[last + 1]->sizeHint().width() <= area.width()) {
            ++last;
            lineWidth += gap + items_[last]->sizeHint().width();
            lineHeight = std::max(lineHeight, items_[last]->sizeHint().height());
        }
        if (place) {
            int left = area.left();
            for (int i = first; i <= last; ++i) {
                const QSize hint = items_[i]->sizeHint();
                items_[i]->setGeometry(QRect(QPoint(left, top + (lineHeight - hint.height()) / 2), hint));
                left += hint.width() + gap;
            }
        }
        top += lineHeight + gap;
        first = last + 1;
    }
    // The last line also added a gap, which is taken off again: two lines of 20 with a gap of 2
    // move top by 44 and use 42.
    const int used = items_.isEmpty() ? 0 : top - gap - area.top();
    return used + contentsMargins().top() + contentsMargins().bottom();
}

}  // namespace licytex
