#pragma once

#include <QComboBox>

namespace licytex {

// The installed font families, each name drawn in its own font, in the order the font database
// lists them. A name that is neither installed nor a registered substitute leaves no selection.
class TFontList : public QComboBox {
    Q_OBJECT

public:
    explicit TFontList(QWidget* parent = nullptr);

    // Empty while nothing is selected.
    QString FontName() const { return currentIndex() < 0 ? QString() : currentText(); }
    void SelectFont(const QString& name);

private:
    int IndexOf(const QString& name) const { return findText(name, Qt::MatchFixedString); }
    int SubstituteIndex(const QString& name) const;
};

}  // namespace licytex
