#pragma once
// Frames drawn the classic way: the border runs through the middle of the title, which sits a
// little in from the left corner. The window's layout places controls just under a frame's
// title; a border drawn below the title, as the Fusion style draws it, would run through them.
#include <QProxyStyle>

namespace linotvor {

class ClassicFrameStyle final : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override;
};

// The one instance, shared by every frame; it lives as long as the program. The frames alone
// take it: a widget's style does not pass to the controls inside it.
QStyle* classicFrameStyle();

} // namespace linotvor
