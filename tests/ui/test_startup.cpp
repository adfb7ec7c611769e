// The main window as the program starts: every control in place, the variables, focus and tab
// order, the window's frame and menu.
#include "kit/fixture.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

using namespace linotvor;
using namespace linotvor::testing;

namespace {

QString textOf(const QWidget* control)
{
    if (auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    if (auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (auto* frame = qobject_cast<const QGroupBox*>(control))
        return frame->title();
    if (auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (auto* box = qobject_cast<const QComboBox*>(control))
        return box->currentText();
    if (auto* text = qobject_cast<const QPlainTextEdit*>(control))
        return text->toPlainText();
    return {};
}

struct Row {
    const char* name;
    const char* kind;
    const char* container;
    QRect twips;
    const char* text;
    const char* toolTip;
    bool hidden;
    bool disabled;
};

// The window's table: name, kind, container, place in twips, text, tooltip, initial states.
const Row kControls[] = {
    {"cmdTxtView", "QPushButton", "client", {8010, 3330, 2355, 510}, "Показать исходный файл", "Показать подопытный txt-файл", false, true},
    {"vsOutFileReadPos", "QScrollBar", "client", {10125, 3870, 240, 1365}, "", "", false, true},
    {"txtOut", "QPlainTextEdit", "client", {90, 3915, 10050, 1590}, "", "", false, false},
    {"cmdStop", "QPushButton", "client", {810, 2970, 1680, 375}, "Стоп", "Стоп", true, false},
    {"cmdOpen", "QPushButton", "client", {90, 2880, 510, 510}, "", "Открыть файл", false, false},
    {"cmdStart", "QPushButton", "client", {810, 2970, 1680, 375}, "Старт", "Старт", false, false},
    {"frmAll", "QGroupBox", "client", {0, 0, 10455, 2445}, "", "", true, false},
    {"frmIn1", "QGroupBox", "frmAll", {2655, 180, 4110, 2085}, "Входные данные", "", true, false},
    {"chkCut", "QCheckBox", "frmIn1", {360, 990, 2310, 420}, "Усечь строки после добавления до длины :",
     "Опция выравнивания добавленного по заданной позиции", false, false},
    {"txtSmooth", "QLineEdit", "frmIn1", {2745, 1080, 825, 330}, "10", "", false, false},
    {"cboInParam1", "QLineEdit", "frmIn1", {225, 540, 3660, 315}, "", "Над чем извращаемся ?", false, false},
    {"Label9", "QLabel", "frmIn1", {225, 225, 2895, 195}, "Исходная подстрока   :", "", false, false},
    {"cmdReName", "QPushButton", "frmAll", {405, 1710, 1680, 375}, "Переименовать",
     "Переименовать выходной файл *.ltv в исходный *.txt", true, false},
    {"cboType", "QComboBox", "frmAll", {135, 405, 2445, 315}, "", "Тип преобразования файла", false, false},
    {"frmOut", "QGroupBox", "frmAll", {6840, 180, 3525, 2085}, "Выходные данные", "", false, false},
    {"chkDel", "QCheckBox", "frmOut", {360, 1080, 195, 240}, "Check1", "Нажми - и увидишь !", false, false},
    {"cmdDelLast", "QPushButton", "frmOut", {810, 990, 2400, 375}, "Удалить выбранную строку", "Удалить  строку(и)", false, false},
    {"cboOutParam", "QComboBox", "frmOut", {135, 585, 3255, 315}, "", "Результирующая строка + Enter", false, false},
    {"Label5", "QLabel", "frmOut", {180, 315, 2895, 195}, "Результирующая подстрока  :", "", false, false},
    {"frmIn", "QGroupBox", "frmAll", {2655, 180, 4110, 2085}, "Входные данные", "", false, false},
    {"cboInParam", "QLineEdit", "frmIn", {135, 495, 3570, 315}, "", "Над чем извращаемся ?", false, false},
    {"lstInIni", "QListWidget", "frmIn", {135, 1125, 3885, 735}, "", "Параметры (фильтры) входных данных", false, false},
    {"Label4", "QLabel", "frmIn", {225, 225, 2895, 195}, "Исходная подстрока   :", "", false, false},
    {"Label2", "QLabel", "frmIn", {225, 855, 2895, 195}, "Параметры поиска", "", false, false},
    {"Label3", "QLabel", "frmAll", {720, 180, 2130, 195}, "Тип обработки :", "", false, false},
    {"lblNameFile", "QLabel", "client", {180, 3645, 7710, 240}, "И вот что получилось :", "", false, false},
    {"Label7", "QLabel", "client", {135, 2565, 9915, 195}, " ", "", false, false},
    {"Label6", "QLabel", "client", {2655, 2970, 960, 195}, "Выполнено :", "", false, false},
    {"lblOst", "QLabel", "client", {3780, 2925, 735, 375}, "0%", "", false, false},
    {"Label1", "QLabel", "client", {4635, 2970, 150, 195}, "и", "", false, false},
    {"lblZameny", "QLabel", "client", {4905, 2925, 4470, 375}, "0 раз", "", false, false},
};

} // namespace

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void controlsAreAsTheTableSays_data();
    void controlsAreAsTheTableSays();
    void earlierInTheTableLiesInFront();
    void variablesAndSettingsStartAsLoaded();
    void focusStartsOnStartAndTabVisitsOpenAndPreview();
    void windowHasAFixedClientAreaAndNoMinimiseOrMaximise();
    void menuHasTheHelpItems();
    void fontsAndColoursShowCyrillic();
    void timerTicksEverySecondFromCreation();
};

void StartupTest::controlsAreAsTheTableSays_data()
{
    QTest::addColumn<int>("row");
    for (int row = 0; row < int(std::size(kControls)); ++row)
        QTest::newRow(kControls[row].name) << row;
}

void StartupTest::controlsAreAsTheTableSays()
{
    QFETCH(int, row);
    const Row& expected = kControls[row];
    Window window;
    auto* control = window.control<QWidget>(expected.name);
    QVERIFY(control);
    QCOMPARE(control->metaObject()->className(), expected.kind);
    QCOMPARE(control->parentWidget()->objectName(), QString::fromLatin1(expected.container));
    const QRect pixels(expected.twips.x() / 15, expected.twips.y() / 15, expected.twips.width() / 15,
                       expected.twips.height() / 15);
    QCOMPARE(control->geometry(), pixels);
    QCOMPARE(textOf(control), QString::fromUtf8(expected.text));
    QCOMPARE(control->toolTip(), QString::fromUtf8(expected.toolTip));
    QCOMPARE(control->isHidden(), expected.hidden);
    QCOMPARE(!control->isEnabledTo(control->parentWidget()), expected.disabled);
}

void StartupTest::earlierInTheTableLiesInFront()
{
    Window window;
    // Among the controls of one container, a later sibling in children() is drawn above.
    for (int row = 0; row + 1 < int(std::size(kControls)); ++row) {
        for (int later = row + 1; later < int(std::size(kControls)); ++later) {
            if (qstrcmp(kControls[row].container, kControls[later].container) != 0)
                continue;
            auto* front = window.control<QWidget>(kControls[row].name);
            auto* back = window.control<QWidget>(kControls[later].name);
            const QObjectList& siblings = front->parentWidget()->children();
            QVERIFY2(siblings.indexOf(front) > siblings.indexOf(back),
                     qPrintable(QStringLiteral("%1 behind %2").arg(front->objectName(), back->objectName())));
        }
    }
}

void StartupTest::variablesAndSettingsStartAsLoaded()
{
    Window window;
    QCOMPARE(window->FirstSim, 1.0f);
    QCOMPARE(window->LenLine, 65535.0f);
    QCOMPARE(window->NewFileName, QString());
    QCOMPARE(window->ViewFileName, QString());
    QCOMPARE(window->OutFileReadPos, 0.0);
    QCOMPARE(window->OutNumLine, 0.0);
    QCOMPARE(window->cldFileName.FileName, QString());
    QCOMPARE(window->cldFileName.DialogTitle, QStringLiteral("Файл для чтения"));
    QCOMPARE(window->cldFileName.Filter, QStringLiteral("Текстовые (*.txt)|*.txt"));

    auto* cboType = window.control<QComboBox>("cboType");
    QCOMPARE(cboType->currentIndex(), -1);
    QVERIFY(!cboType->isEditable());
    const QStringList types{QStringLiteral("Поиск и замена"), QStringLiteral("Удалить строки,содержащие..."),
                            QStringLiteral("Удалить пустые строки"), QStringLiteral("Добавить в каждую строку"),
                            QStringLiteral("Удалить до конца строки")};
    QCOMPARE(cboType->count(), types.size());
    for (int i = 0; i < types.size(); ++i)
        QCOMPARE(cboType->itemText(i), types[i]);

    auto* lstInIni = window.control<QListWidget>("lstInIni");
    const QStringList options{QStringLiteral("Начиная с ...  символа строки"),
                              QStringLiteral("Искать в строке из ...  символов"), QStringLiteral("Не учитывать регистр")};
    QCOMPARE(lstInIni->count(), options.size());
    for (int i = 0; i < options.size(); ++i) {
        QCOMPARE(lstInIni->item(i)->text(), options[i]);
        QVERIFY(lstInIni->item(i)->flags().testFlag(Qt::ItemIsUserCheckable));
        QCOMPARE(lstInIni->item(i)->checkState(), Qt::Unchecked);
    }

    QVERIFY(!window.control<QCheckBox>("chkCut")->isChecked());
    QVERIFY(!window.control<QCheckBox>("chkDel")->isChecked());
    QCOMPARE(window.control<QLineEdit>("txtSmooth")->maxLength(), 5);
    auto* cboOutParam = window.control<QComboBox>("cboOutParam");
    QVERIFY(cboOutParam->isEditable());
    QCOMPARE(cboOutParam->count(), 0);
    QCOMPARE(window.control<QPushButton>("cmdStart")->property("Tag").toString(), QStringLiteral("0"));

    auto* scroll = window.control<QScrollBar>("vsOutFileReadPos");
    QCOMPARE(scroll->minimum(), 1);
    QCOMPARE(scroll->maximum(), 100);
    QCOMPARE(scroll->value(), 1);
    QCOMPARE(scroll->pageStep(), 6);
    QCOMPARE(scroll->singleStep(), 1);

    auto* txtOut = window.control<QPlainTextEdit>("txtOut");
    QVERIFY(txtOut->isReadOnly());
    QCOMPARE(txtOut->lineWrapMode(), QPlainTextEdit::NoWrap);
    QCOMPARE(txtOut->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(txtOut->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    auto* cmdOpen = window.control<QPushButton>("cmdOpen");
    QCOMPARE(cmdOpen->iconSize(), QSize(18, 16));
    QVERIFY(!cmdOpen->icon().pixmap(QSize(18, 16)).isNull());
}

void StartupTest::focusStartsOnStartAndTabVisitsOpenAndPreview()
{
    Window window;
    auto* cmdStart = window.control<QWidget>("cmdStart");
    QCOMPARE(QApplication::focusWidget(), cmdStart);
    const char* const expected[] = {"cmdOpen", "txtOut", "cmdStart", "cmdOpen"};
    for (const char* next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString::fromLatin1(next));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), cmdStart);
}

void StartupTest::windowHasAFixedClientAreaAndNoMinimiseOrMaximise()
{
    Window window;
    QCOMPARE(window->windowTitle(), QStringLiteral("Линотвор"));
    QCOMPARE(window->centralWidget()->size(), QSize(702, 373));
    QCOMPARE(window->centralWidget()->y(), window->menuBar()->height());
    QCOMPARE(window->minimumSize(), window->maximumSize());
    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(window->windowIcon().availableSizes().value(0), QSize(32, 32));
}

void StartupTest::menuHasTheHelpItems()
{
    Window window;
    const QList<QAction*> bar = window->menuBar()->actions();
    QCOMPARE(bar.size(), 2);   // the Text menu, then Help
    QCOMPARE(bar[0]->menu()->objectName(), QStringLiteral("mnuText"));
    QMenu* mnuHelp = bar[1]->menu();
    QCOMPARE(mnuHelp->objectName(), QStringLiteral("mnuHelp"));
    QCOMPARE(mnuHelp->title(), QStringLiteral("&Помощь"));
    const QList<QAction*> items = mnuHelp->actions();
    QCOMPARE(items.size(), 2);
    QCOMPARE(items[0]->objectName(), QStringLiteral("mnuOrder"));
    QCOMPARE(items[0]->text(), QStringLiteral("&Порядок работы"));
    QCOMPARE(items[0]->shortcut(), QKeySequence(Qt::Key_F1));
    QCOMPARE(items[1]->objectName(), QStringLiteral("mnuAbout"));
    QCOMPARE(items[1]->text(), QStringLiteral("&О программе..."));
    QVERIFY(items[1]->shortcut().isEmpty());
}

void StartupTest::fontsAndColoursShowCyrillic()
{
    Window window;
    struct FontRow {
        const char* name;
        const char* family;
        double points;
        bool bold;
        const char* substitute;
    };
    const FontRow rows[] = {
        {"txtOut", "Courier New", 8.25, false, "Liberation Mono"},
        {"lblOst", "MS Sans Serif", 12, true, "Liberation Sans"},
        {"lblZameny", "MS Sans Serif", 12, true, "Liberation Sans"},
        {"Label6", "Liberation Sans", 8, false, "Liberation Sans"},   // the default font
        {"cmdStart", "Liberation Sans", 8, false, "Liberation Sans"},
    };
    for (const FontRow& row : rows) {
        const QFont font = window.control<QWidget>(row.name)->font();
        QCOMPARE(font.family(), QString::fromLatin1(row.family));
        QCOMPARE(font.pointSizeF(), row.points);
        QCOMPARE(font.bold(), row.bold);
        QCOMPARE(QFontInfo(font).family(), QString::fromLatin1(row.substitute));
        QVERIFY(QFontMetrics(font).inFont(QChar(0x0416)));   // Ж
    }

    const auto textColour = [&](const char* name) {
        return window.control<QLabel>(name)->palette().color(QPalette::WindowText);
    };
    QCOMPARE(textColour("lblNameFile"), QColor(0, 0, 255));
    QCOMPARE(textColour("lblOst"), QColor(255, 0, 0));
    QCOMPARE(textColour("lblZameny"), QColor(255, 0, 0));
    QCOMPARE(textColour("Label6"), window->palette().color(QPalette::WindowText));
}

void StartupTest::timerTicksEverySecondFromCreation()
{
    Window window;
    auto* timer = window.control<QTimer>("Timer1");
    QVERIFY(timer);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 1000);
    QVERIFY(!timer->isSingleShot());
}

QTEST_MAIN(StartupTest)
#include "test_startup.moc"
