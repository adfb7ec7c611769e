#pragma once
// What the program says of itself: --help, the usage after a wrong command line, --version and
// the manual page, all made from the one table of options and operations.
#include <QString>

namespace linotvor::cli {

QString helpText();
// The synopsis alone, for standard error after a usage error.
QString usageText();
// "linotvor 1.1"
QString versionText();
// The manual page linotvor(1) in troff's man macros.
QString manualPage();
// The bash completion of the options, the operations, the code pages and the line ends.
QString completionScript();

} // namespace linotvor::cli
