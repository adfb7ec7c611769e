#pragma once
// A button or check box whose caption is wider than the control breaks it onto further lines at
// blanks, as classic controls do, instead of cutting it off. No Q_OBJECT: they are the plain
// controls to everything but painting.
#include <QCheckBox>
#include <QPushButton>

namespace linotvor {

class WrappingButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class WrappingCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
};

} // namespace linotvor
