/*
 * Keeps each colour as item data behind a painted swatch and holds the selected one in color_.
 * SetColor finds or inserts the colour and selects it, which makes SelectionChanged store it.
 * Picking the last entry by hand runs EntryChosen, which asks the dialog and hands its answer to
 * SetColor. The chooser entry must stay last, as ChooserIndex counts on it.
 */
#include "shell/ColorList.h"

#include "engine/core/SystemColors.h"
#include "shell/Dialogs.h"

#include <QPainter>
#include <QPixmap>

namespace licytex {

namespace {

const QString kCustomColorName = QStringLiteral("Własny");
const QString kChooserName = QStringLiteral("Własny...");

QPixmap Blank(QSize size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QIcon Swatch(const QColor& color, QSize size)
{
    QPixmap pixmap = Blank(size);
    QPainter painter(&pixmap);
    painter.setPen(Qt::darkGray);
    painter.setBrush(color);
    // The outline adds a pixel to each side length: for 24 by 14 the 23 by 11 rectangle covers 24
    // columns and rows 1 to 12, leaving one clear row above and below.
    painter.drawRect(QRect(QPoint(0, 0), size).adjusted(0, 1, -1, -2));
    return QIcon(pixmap);
}

}  // namespace

QColor ToQColor(TColor color) { return QColor::fromRgb(ToColor32(color)); }

TColor ToTColor(const QColor& color)
{
    // Red goes in the lowest byte and alpha is dropped: red 255, green 128, blue 0 give 0x0080FF.
    return TColor(color.red()) | TColor(color.green()) << 8 | TColor(color.blue()) << 16;
}

TColorList::TColorList(QWidget* parent) : QComboBox(parent)
{
    setIconSize(QSize(24, 14));
    addItem(QIcon(Blank(iconSize())), kChooserName);  // the blank keeps its name in line with the swatches' names
    connect(this, &QComboBox::currentIndexChanged, this, &TColorList::SelectionChanged);
    connect(this, &QComboBox::activated, this, &TColorList::EntryChosen);
}

void TColorList::SetColor(TColor color)
{
    int index = IndexOf(color);
    if (index < 0) {
        index = ChooserIndex();
        insertItem(index, Swatch(ToQColor(color), iconSize()), kCustomColorName, QVariant::fromValue(color));
    }
    setCurrentIndex(index);
}

int TColorList::IndexOf(TColor color) const { return findData(QVariant::fromValue(color)); }

QList<QColor> TColorList::Colors() const
{
    QList<QColor> colors;
    for (int i = 0; i < ChooserIndex(); ++i)
        colors.append(ToQColor(itemData(i).value<TColor>()));
    return colors;
}

void TColorList::SelectionChanged(int index)
{
    // While "Własny..." is selected the colour stays the one chosen before it.
    if (index >= 0 && index != ChooserIndex())
        color_ = itemData(index).value<TColor>();
}

void TColorList::EntryChosen(int index)
{
    if (index == ChooserIndex())
        ChooseCustomColor();
}

void TColorList::ChooseCustomColor()
{
    const std::optional<QColor> chosen = dialogs_->ChooseColor(this, ToQColor(color_), Colors());
    // Cancelling selects the swatch just before the chooser, the last one added, and so its
    // colour; with no swatch the index is -1 and color_ stays.
    if (chosen)
        SetColor(ToTColor(*chosen));
    else
        setCurrentIndex(ChooserIndex() - 1);
}

}  // namespace licytex
