/*
 * Draws a group box with its border running through the middle of the title and leaves other
 * elements to the base style. The title's place comes from subControlRect, which shifts it to the
 * right; drawPrimitive asks for the same place, so the gap in the border follows the title.
 */
#include "ui/classicframes.h"
#include <QGroupBox>
#include <QPainter>
#include <QStyleOptionGroupBox>
#include <qdrawutil.h>

namespace linotvor {
namespace {

constexpr int kTitleIndent = 6;   // pixels from the frame's left edge to its title
constexpr int kTitleGap = 2;      // blank border on either side of the title

QRect titleRect(const QStyle& style, const QGroupBox& frame)
{
    // Filled in by hand, because QGroupBox keeps its own initStyleOption protected.
    QStyleOptionGroupBox option;
    option.initFrom(&frame);
    option.text = frame.title();
    option.textAlignment = frame.alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    return style.subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &frame);
}

} // namespace

void ClassicFrameStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                      const QWidget* widget) const
{
    auto* frame = qobject_cast<const QGroupBox*>(widget);
    if (element != PE_FrameGroupBox || !frame) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    QRect border = option->rect;
    QRegion visible(option->rect);
    if (!frame->title().isEmpty()) {
        const QRect title = titleRect(*this, *frame);
        border.setTop(title.center().y());
        // The gap is cut from the clip region, not painted over: a title from x = 10 to 50 leaves
        // 8 to 52 free of border.
        visible -= title.adjusted(-kTitleGap, 0, kTitleGap, 0);
    }
    // Saved and restored so that the clip does not affect later drawing.
    painter->save();
    painter->setClipRegion(visible);
    qDrawShadeRect(painter, border, option->palette, true, 1, 0);   // etched, as classic frames are
    painter->restore();
}

QRect ClassicFrameStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                                        const QWidget* widget) const
{
    QRect rect = QProxyStyle::subControlRect(control, option, part, widget);
    if (control == CC_GroupBox && part == SC_GroupBoxLabel)
        rect.translate(kTitleIndent, 0);
    return rect;
}

QStyle* classicFrameStyle()
{
    static auto* const style = new ClassicFrameStyle;   // never deleted: frames use it to the end
    return style;
}

} // namespace linotvor
