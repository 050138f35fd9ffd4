/*
 * Builds the parts of the image page that are made in code: the list's columns, a strip of
 * commands, a strip of totals and the context menu. BuildImagePageControls runs once, before the
 * handlers are connected, and returns the widgets that the window later reads or updates. Strips
 * and menu share the form's actions, so enabling or disabling an action shows in both places. Qt
 * parents own the widgets; the returned structure only points to them. AlignCells is called later,
 * for each new row, and uses the same column table as the headers.
 */
#include "shell/ImagePage.h"

#include "shell/widgets/ToolStrip.h"
#include "ui_FormMain.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QToolButton>

namespace licytex {

namespace {

// QColor ignores the alpha byte of such a value, so the colour is opaque although that byte is
// zero.
constexpr QRgb kSummaryValueColor = 0x008000;
constexpr int kFileSizeBoxWidth = 80;

struct TColumn {
    int Width;
    Qt::Alignment Alignment;
};

// Narrower than the headers' first design, so that the result column fits the window's list beside a
// vertical scroll bar.
constexpr TColumn kColumns[] = {
    {30, Qt::AlignLeft}, {185, Qt::AlignLeft},   {120, Qt::AlignHCenter}, {70, Qt::AlignHCenter},
    {65, Qt::AlignLeft}, {75, Qt::AlignHCenter}, {115, Qt::AlignLeft},
};

// The result column's reasons read from their start; names keep the middle elision the list has.
class TElidedAtTheEnd final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base class fills the option for the cell first; the elision is set after it, for this
    // column only.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->textElideMode = Qt::ElideRight;
    }
};

void SetUpColumns(QTreeWidget& list)
{
    const int resultColumn = int(std::size(kColumns)) - 1;
    // A view does not take ownership of its delegate, so the list is made its parent and deletes
    // it.
    list.setItemDelegateForColumn(resultColumn, new TElidedAtTheEnd(&list));
    for (int column = 0; column < int(std::size(kColumns)); ++column) {
        list.setColumnWidth(column, kColumns[column].Width);
        list.headerItem()->setTextAlignment(column, kColumns[column].Alignment | Qt::AlignVCenter);
    }
    // The rows' order is the order of conversion, and a header click is not to act on it.
    list.header()->setSectionsClickable(false);
    // The result column takes what the window gives beyond its first size.
    list.header()->setStretchLastSection(true);
    // The selection stays as visible while another control has the focus.
    QPalette palette = list.palette();
    // Copies the active colours to the inactive group, which Qt uses when the window or the list
    // is not in use.
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    list.setPalette(palette);
}

QLabel* AddLabel(TToolStrip& strip, const QString& text)
{
    auto* label = new QLabel(text, &strip);
    strip.AddWidget(label);
    return label;
}

QComboBox* AddFileSizeBox(TToolStrip& strip)
{
    auto* box = new QComboBox(&strip);
    box->setObjectName(QStringLiteral("cbFileSize"));
    // Plain numbers without a unit, because cbFileSizeItemClick converts the text with toInt; the
    // unit stands in a label beside the box.
    box->addItems({QStringLiteral("50"), QStringLiteral("100"), QStringLiteral("200")});
    box->setFixedWidth(kFileSizeBoxWidth);
    // No row is selected at the start. UpdateSelection turns the box on with the first selection.
    box->setEnabled(false);
    strip.AddWidget(box);
    return box;
}

QMenu* AddRotateMenu(TToolStrip& strip, Ui::TfrmMain& ui)
{
    auto* menu = new QMenu(QStringLiteral("Obróć obraz"), &strip);
    menu->setObjectName(QStringLiteral("miRotate"));
    menu->setIcon(QIcon(QStringLiteral(":/pictures/toolbar/rotate.png")));
    menu->addAction(ui.actLeft);
    menu->addAction(ui.actRight);
    menu->menuAction()->setToolTip(menu->title());
    // The menu's own action stands for the whole button, so UpdateSelection switches this action
    // and not the two turns inside.
    menu->menuAction()->setEnabled(false);
    // The button has no command of its own, so a click opens the menu at once.
    strip.AddAction(menu->menuAction())->setPopupMode(QToolButton::InstantPopup);
    return menu;
}

