#pragma once
// Names for screen readers. Qt names a control by its caption, and keeps that name in step with
// it; the controls without a caption are named here once their window is built.
#include <initializer_list>

class QWidget;

namespace linotvor {

// A control without caption or tooltip, and the one whose caption names it.
struct Heading {
    QWidget* control;
    QWidget* heading;
};

// Every control of the window without a caption takes its tooltip as its name, or else the
// caption its heading has now (a picture's tooltip where the heading is a picture). (A label as buddy would follow its heading, but would also read
// an ampersand of a file name in it as a mnemonic.)
void nameControls(QWidget& window, std::initializer_list<Heading> headings);

} // namespace linotvor
