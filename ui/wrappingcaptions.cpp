/*
 * Paints buttons and check boxes whose caption may need several lines. Each paint handler asks the
 * style for the caption's room and leaves a caption that fits on one line to the Qt base class.
 * Otherwise the style draws the control with its text removed, and the caption is drawn wrapped
 * over it.
 */
#include "ui/wrappingcaptions.h"
#include <QStyleOptionButton>
#include <QStylePainter>

namespace linotvor {
namespace {

constexpr int kCaptionFlags = Qt::TextWordWrap | Qt::TextShowMnemonic;

bool fitsOnOneLine(const QWidget& control, const QString& text, const QRect& room)
{
    return control.fontMetrics().horizontalAdvance(text) <= room.width();
}

} // namespace

void WrappingButton::paintEvent(QPaintEvent* event)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    if (option.text.isEmpty() || fitsOnOneLine(*this, option.text, room)) {
        // Returns before a painter is opened here, since the base class opens its own on the same
        // widget.
        QPushButton::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    const QString caption = option.text;
    // Emptied after the copy is taken, or the style would draw the one-line caption beneath the
    // wrapped one.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    painter.drawItemText(room, Qt::AlignCenter | kCaptionFlags, palette(), isEnabled(), caption, QPalette::ButtonText);
}

void WrappingCheckBox::paintEvent(QPaintEvent* event)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    QRect room = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
    // Widens the room to the control's right edge before the caption is measured and wrapped.
    room.setRight(rect().right());
    if (option.text.isEmpty() || fitsOnOneLine(*this, option.text, room)) {
        QCheckBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    const QString caption = option.text;
    option.text.clear();
    painter.drawControl(QStyle::CE_CheckBox, option);
    painter.drawItemText(room, Qt::AlignLeft | Qt::AlignVCenter | kCaptionFlags, palette(), isEnabled(), caption,
                         QPalette::WindowText);
}

bool WrappingCheckBox::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);   // the wrapped caption takes clicks too
}

} // namespace linotvor
