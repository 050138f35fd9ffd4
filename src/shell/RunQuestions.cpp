/*
 * Words the questions asked around a run from its counts alone. A run counts as complete when it
 * was not stopped and nothing failed; that one test picks both the short text and Yes as the
 * default answer, so the longer tally comes with No.
 */
#include "shell/RunQuestions.h"

namespace licytex {
namespace {

bool Complete(const TRunTally& tally) { return !tally.Stopped && tally.Failed == 0; }

// Polish nouns after a number: one, a few (2-4 but not 12-14 in the last digits), many.
bool TakesFewForm(int count)
{
    // The last two digits matter only for the teens: 22 and 104 take the few form, 12 and 112 do
    // not, nor do 5, 11 and 21.
    const int lastDigit = count % 10;
    const int lastTwoDigits = count % 100;
    return lastDigit >= 2 && lastDigit <= 4 && (lastTwoDigits < 12 || lastTwoDigits > 14);
}

}  // namespace

QString EndOfRunQuestion(const TRunTally& tally)
{
    const QString close = QStringLiteral("Zamknąć program?");
    if (Complete(tally))
        return QStringLiteral("Konwersja zakończona. ") + close;
    QString text = tally.Stopped ? QStringLiteral("Konwersja przerwana. ") : QStringLiteral("Konwersja zakończona. ");
    // "z N" takes the genitive: of one picture, of several.
    text += QStringLiteral("Zapisano %1 z %2 %3")
                .arg(tally.Written)
                .arg(tally.Count)
                .arg(tally.Count == 1 ? QStringLiteral("obrazu") : QStringLiteral("obrazów"));
    if (tally.Failed > 0)
        text += QStringLiteral(", błędy: %1").arg(tally.Failed);
    return text + QStringLiteral(". ") + close;
}

TAnswer EndOfRunDefault(const TRunTally& tally) { return Complete(tally) ? TAnswer::Yes : TAnswer::No; }

QString ReplaceSourcesQuestion(int replacedFiles)
{
    QString files;
    // Only 1 itself is singular, the verb included; 21 falls through to the many form.
    if (replacedFiles == 1)
        return QStringLiteral("Wynik zastąpi 1 plik źródłowy. Kontynuować?");
    if (TakesFewForm(replacedFiles))
        files = QStringLiteral("%1 pliki źródłowe").arg(replacedFiles);
    else
        files = QStringLiteral("%1 plików źródłowych").arg(replacedFiles);
    return QStringLiteral("Wyniki zastąpią ") + files + QStringLiteral(". Kontynuować?");
}

}  // namespace licytex
