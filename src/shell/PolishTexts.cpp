/*
 * Sets the default locale first and without condition, then installs qtTexts only if its file
 * loads, so dates and numbers are Polish even without it.
 */
#include "shell/PolishTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

namespace licytex {

void UsePolish(QTranslator& qtTexts)
{
    const QLocale polish(QLocale::Polish, QLocale::Poland);
    QLocale::setDefault(polish);
    if (qtTexts.load(polish, QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);
}

}  // namespace licytex
