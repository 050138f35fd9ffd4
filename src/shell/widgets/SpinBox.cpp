#include "shell/widgets/SpinBox.h"

namespace licytex {

TSpinBox::TSpinBox(QWidget* parent) : QSpinBox(parent)
{
    // The value changes when the typing is finished, never on each keystroke.
    setKeyboardTracking(false);
    setCorrectionMode(CorrectToPreviousValue);
}

QValidator::State TSpinBox::validate(QString& input, int& position) const
{
    if (maxTypedLength_ > 0 && input.size() > maxTypedLength_)
        return QValidator::Invalid;
    // Anything else may stand while typing; what is not acceptable is undone when the typing ends.
    return QSpinBox::validate(input, position) == QValidator::Acceptable ? QValidator::Acceptable
                                                                         : QValidator::Intermediate;
}

}  // namespace licytex
