/*
 * Tests get their files and a live main window from here. Folder turns names into paths in its
 * scratch folder and moves raw bytes in and out. Window clears the stored settings, shows a
 * frmLiner over its scripted platform and drives it with real widget events, queuing the file
 * dialog's answer before the click that asks for it.
 */
#include "kit/fixture.h"
#include "ui/fonts.h"
#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTest>

namespace linotvor::testing {

QString Folder::path(const QString& name) const
{
    return QFile::decodeName(QByteArray::fromStdString(scratch_.path(QFile::encodeName(name).toStdString())));
}

QString Folder::write(const QString& name, const QByteArray& bytes) const
{
    const QString filePath = path(name);
    QFile file(filePath);
    // The file is not opened in text mode, so CR LF and other bytes reach it unchanged. A failed
    // write ends the whole test program.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write the test file %s", qPrintable(filePath));
    return filePath;
}

QByteArray Folder::read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool Folder::exists(const QString& path)
{
    return QFileInfo::exists(path);
}

namespace {

void forgetRememberedChoices()
{
    QSettings(QStringLiteral("linotvor"), QStringLiteral("linotvor")).clear();
}

} // namespace

Window::Window(RunPacing pacing)
{
    installProgramFonts();
    forgetRememberedChoices();   // every window starts as on a first start
    window_ = std::make_unique<frmLiner>(platform, pacing);
    window_->show();
    window_->activateWindow();
    // A window that stays inactive brings only a warning, and the test goes on.
    if (!QTest::qWaitForWindowActive(window_.get()))
        qWarning("the main window did not become active");
}

Window::~Window()
{
    // The window goes first, so that anything it stores while closing is cleared too.
    window_.reset();
    forgetRememberedChoices();   // and leaves nothing behind for a program started later
}

bool Window::click(const char* buttonName) const
{
    auto* button = control<QAbstractButton>(buttonName);
    // isVisible() is also false when a container is hidden, and a misspelt name ends here as well.
    if (!button || !button->isVisible() || !button->isEnabled())
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

bool Window::open(const QString& path)
{
    // If the click is then refused, the path stays queued and answers the next dialog.
    platform.chosenFiles.push_back(path);
    return click("cmdOpen");
}

bool Window::cancelOpen()
{
    platform.chosenFiles.push_back(std::nullopt);
    return click("cmdOpen");
}

QString Window::preview() const
{
    return control<QPlainTextEdit>("txtOut")->toPlainText();
}

void typeText(QWidget* widget, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character beyond U+FFFF takes two UTF-16 units, sent as one press with key 0. A letter
        // such as я goes with the key code of Я, 0x042F.
        const qsizetype units = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, units);
        const int key = units == 1 ? character.toUpper()[0].unicode() : 0;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, character);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, character);
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
        i += units - 1;
    }
}

QByteArray crlfLines(std::initializer_list<const char*> lines)
{
    QByteArray bytes;
    for (const char* line : lines)
        bytes.append(line).append("\r\n");
    return bytes;
}

} // namespace linotvor::testing
