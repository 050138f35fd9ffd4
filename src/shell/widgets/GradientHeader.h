#pragma once

#include <QLabel>

namespace licytex {

// The band at the top of a wizard page: its caption in white bold letters on a blue gradient.
class TGradientHeader : public QLabel {
    Q_OBJECT

public:
    explicit TGradientHeader(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace licytex
