#pragma once

#include "shell/Dialogs.h"

namespace licytex {

// The dialogs of the desktop: Qt's message boxes, file and folder choosers and colour dialog.
class TQtDialogs : public TDialogs {
public:
    bool AskYesNo(QWidget* parent, const QString& caption, const QString& text, TAnswer defaultAnswer) override;
    void ShowError(QWidget* parent, const QString& text) override;
    std::optional<QString> ChooseFolder(QWidget* parent, const QString& startFolder) override;
    // filter: pairs of a description and its patterns, all separated by '|', the patterns of one
    // pair by ';' (the format table's open filter)
    std::optional<QString> ChooseOpenFile(QWidget* parent, const QString& filter, const QString& startFolder) override;
    std::optional<QStringList> ChooseOpenPictures(QWidget* parent, const QString& filter,
                                                  const QString& startFolder) override;
    std::optional<QColor> ChooseColor(QWidget* parent, const QColor& initial,
                                      const QList<QColor>& customColors) override;
};

// The '|'-separated filter in the form Qt's file dialog reads: "description (patterns)" entries
// separated by ";;".
QString QtNameFilters(const QString& filter);

}  // namespace licytex
