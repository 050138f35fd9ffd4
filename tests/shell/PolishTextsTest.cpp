/*
 * Checks that UsePolish turns a US English default locale into Polish and brings in Qt's own
 * Polish texts.
 */
#include "shell/PolishTexts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDate>
#include <QLocale>

namespace licytex {
namespace {

TEST(PolishTexts, QtSpeaksPolishOnAnEnglishSystem)
{
    // The default locale belongs to the whole process, so the one in force is kept here and put
    // back at the end, also after a failed EXPECT.
    const QLocale system;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QTranslator qtTexts;
    UsePolish(qtTexts);
    EXPECT_EQ(QLocale().name(), QStringLiteral("pl_PL"));
    EXPECT_EQ(QLocale().toString(QDate(2026, 12, 18), QStringLiteral("d MMM yyyy")), QStringLiteral("18 gru 2026"));
    EXPECT_EQ(QLocale().decimalPoint(), QStringLiteral(","));
    // The file dialog's own words, from Qt's Polish translations.
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Szukaj w:"));
    QCoreApplication::removeTranslator(&qtTexts);
    QLocale::setDefault(system);
}

}  // namespace
}  // namespace licytex
