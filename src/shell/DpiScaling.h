#pragma once

class QLayout;
class QWidget;

namespace licytex {

// The window is designed for 96 dpi; on a 120-dpi screen its contents are drawn 5 % larger.
class TDpiScale {
public:
    static TDpiScale ForLogicalDpi(int logicalDpi);

    // length * numerator / denominator, to the nearest integer (halves away from zero)
    int Apply(int length) const;
    bool IsIdentity() const { return numerator_ == denominator_; }

    // Scales every named control of the window: its size limits, its position where no layout
    // places it, and its font where it has a font of its own; and every layout's margins, spacing
    // and spacers. The window's own size and size limits stay as they are.
    void ApplyToContents(QWidget& window) const;

private:
    TDpiScale(int numerator, int denominator) : numerator_(numerator), denominator_(denominator) {}

    void ScaleSizeAndPosition(QWidget& control) const;
    void ScaleLayout(QLayout& layout) const;

    int numerator_;
    int denominator_;
};

}  // namespace licytex
