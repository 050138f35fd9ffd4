/*
 * Opens each dialog modally and turns Qt's own signs of cancelling, an empty path, a rejected
 * dialog or an invalid colour, into an empty optional, so that callers test one thing only. The
 * file choosers first pass their filter through QtNameFilters, which pairs up the '|'-separated
 * parts and has NameFilter write each pair as one entry.
 */
#include "shell/QtDialogs.h"

#include "shell/PicturePreviewDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

namespace licytex {

namespace {

std::optional<QString> ChosenPath(const QString& path)
{
    return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}

// "JPEG (*.jpg;*.jpeg)" with "*.jpg;*.jpeg" gives "JPEG (*.jpg *.jpeg)", and so does plain "JPEG":
// a description's own pattern list is cut off before the spaced one is added.
QString NameFilter(const QString& description, const QString& patterns)
{
    QStringList patternList = patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& pattern : patternList)
        pattern = pattern.trimmed();
    const QString shownPatterns = QStringLiteral(" (%1)").arg(patternList.join(QLatin1Char(' ')));
    // Descriptions that already end with their patterns, as those of single formats do, show them once; Qt reads
    // them only when spaces separate them.
    for (const QString& given : {QStringLiteral(" (%1)").arg(patterns), shownPatterns})
        if (description.endsWith(given))
            return description.chopped(given.size()) + shownPatterns;
    return description + shownPatterns;
}

}  // namespace

bool TQtDialogs::AskYesNo(QWidget* parent, const QString& caption, const QString& text, TAnswer defaultAnswer)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Tak"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&Nie"));
    box.setDefaultButton(defaultAnswer == TAnswer::Yes ? QMessageBox::Yes : QMessageBox::No);
    // Escape or closing the box counts as its No button, so only a press of Yes gives true.
    return box.exec() == QMessageBox::Yes;
}

void TQtDialogs::ShowError(QWidget* parent, const QString& text)
{
    QMessageBox::critical(parent, QApplication::applicationName(), text);
}

std::optional<QString> TQtDialogs::ChooseFolder(QWidget* parent, const QString& startFolder)
{
    return ChosenPath(QFileDialog::getExistingDirectory(parent, QString(), startFolder));
}

std::optional<QString> TQtDialogs::ChooseOpenFile(QWidget* parent, const QString& filter, const QString& startFolder)
{
    return ChosenPath(QFileDialog::getOpenFileName(parent, QString(), startFolder, QtNameFilters(filter)));
}

std::optional<QStringList> TQtDialogs::ChooseOpenPictures(QWidget* parent, const QString& filter,
                                                          const QString& startFolder)
{
    TPicturePreviewDialog dialog(parent, QtNameFilters(filter), startFolder);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedFiles();
}

std::optional<QColor> TQtDialogs::ChooseColor(QWidget* parent, const QColor& initial, const QList<QColor>& customColors)
{
    // Custom colours belong to QColorDialog as a whole, so they are set before it opens; those
    // beyond its slots are dropped, and slots beyond the list keep their colours.
    for (int i = 0; i < customColors.size() && i < QColorDialog::customCount(); ++i)
        QColorDialog::setCustomColor(i, customColors[i]);
    const QColor chosen = QColorDialog::getColor(initial, parent);
    return chosen.isValid() ? std::optional<QColor>(chosen) : std::nullopt;
}

QString QtNameFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList nameFilters;
    // A last part without a partner is left out: "A|*.a|B" gives "A (*.a)" alone.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        nameFilters.append(NameFilter(parts[i], parts[i + 1]));
    return nameFilters.join(QStringLiteral(";;"));
}

}  // namespace licytex
