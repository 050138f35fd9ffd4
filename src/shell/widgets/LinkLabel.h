#pragma once

#include <QLabel>

namespace licytex {

// A text that behaves as a link: link colour, underlined, hand cursor, clicked() on a left click.
class TLinkLabel : public QLabel {
    Q_OBJECT

public:
    explicit TLinkLabel(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace licytex
