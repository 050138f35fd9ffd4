#pragma once

#include "shell/Dialogs.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

namespace licytex {

// Answers the window's questions from a script and records what was asked.
class TScriptedDialogs : public TDialogs {
public:
    struct TQuestion {
        QString Caption;
        QString Text;
        TAnswer Default;
    };

    std::deque<bool> Answers;           // Yes (true) or No for each coming question
    std::function<void()> WhileAsking;  // runs while a question is open
    std::vector<TQuestion> Questions;
    QStringList Errors;

    bool AskYesNo(QWidget*, const QString& caption, const QString& text, TAnswer defaultAnswer) override
    {
        Questions.push_back({caption, text, defaultAnswer});
        if (WhileAsking)
            WhileAsking();
        const bool answer = !Answers.empty() && Answers.front();
        if (!Answers.empty())
            Answers.pop_front();
        return answer;
    }
    void ShowError(QWidget*, const QString& text) override { Errors.append(text); }
    std::optional<QString> ChooseFolder(QWidget*, const QString&) override { return std::nullopt; }
    std::optional<QString> ChooseOpenFile(QWidget*, const QString&, const QString&) override { return std::nullopt; }
    std::optional<QColor> ChooseColor(QWidget*, const QColor&, const QList<QColor>&) override { return std::nullopt; }
    std::optional<QStringList> ChooseOpenPictures(QWidget*, const QString& filter, const QString& startFolder) override
    {
        PicturesFilter = filter;
        PicturesStartFolder = startFolder;
        return ChosenPictures;
    }

    std::optional<QStringList> ChosenPictures;  // what the add-pictures dialog returns; none: Cancel
    QString PicturesFilter;
    QString PicturesStartFolder;
};

}  // namespace licytex
