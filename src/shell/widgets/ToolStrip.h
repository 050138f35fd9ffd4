#pragma once

#include <QWidget>

class QAction;
class QToolButton;

namespace licytex {

class TFlowLayout;

// A toolbar whose buttons wrap onto further lines when the window is narrow, so that every
// command stays in sight.
class TToolStrip : public QWidget {
    Q_OBJECT

public:
    explicit TToolStrip(QWidget* parent = nullptr);

    // A flat button showing the action's icon and caption; it follows the action's enabling.
    QToolButton* AddAction(QAction* action);
    void AddWidget(QWidget* widget);
    void AddSeparator();

private:
    TFlowLayout* layout_;
};

}  // namespace licytex
