#pragma once

#include "engine/core/Color32.h"

#include <QColor>
#include <QComboBox>

namespace licytex {

class TDialogs;

QColor ToQColor(TColor color);
TColor ToTColor(const QColor& color);

// A colour list without predefined colours: each colour it has been given is a swatch named
// "Własny", and the last entry "Własny..." asks the colour dialog for a further one.
class TColorList : public QComboBox {
    Q_OBJECT

public:
    explicit TColorList(QWidget* parent = nullptr);

    // The dialog that "Własny..." opens; set once, before the list is used.
    void SetDialogs(TDialogs& dialogs) { dialogs_ = &dialogs; }

    TColor Color() const { return color_; }
    // Selects the colour, adding it first when the list does not hold it.
    void SetColor(TColor color);

private:
    int ChooserIndex() const { return count() - 1; }
    int IndexOf(TColor color) const;
    QList<QColor> Colors() const;
    void SelectionChanged(int index);
    void EntryChosen(int index);
    void ChooseCustomColor();

    TDialogs* dialogs_ = nullptr;
    TColor color_ = 0;
};

}  // namespace licytex
