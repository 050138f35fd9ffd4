/*
 * Sets the style, palette and font on QApplication, from where they reach widgets that have no
 * setting of their own, and registers the built-in picture resource. The font size helper works on
 * one widget only.
 */
#include "shell/Theme.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

// Q_INIT_RESOURCE declares its function in the enclosing namespace, so it is called from the global one.
static void InitPictureResource() { Q_INIT_RESOURCE(LicytexResizer); }

namespace licytex {

namespace {

constexpr QRgb kWindow = 0xe9ecf0;
constexpr QRgb kButton = 0xe3e7ec;
constexpr QRgb kText = 0x1e2730;
constexpr QRgb kDisabledText = 0x98a1ab;
constexpr QRgb kHighlight = 0x4a78ab;
constexpr QRgb kLink = 0x1f5fa8;

QPalette AluminumPalette()
{
    // Qt computes the roles not set below from these two colours, button first and window second.
    QPalette palette{QColor(kButton), QColor(kWindow)};
    palette.setColor(QPalette::WindowText, QColor(kText));
    palette.setColor(QPalette::ButtonText, QColor(kText));
    palette.setColor(QPalette::Text, QColor(kText));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(0xf3f5f8));
    palette.setColor(QPalette::Highlight, QColor(kHighlight));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(kLink));
    palette.setColor(QPalette::ToolTipBase, QColor(0xfffbe6));
    palette.setColor(QPalette::ToolTipText, QColor(kText));
    // Has to follow the calls above: setColor without a group writes all groups, so an earlier
    // disabled colour would be overwritten by the normal text colour.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(QPalette::Disabled, role, QColor(kDisabledText));
    return palette;
}

}  // namespace

void MakeAluminumThemeCurrent()
{
    // Replacing the style re-polishes every widget, so only do it once.
    if (QApplication::style()->name().compare(QStringLiteral("Fusion"), Qt::CaseInsensitive) != 0)
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(AluminumPalette());
    QApplication::setFont(QFont(QStringLiteral("Tahoma"), 8));
}

void RegisterPictures() { InitPictureResource(); }

void SetFontPixelSize(QWidget& control, int pixels)
{
    QFont font = control.font();
    // A pixel size replaces the point size in the copied font, while family, weight and style stay
    // as they were.
    font.setPixelSize(pixels);
    control.setFont(font);
}

}  // namespace licytex
