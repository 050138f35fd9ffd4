#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace licytex {

enum class TAnswer { Yes, No };

// Every modal question and chooser of the wizard goes through here, so that tests can answer
// them without a modal window.
class TDialogs {
public:
    virtual ~TDialogs() = default;

    // A Yes/No question with the question icon; true for Yes. Enter answers the default.
    virtual bool AskYesNo(QWidget* parent, const QString& caption, const QString& text,
                          TAnswer defaultAnswer = TAnswer::Yes) = 0;
    // An error box with the error's text.
    virtual void ShowError(QWidget* parent, const QString& text) = 0;
    virtual std::optional<QString> ChooseFolder(QWidget* parent, const QString& startFolder) = 0;
    virtual std::optional<QString> ChooseOpenFile(QWidget* parent, const QString& filter,
                                                  const QString& startFolder) = 0;
    // Several pictures at once, in the order chosen, with a preview of the one under the cursor.
    virtual std::optional<QStringList> ChooseOpenPictures(QWidget* parent, const QString& filter,
                                                          const QString& startFolder) = 0;
    virtual std::optional<QColor> ChooseColor(QWidget* parent, const QColor& initial,
                                              const QList<QColor>& customColors) = 0;
};

}  // namespace licytex
