/*
 * Enlarges the contents of a window by a ratio chosen from the screen's logical dpi.
 * ApplyToContents gathers the named controls, then scales fonts, size limits and positions, and
 * finally the layouts, with each length rounded by Apply. Nothing records that a window has been
 * scaled, so a second call on the same window would enlarge it again.
 */
#include "shell/DpiScaling.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLayout>
#include <QWidget>

#include <cmath>
#include <utility>
#include <vector>

namespace licytex {

namespace {

constexpr int kScaledDpi = 120;
constexpr int kScaledPercent = 105;

// Controls are what the layouts and the window's code name; Qt's own inner parts (viewports,
// scroll bars, header views) follow their owner.
bool IsNamedControl(const QWidget& widget)
{
    const QString name = widget.objectName();
    return !name.isEmpty() && !name.startsWith(QStringLiteral("qt_"));
}

std::vector<QWidget*> NamedControls(QWidget& window)
{
    std::vector<QWidget*> controls;
    for (QWidget* widget : window.findChildren<QWidget*>())
        if (IsNamedControl(*widget))
            controls.push_back(widget);
    return controls;
}

}  // namespace

TDpiScale TDpiScale::ForLogicalDpi(int logicalDpi)
{
    // Only exactly 120 dpi scales; 96, 144 or any other value gets 1/1, which ApplyToContents
    // treats as nothing to do.
    return logicalDpi == kScaledDpi ? TDpiScale(kScaledPercent, 100) : TDpiScale(1, 1);
}

int TDpiScale::Apply(int length) const
{
    // At 105/100 a length of 10 gives 10.5 and becomes 11, while 9 gives 9.45 and stays 9. An
    // unset spacing of -1 gives -1.05 and stays -1.
    return static_cast<int>(std::lround(static_cast<double>(length) * numerator_ / denominator_));
}

void TDpiScale::ApplyToContents(QWidget& window) const
{
    if (IsIdentity())
        return;
    const std::vector<QWidget*> controls = NamedControls(window);
    // A font of its own is resolved against the parent's: read all of them before any changes.
    std::vector<std::pair<QWidget*, QFont>> ownFonts;
    for (QWidget* control : controls)
        if (control->testAttribute(Qt::WA_SetFont))
            ownFonts.emplace_back(control, control->font());
    for (auto& [control, font] : ownFonts) {
        // A font sized in points reports a pixel size of -1, so the unit it was set in is the one
        // scaled.
        if (font.pixelSize() > 0)
            font.setPixelSize(Apply(font.pixelSize()));
        else
            font.setPointSize(Apply(font.pointSize()));
        control->setFont(font);
    }
    for (QWidget* control : controls)
        ScaleSizeAndPosition(*control);
    for (QLayout* layout : window.findChildren<QLayout*>())
        ScaleLayout(*layout);
}

void TDpiScale::ScaleSizeAndPosition(QWidget& control) const
{
    // QWIDGETSIZE_MAX means "no limit" and has to stay exactly that value.
    const auto scaleLimit = [this](int length) { return length == QWIDGETSIZE_MAX ? length : Apply(length); };
    const QSize minimum = control.minimumSize();
    const QSize maximum = control.maximumSize();
    // The scale only grows, so the new maximum goes first and never falls below the old minimum.
    control.setMaximumSize(scaleLimit(maximum.width()), scaleLimit(maximum.height()));
    control.setMinimumSize(Apply(minimum.width()), Apply(minimum.height()));
    const QWidget* parent = control.parentWidget();
    // A layout would overwrite the geometry, so only controls placed by hand are moved. Positions
    // are relative to the parent.
    if (parent && !parent->layout()) {
        const QRect designed = control.geometry();
        control.setGeometry(Apply(designed.x()), Apply(designed.y()), Apply(designed.width()),
                            Apply(designed.height()));
    }
}

void TDpiScale::ScaleLayout(QLayout& layout) const
{
    const QMargins margins = layout.contentsMargins();
    layout.setContentsMargins(Apply(margins.left()), Apply(margins.top()), Apply(margins.right()),
                              Apply(margins.bottom()));
    // Grids and forms hold separate horizontal and vertical spacings, which the single spacing()
    // cannot express when they differ.
    if (auto* grid = qobject_cast<QGridLayout*>(&layout)) {
        grid->setHorizontalSpacing(Apply(grid->horizontalSpacing()));
        grid->setVerticalSpacing(Apply(grid->verticalSpacing()));
    } else if (auto* form = qobject_cast<QFormLayout*>(&layout)) {
        form->setHorizontalSpacing(Apply(form->horizontalSpacing()));
        form->setVerticalSpacing(Apply(form->verticalSpacing()));
    } else if (layout.spacing() > 0) {
        layout.setSpacing(Apply(layout.spacing()));
    }
    for (int i = 0; i < layout.count(); ++i) {
        // Null for widgets and nested layouts; ApplyToContents reaches the latter through
        // findChildren.
        if (QSpacerItem* spacer = layout.itemAt(i)->spacerItem()) {
            const QSize hint = spacer->sizeHint();
            const QSizePolicy policy = spacer->sizePolicy();
            spacer->changeSize(Apply(hint.width()), Apply(hint.height()), policy.horizontalPolicy(),
                               policy.verticalPolicy());
        }
    }
    // changeSize does not notify the layout, so its cached sizes must be dropped here.
    layout.invalidate();
}

}  // namespace licytex
