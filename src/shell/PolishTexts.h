#pragma once

#include <QTranslator>

namespace licytex {

// The program speaks Polish whatever the system's locale: Qt's own texts (its file and colour dialogs,
// its buttons) from Qt's Polish translations where they are installed, and dates and numbers in their
// Polish forms. The translator must outlive the application's use of it.
void UsePolish(QTranslator& qtTexts);

}  // namespace licytex
