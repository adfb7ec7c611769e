#pragma once
class QCoreApplication;

namespace linotvor {

// Qt's own texts (the file dialog, OK and Cancel, the edit fields' context menus) in Russian,
// whatever the system's locale: the program's every other word is Russian. Dates and sizes in
// the file dialog follow suit. False when Qt's Russian translation is not installed.
bool installRussianQtTexts(QCoreApplication& app);

} // namespace linotvor
