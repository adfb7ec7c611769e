// What a screen reader finds in the main window and the About window: every control, reached
// through the accessibility tree, has a name: its caption, or its tooltip where it has none, or
// else its heading.
#include "kit/fixture.h"
#include "kit/scriptedclock.h"
#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace linotvor;
using namespace linotvor::testing;

namespace {

struct Named {
    const char* control;
    const char* name;
};

// Every control of the main window and the menu, with the name a screen reader is to give it.
const Named kMainWindow[] = {
    {"cmdTxtView", "Показать исходный файл"},
    {"vsOutFileReadPos", "И вот что получилось :"},   // no caption or tooltip: the preview's heading
    {"txtOut", "И вот что получилось :"},
    {"cmdStop", "Стоп"},
    {"cmdOpen", "Открыть файл"},                      // a picture: its tooltip
    {"cmdStart", "Старт"},
    {"frmAll", "Тип обработки :"},                    // no caption or tooltip: its first heading
    {"frmIn1", "Входные данные"},
    {"chkCut", "Усечь строки после добавления до длины :"},
    {"txtSmooth", "Усечь строки после добавления до длины :"},
    {"cboInParam1", "Над чем извращаемся ?"},
    {"Label9", "Исходная подстрока   :"},
    {"cmdReName", "Переименовать"},
    {"cboType", "Тип преобразования файла"},
    {"frmOut", "Выходные данные"},
    {"chkDel", "Нажми - и увидишь !"},                // its caption never shows
    {"cmdDelLast", "Удалить выбранную строку"},
    {"cboOutParam", "Результирующая строка + Enter"},
    {"Label5", "Результирующая подстрока  :"},
    {"frmIn", "Входные данные"},
    {"cboInParam", "Над чем извращаемся ?"},
    {"lstInIni", "Параметры (фильтры) входных данных"},
    {"Label4", "Исходная подстрока   :"},
    {"Label2", "Параметры поиска"},
    {"Label3", "Тип обработки :"},
    {"lblNameFile", "И вот что получилось :"},
    {"Label7", " "},                                  // the info line is blank until a file is chosen
    {"Label6", "Выполнено :"},
    {"lblOst", "0%"},
    {"Label1", "и"},
    {"lblZameny", "0 раз"},
    {"mnuText", "Текст"},
    {"mnuTextSwitch", "Переключить"},                 // hidden until an opened file looks otherwise
    {"mnuCodePage_windows-1251", "Windows-1251"},
    {"mnuCodePage_UTF-8", "UTF-8"},
    {"mnuCodePage_KOI8-R", "KOI8-R"},
    {"mnuCodePage_IBM866", "IBM866 (DOS)"},
    {"mnuLineEnds_crlf", "Концы строк Windows: CR LF"},
    {"mnuLineEnds_lf", "Концы строк Linux: LF"},
    {"mnuSearch", "Поиск"},
    {"mnuRegex", "Регулярное выражение"},
    {"mnuEveryOccurrence", "Последняя замена — для всех остальных вхождений"},
    {"mnuHelp", "Помощь"},
    {"mnuOrder", "Порядок работы"},
    {"mnuAbout", "О программе..."},
};

QString accessibleName(QObject* object)
{
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(object);
    return node ? node->text(QAccessible::Name) : QString();
}

// The names a screen reader meets walking down from the window, by object name. Qt's own parts
// of a control (a combo box's list, a text box's viewport) carry no object name of ours.
void walk(QAccessibleInterface* node, QMap<QString, QString>& names, QStringList& unnamedItems)
{
    if (!node || !node->isValid())
        return;
    const QString name = node->text(QAccessible::Name);
    if (QObject* object = node->object(); object && !object->objectName().isEmpty()
                                          && !object->objectName().startsWith(QLatin1String("qt_")))
        names.insert(object->objectName(), name);
    else if ((node->role() == QAccessible::ListItem || node->role() == QAccessible::MenuItem) && name.trimmed().isEmpty())
        unnamedItems.append(node->parent() && node->parent()->object() ? node->parent()->object()->objectName() : QString());
    for (int i = 0; i < node->childCount(); ++i)
        walk(node->child(i), names, unnamedItems);
}

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    void everyControlOfTheMainWindowHasItsName();
    void namesFollowChangingCaptions();
    void everyControlOfTheAboutWindowHasItsName();
};

