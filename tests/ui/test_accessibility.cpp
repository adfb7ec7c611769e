// What a screen reader finds in the main window: every control, reached through the accessibility
// tree, has a name: its caption, or its tooltip where it has none, or else its heading.
#include "kit/fixture.h"
#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QTest>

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

QTEST_MAIN(AccessibilityTest)
#include "test_accessibility.moc"
