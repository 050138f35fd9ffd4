#pragma once

#include <QSpinBox>

namespace licytex {

// A spin box that lets any text be typed and takes it over only on Enter or when the box is left:
// text that is not a whole number inside the range gives the value the box held before.
class TSpinBox : public QSpinBox {
    Q_OBJECT

public:
    explicit TSpinBox(QWidget* parent = nullptr);

    // Limits what can be typed, not what the box shows (a two-digit box still steps up to 100).
    void SetMaxTypedLength(int length) { maxTypedLength_ = length; }

protected:
    QValidator::State validate(QString& input, int& position) const override;

private:
    int maxTypedLength_ = 0;  // 0: no limit
};

}  // namespace licytex
