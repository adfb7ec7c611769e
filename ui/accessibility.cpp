/*
 * Gives the widgets of a finished window the accessible names that no caption provides. A first
 * pass over all child widgets uses menu titles and tooltips; a second goes through the given
 * headings and fills only what is still nameless. Names are copied once, so captions and tooltips
 * must be set beforehand.
 */
#include "ui/accessibility.h"
#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>

namespace linotvor {
namespace {

QString captionOf(const QWidget& control)
{
    if (auto* button = qobject_cast<const QAbstractButton*>(&control))
        return button->text();
    if (auto* label = qobject_cast<const QLabel*>(&control))
        return label->text();
    if (auto* frame = qobject_cast<const QGroupBox*>(&control))
        return frame->title();
    if (auto* menu = qobject_cast<const QMenu*>(&control))
        return menu->title();
    // Other kinds, such as line edits and lists, have no caption and count as nameless until given
    // an accessible name.
    return {};
}

bool isNamed(const QWidget& control)
{
    return !control.accessibleName().isEmpty() || !captionOf(control).isEmpty();
}

} // namespace

void nameControls(QWidget& window, std::initializer_list<Heading> headings)
{
    for (QWidget* control : window.findChildren<QWidget*>()) {
        if (qobject_cast<QMenu*>(control))   // a menu's title names its item on the bar, not the popup
            control->setAccessibleName(QString(captionOf(*control)).remove(QLatin1Char('&')));
        else if (!isNamed(*control) && !control->toolTip().isEmpty())
            control->setAccessibleName(control->toolTip());
    }
    for (const Heading& entry : headings) {
        if (isNamed(*entry.control))
            continue;
        const QString caption = captionOf(*entry.heading);
        // A label that shows a picture has no text, so its tooltip serves instead.
        entry.control->setAccessibleName(caption.isEmpty() ? entry.heading->toolTip()
                                                           : QString(caption).remove(QLatin1Char('&')));
    }
}

} // namespace linotvor
