/*
 * Puts buttons, other widgets and separators into one flow layout, in the order they are added.
 * The height the strip needs depends on its width, and the size policy tells the parent layout so,
 * which lets it give the strip more height when the items wrap.
 */
#include "shell/widgets/ToolStrip.h"

#include "shell/widgets/FlowLayout.h"

#include <QAction>
#include <QFrame>
#include <QToolButton>

namespace licytex {

namespace {

constexpr int kItemGap = 2;
constexpr int kSeparatorHeight = 20;

}  // namespace

TToolStrip::TToolStrip(QWidget* parent) : QWidget(parent), layout_(new TFlowLayout(this))
{
    layout_->setContentsMargins(kItemGap, kItemGap, kItemGap, kItemGap);
    layout_->setSpacing(kItemGap);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QToolButton* TToolStrip::AddAction(QAction* action)
{
    auto* button = new QToolButton(this);
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    // A click leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    layout_->addWidget(button);
    return button;
}

void TToolStrip::AddWidget(QWidget* widget) { layout_->addWidget(widget); }

void TToolStrip::AddSeparator()
{
    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);
    separator->setFixedHeight(kSeparatorHeight);
    layout_->addWidget(separator);
}

}  // namespace licytex
