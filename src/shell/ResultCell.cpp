#include "shell/ResultCell.h"

#include "imagelist/ImageRow.h"

#include <QStringList>

namespace licytex {
namespace {

// Rounded up, so that a file never shows smaller than it is and a budget's file never above its budget.
int KilobytesOf(std::size_t bytes) { return int((bytes + kBytesPerKilobyte - 1) / kBytesPerKilobyte); }

// "Przy 100 i 200 kB wynik byłby taki sam": a result of the largest size is the same at every larger budget.
QString LargerBudgetsNote(std::int32_t targetSize)
{
    QStringList larger;
    for (const std::int32_t budget : kTargetSizes)
        if (budget > targetSize)
            larger.append(QString::number(budget / kBytesPerKilobyte));
    if (larger.isEmpty())
        return {};
    const QString last = larger.takeLast();
    const QString budgets = larger.isEmpty() ? last : larger.join(QStringLiteral(", ")) + QStringLiteral(" i ") + last;
    return QStringLiteral("Przy %1 kB wynik byłby taki sam").arg(budgets);
}

}  // namespace

TResultCell ResultCell(const TPictureResult* result, std::int32_t targetSize)
{
    if (!result)
        return {QStringLiteral("…"), {}};
    if (result->Error) {
        const QString reason =
            QString::fromStdString(*result->Error).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QString line = reason;
        line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
        return {QStringLiteral("błąd: ") + line, reason};
    }
    QString text =
        QStringLiteral("%1×%2, %3 kB").arg(result->Width).arg(result->Height).arg(KilobytesOf(result->FileBytes));
    // The quality makes the line longer than the column at the window's first size: the tooltip holds it whole.
    if (result->Quality) {
        text += QStringLiteral(", jakość %1").arg(*result->Quality);
        return {text, text};
    }
    return {text, result->LargestSize ? LargerBudgetsNote(targetSize) : QString()};
}

}  // namespace licytex