// A bold green value beside its label, showing its value at start.
QLabel* AddSummaryPair(TToolStrip& strip, const QString& label, const char* valueName, const QString& value)
{
    AddLabel(strip, label);
    QLabel* valueLabel = AddLabel(strip, value);
    valueLabel->setObjectName(QString::fromLatin1(valueName));
    QFont bold = valueLabel->font();
    bold.setBold(true);
    valueLabel->setFont(bold);
    // A changed copy is set back on the label, so the caption beside it keeps its normal colour.
    QPalette palette = valueLabel->palette();
    palette.setColor(QPalette::WindowText, QColor(kSummaryValueColor));
    valueLabel->setPalette(palette);
    return valueLabel;
}

QMenu* BuildContextMenu(Ui::TfrmMain& ui)
{
    auto* menu = new QMenu(ui.lvFiles);
    menu->setObjectName(QStringLiteral("pmFileList"));
    menu->addActions({ui.acAdd, ui.acRemove});
    menu->addSeparator();
    menu->addActions({ui.acDown, ui.acUp});
    menu->addSeparator();
    menu->addAction(ui.acMiniaturka);
    // Without this policy the list would not emit the signal that opens the menu.
    ui.lvFiles->setContextMenuPolicy(Qt::CustomContextMenu);
    return menu;
}

}  // namespace

// Header alignment does not reach the cells, so each row needs its own. AppendRow calls this
// before the row enters the list.
void AlignCells(QTreeWidgetItem& row)
{
    for (int column = 0; column < int(std::size(kColumns)); ++column)
        row.setTextAlignment(column, kColumns[column].Alignment | Qt::AlignVCenter);
}

TImagePageControls BuildImagePageControls(Ui::TfrmMain& ui)
{
    SetUpColumns(*ui.lvFiles);

    auto* commands = new TToolStrip(ui.SpTBXTabSheet2);
    commands->setObjectName(QStringLiteral("tbCommands"));
    commands->AddAction(ui.acAdd);
    commands->AddAction(ui.acRemove);
    commands->AddSeparator();
    commands->AddAction(ui.acUp);
    commands->AddAction(ui.acDown);
    commands->AddSeparator();
    AddLabel(*commands, QStringLiteral("Rozmiar pliku:"));
    QComboBox* fileSize = AddFileSizeBox(*commands);
    AddLabel(*commands, QStringLiteral("kB"));
    commands->AddSeparator();
    commands->AddAction(ui.acMiniaturka);
    commands->AddSeparator();
    QMenu* rotate = AddRotateMenu(*commands, ui);
    commands->AddAction(ui.actWatermark);

    auto* summary = new TToolStrip(ui.SpTBXTabSheet2);
    summary->setObjectName(QStringLiteral("SpTBXToolbar5"));
    TImagePageControls controls;
    controls.cbFileSize = fileSize;
    controls.miRotate = rotate;
    controls.pmFileList = BuildContextMenu(ui);
    // The starting values describe an empty list; UpdateSummary replaces them when rows come or
    // change.
    controls.lblIlosc = AddSummaryPair(*summary, QStringLiteral("Ilość zdjęć:"), "lblIlosc", QStringLiteral("0"));
    summary->AddSeparator();
    controls.lbl50 = AddSummaryPair(*summary, QStringLiteral("Do 50 kB:"), "lbl50", QStringLiteral("0"));
    summary->AddSeparator();
    controls.lbl200 = AddSummaryPair(*summary, QStringLiteral("Do 200 kB:"), "lbl200", QStringLiteral("0"));
    summary->AddSeparator();
    controls.lblMiniaturka =
        AddSummaryPair(*summary, QStringLiteral("Miniaturka:"), "lblMiniaturka", QStringLiteral("NIE"));
    summary->AddSeparator();
    controls.lblOplaty = AddSummaryPair(*summary, QStringLiteral("Opłaty:"), "lblOplaty", QStringLiteral("0,00 PLN"));

    // The strips go directly under the header picture: with the header at index 0, the commands
    // land at 1 and the totals at 2, and whatever followed the header moves down.
    const int belowHeader = ui.laySpTBXTabSheet2->indexOf(ui.hdrImages) + 1;
    ui.laySpTBXTabSheet2->insertWidget(belowHeader, commands);
    ui.laySpTBXTabSheet2->insertWidget(belowHeader + 1, summary);
    return controls;
}

}  // namespace licytex