void AccessibilityTest::everyControlOfTheMainWindowHasItsName()
{
    Window window;
    QMap<QString, QString> found;
    QStringList unnamedItems;
    walk(QAccessible::queryAccessibleInterface(&*window), found, unnamedItems);
    QCOMPARE(unnamedItems, QStringList());
    QCOMPARE(found.value(QStringLiteral("frmLiner")), QStringLiteral("Линотвор"));

    QStringList expected{QStringLiteral("frmLiner"), QStringLiteral("client")};
    for (const Named& row : kMainWindow) {
        expected.append(QString::fromLatin1(row.control));
        QVERIFY2(found.contains(QString::fromLatin1(row.control)), row.control);
        const QString name = found.value(QString::fromLatin1(row.control));
        QCOMPARE(name, QString::fromUtf8(row.name));
        QVERIFY2(!name.isEmpty(), row.control);
    }
    // Nothing a screen reader meets is missing from the table (the central area is a plain pane).
    QStringList reached = found.keys();
    reached.sort();
    expected.sort();
    QCOMPARE(reached, expected);
}

void AccessibilityTest::namesFollowChangingCaptions()
{
    Folder folder;
    const QString source = folder.write(QStringLiteral("names.txt"), crlfLines({"one", "two"}));
    Window window;
    QVERIFY(window.open(source));

    auto* cmdTxtView = window.control<QPushButton>("cmdTxtView");
    QCOMPARE(accessibleName(cmdTxtView), cmdTxtView->text());
    QCOMPARE(accessibleName(cmdTxtView), QStringLiteral("Показать преобразованный файл"));
    QCOMPARE(QAccessible::queryAccessibleInterface(cmdTxtView)->text(QAccessible::Description),
             QStringLiteral("Показать получившийся ltv-файл"));
    auto* Label7 = window.control<QLabel>("Label7");
    QVERIFY(!Label7->text().trimmed().isEmpty());
    QCOMPARE(accessibleName(Label7), Label7->text());
    auto* lblNameFile = window.control<QLabel>("lblNameFile");
    QVERIFY(lblNameFile->text().contains(QStringLiteral("names.txt")));
    QCOMPARE(accessibleName(lblNameFile), lblNameFile->text());
}

void AccessibilityTest::everyControlOfTheAboutWindowHasItsName()
{
    Window window;
    window.control<QTimer>("Timer1")->stop();
    ScriptedClock clock;
    window->setBannerClock(clock);
    QMap<QString, QString> found;
    QStringList unnamedItems;
    QMap<QString, QString> captions, toolTips;
    clock.onStand = [&](std::size_t stand, QWidget& about) {
        if (stand == 0) {
            walk(QAccessible::queryAccessibleInterface(&about), found, unnamedItems);
            for (QWidget* control : about.findChildren<QWidget*>()) {
                if (auto* label = qobject_cast<QLabel*>(control))
                    captions.insert(label->objectName(), label->text());
                else if (auto* button = qobject_cast<QPushButton*>(control))
                    captions.insert(button->objectName(), button->text());
                toolTips.insert(control->objectName(), control->toolTip());
            }
        } else {
            QTest::mouseClick(about.findChild<QPushButton*>(QStringLiteral("cmdOk")), Qt::LeftButton);
        }
    };
    window.control<QAction>("mnuAbout")->trigger();
    QVERIFY(!ScriptedClock::aboutWindow());

    QCOMPARE(unnamedItems, QStringList());
    QCOMPARE(found.value(QStringLiteral("frmAbout")), QStringLiteral("О программе \"Линотвор\""));
    // How each control is named: by its caption, its tooltip, or the tooltip of the pictures.
    QMap<QString, QString> expected{
        {QStringLiteral("frmAbout"), found.value(QStringLiteral("frmAbout"))},
        {QStringLiteral("cmdOk"), QStringLiteral("Ok")},
        {QStringLiteral("Label1"), captions.value(QStringLiteral("Label1"))},
        {QStringLiteral("Label2"), QStringLiteral("Основная тематика           сайта :")},
        {QStringLiteral("Label3"), captions.value(QStringLiteral("Label3"))},
        {QStringLiteral("Text1"), toolTips.value(QStringLiteral("ban1_0"))},
    };
    for (int index = 0; index < 8; ++index) {
        const QString picture = QStringLiteral("ban1_%1").arg(index);
        QVERIFY2(captions.value(picture).isEmpty(), qPrintable(picture));   // a picture has no caption
        expected.insert(picture, toolTips.value(picture));
    }
    QCOMPARE(found, expected);
    for (auto name = found.cbegin(); name != found.cend(); ++name)
        QVERIFY2(!name.value().trimmed().isEmpty(), qPrintable(name.key()));
}

QTEST_MAIN(AccessibilityTest)
#include "test_accessibility.moc"
