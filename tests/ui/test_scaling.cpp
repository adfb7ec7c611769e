// The main window on screens of 96, 144 and 192 dots per inch: the layout scales as a whole, every
// caption fits its control, and no two controls overlap but those the layout puts on one place.
// A process takes its scale when its application starts, so each row runs this program again on
// one screen, and the checks run there.
#include "kit/controls.h"
#include "kit/fixture.h"
#include "ui/fonts.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <set>
#include <utility>

using namespace linotvor;
using namespace linotvor::testing;

namespace {

// Set for a child: the device pixel ratio its screen is to give.
constexpr char kScaleVariable[] = "LINOTVOR_TEST_SCALE";

// Pairs the layout itself puts on one place: Stop over Start, the two input panels, and the
// preview's right border under its scroll bar (one pixel).
const std::set<std::pair<QString, QString>> kSharedPlaces{
    {QStringLiteral("cmdStart"), QStringLiteral("cmdStop")},
    {QStringLiteral("frmIn"), QStringLiteral("frmIn1")},
    {QStringLiteral("txtOut"), QStringLiteral("vsOutFileReadPos")},
};

QString describe(const QRect& r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QList<QWidget*> controlsOf(const frmLiner& window)
{
    QList<QWidget*> controls;
    for (const ControlRow& place : kControls)
        controls.append(window.findChild<QWidget*>(QString::fromLatin1(place.name)));
    return controls;
}

constexpr int kCaptionFlags = Qt::TextShowMnemonic;

// Where a label's words land: broken at blanks to its width, from its top left corner.
QRect labelInk(const QLabel& label)
{
    const QRect room = label.contentsRect();
    return label.fontMetrics().boundingRect(room, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, label.text());
}

// The part of a control that shows: a label's words, the whole of any other control.
QRect inkInContainer(const QWidget& control)
{
    if (auto* label = qobject_cast<const QLabel*>(&control))
        return labelInk(*label).translated(control.pos());
    return control.geometry();
}

QRect checkBoxRoom(const QCheckBox& box)
{
    QStyleOptionButton option;
    option.initFrom(&box);
    option.text = box.text();
    QRect room = box.style()->subElementRect(QStyle::SE_CheckBoxContents, &option, &box);
    room.setRight(box.rect().right());
    return room;
}

QRect buttonRoom(const QPushButton& button)
{
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    return button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
}

// Rows of device pixels in which the caption is painted: those where the control painted with
// its caption differs from the control painted without one.
int captionRows(QAbstractButton& control)
{
    const QImage with = control.grab().toImage();
    const QString caption = control.text();
    control.setText(QString());
    const QImage without = control.grab().toImage();
    control.setText(caption);
    int rows = 0;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            if (with.pixel(x, y) != without.pixel(x, y)) {
                ++rows;
                break;
            }
        }
    }
    return rows;
}

// A caption that needs more than one line must be painted on more than one: a control that
// paints it on one line cuts it off. The pictures are in device pixels, so the rows scale too.
QString paintedLinesFault(QAbstractButton& control, const QRect& room)
{
    const QFontMetrics metrics = control.fontMetrics();
    if (metrics.size(kCaptionFlags, control.text()).width() <= room.width())
        return {};
    if (captionRows(control) > metrics.height() * control.devicePixelRatioF())
        return {};
    return QStringLiteral("%1: \"%2\" is wider than %3 but is painted on one line").arg(control.objectName(), control.text())
        .arg(room.width());
}

// Whether a control's caption shows whole; the reason when it does not.
QString captionFault(QWidget& control)
{
    const QString name = control.objectName();
    const auto tooWide = [&](const QString& caption, const QRect& need, const QRect& room) {
        return QStringLiteral("%1: \"%2\" needs %3 but has %4").arg(name, caption, describe(need), describe(room));
    };
    if (auto* label = qobject_cast<QLabel*>(&control)) {
        const QRect need = labelInk(*label);
        return label->contentsRect().contains(need) ? QString() : tooWide(label->text(), need, label->contentsRect());
    }
    if (auto* button = qobject_cast<QPushButton*>(&control)) {
        if (button->text().isEmpty())
            return {};
        const QRect room = buttonRoom(*button);
        const QRect need = button->fontMetrics().boundingRect(room, Qt::AlignCenter | Qt::TextWordWrap | kCaptionFlags,
                                                              button->text());
        if (!room.contains(need))
            return tooWide(button->text(), need, room);
        return paintedLinesFault(*button, room);
    }
    if (auto* box = qobject_cast<QCheckBox*>(&control)) {
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        if (!box->rect().contains(indicator))
            return QStringLiteral("%1: its box %2 is cut by %3").arg(name, describe(indicator), describe(box->rect()));
        if (name == QLatin1String("chkDel"))
            return {};   // only as wide as its box: the caption is not meant to show
        const QRect room = checkBoxRoom(*box);
        const QRect need = box->fontMetrics().boundingRect(room, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap
                                                                     | kCaptionFlags, box->text());
        if (!room.contains(need))
            return tooWide(box->text(), need, room);
        return paintedLinesFault(*box, room);
    }
    if (auto* frame = qobject_cast<QGroupBox*>(&control)) {
        if (frame->title().isEmpty())
            return {};
        QStyleOptionGroupBox option;
        option.initFrom(frame);
        option.text = frame->title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        const QRect room = frame->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, frame);
        // One line: its ascent and descent, without the leading below it.
        const QSize need(frame->fontMetrics().size(kCaptionFlags, frame->title()).width(), frame->fontMetrics().height());
        if (room.width() < need.width() || room.height() < need.height() || !frame->rect().contains(room))
            return tooWide(frame->title(), QRect(room.topLeft(), need), room);
        return {};
    }
    if (auto* list = qobject_cast<QComboBox*>(&control)) {
        QStyleOptionComboBox option;
        option.initFrom(list);
        option.editable = list->isEditable();
        const QRect room = list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
        for (int i = 0; i < list->count(); ++i) {
            const QSize need = list->fontMetrics().size(0, list->itemText(i));
            if (need.width() > room.width() || need.height() > room.height())
                return tooWide(list->itemText(i), QRect(room.topLeft(), need), room);
        }
        return {};
    }
    if (auto* list = qobject_cast<QListWidget*>(&control)) {
        for (int i = 0; i < list->count(); ++i) {
            const QRect item = list->visualItemRect(list->item(i));
            if (!list->viewport()->rect().contains(item))
                return tooWide(list->item(i)->text(), item, list->viewport()->rect());
            const int needed = list->sizeHintForColumn(0);
            if (needed > list->viewport()->width())
                return tooWide(list->item(i)->text(), QRect(0, 0, needed, item.height()), list->viewport()->rect());
        }
        return {};
    }
    return {};
}

// The first row, in pixels of the frame, where its border runs right of its title: the frame is
// painted alone, without the controls inside it.
int frameBorderRow(QGroupBox& frame)
{
    const qreal ratio = frame.devicePixelRatioF();
    QImage picture(frame.size() * ratio, QImage::Format_RGB32);
    picture.setDevicePixelRatio(ratio);
    frame.render(&picture, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    const int x = qRound((frame.width() - 8) * ratio);
    const QRgb background = picture.pixel(x, 0);
    for (int y = 0; y < picture.height(); ++y) {
        if (picture.pixel(x, y) != background)
            return qFloor(y / ratio);
    }
    return frame.height();
}

// One line each: QtTest cuts long messages short.
void report(const QStringList& faults)
{
    for (const QString& fault : faults)
        qWarning("%s", qPrintable(fault));
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults").arg(faults.size())));
}

// The window as the program shows it, with the settings frame and both panels shown so that
// every control is laid out and painted.
class ShownWindow : public Window {
public:
    ShownWindow()
    {
        for (const char* name : {"frmAll", "frmIn1", "frmIn", "cmdReName", "cmdStop"})
            control<QWidget>(name)->setVisible(true);
        QApplication::processEvents();
    }
};

} // namespace

// The checks at the scale of this process.
class OneScale : public QObject {
    Q_OBJECT

private slots:
    void windowIsDrawnAtTheScreensScale();
    void controlsKeepTheirPlaces();
    void captionsFitTheirControls();
    void changingCaptionsFit();
    void controlsDoNotOverlap();
    void controlsLieInsideTheirFrames();
};

void OneScale::windowIsDrawnAtTheScreensScale()
{
    ShownWindow window;
    const qreal expected = qEnvironmentVariable(kScaleVariable).toDouble();
    QCOMPARE(window->devicePixelRatioF(), expected);
    QWidget* client = window->centralWidget();
    QCOMPARE(client->size(), QSize(702, 373));
    const QPixmap picture = client->grab();
    QCOMPARE(picture.size(), QSize(qRound(702 * expected), qRound(373 * expected)));
    // The icon has a picture for the screen's pixels, not one stretched from 32 x 32.
    const QPixmap icon = window->windowIcon().pixmap(QSize(32, 32), expected);
    QCOMPARE(icon.size(), QSize(qRound(32 * expected), qRound(32 * expected)));
}

void OneScale::controlsKeepTheirPlaces()
{
    ShownWindow window;
    for (const ControlRow& place : kControls) {
        auto* control = window.control<QWidget>(place.name);
        QVERIFY2(control, place.name);
        const QRect& t = place.twips;
        QCOMPARE(control->geometry(), QRect(t.x() / 15, t.y() / 15, t.width() / 15, t.height() / 15));
    }
}

void OneScale::captionsFitTheirControls()
{
    ShownWindow window;
    QStringList faults;
    for (QWidget* control : controlsOf(*window)) {
        control->ensurePolished();
        const QString fault = captionFault(*control);
        if (!fault.isEmpty())
            faults.append(fault);
    }
    for (QAction* menu : window->menuBar()->actions()) {
        const QRect place = window->menuBar()->actionGeometry(menu);
        const QSize need = window->menuBar()->fontMetrics().size(kCaptionFlags, menu->text());
        if (place.width() < need.width() || !window->menuBar()->rect().contains(place))
            faults.append(QStringLiteral("menu \"%1\" needs %2 but has %3").arg(menu->text(), describe(QRect(place.topLeft(), need)),
                                                                                 describe(place)));
    }
    report(faults);
}

void OneScale::changingCaptionsFit()
{
    ShownWindow window;
    const std::pair<const char*, QString> widest[] = {
        {"lblOst", QStringLiteral("100%")},
        {"lblZameny", QStringLiteral("2147483647 раз")},
        {"cmdTxtView", QStringLiteral("Показать преобразованный файл")},   // while the source shows
    };
    for (const auto& [name, caption] : widest) {
        QWidget* control = window.control<QWidget>(name);
        if (auto* label = qobject_cast<QLabel*>(control))
            label->setText(caption);
        else
            qobject_cast<QPushButton*>(control)->setText(caption);
        QCOMPARE(captionFault(*control), QString());
    }
}

void OneScale::controlsDoNotOverlap()
{
    ShownWindow window;
    const QList<QWidget*> controls = controlsOf(*window);
    QStringList faults;
    for (QWidget* one : controls) {
        for (QWidget* other : controls) {
            if (one->parentWidget() != other->parentWidget() || one->objectName() >= other->objectName())
                continue;
            if (kSharedPlaces.count({one->objectName(), other->objectName()}))
                continue;
            if (inkInContainer(*one).intersects(inkInContainer(*other)))
                faults.append(QStringLiteral("%1 %2 overlaps %3 %4").arg(one->objectName(), describe(inkInContainer(*one)),
                                                                       other->objectName(), describe(inkInContainer(*other))));
        }
    }
    report(faults);
    for (const auto& [one, other] : kSharedPlaces)   // the shared places really are shared
        QVERIFY(window.control<QWidget>(qPrintable(one))->geometry().intersects(window.control<QWidget>(qPrintable(other))->geometry()));
}

void OneScale::controlsLieInsideTheirFrames()
{
    ShownWindow window;
    QStringList faults;
    for (QWidget* control : controlsOf(*window)) {
        QWidget* container = control->parentWidget();
        if (!container->rect().contains(control->geometry()))
            faults.append(QStringLiteral("%1 %2 leaves %3").arg(control->objectName(), describe(control->geometry()),
                                                                container->objectName()));
        auto* frame = qobject_cast<QGroupBox*>(container);
        if (!frame || frame->title().isEmpty())
            continue;
        QStyleOptionGroupBox option;
        option.initFrom(frame);
        option.text = frame->title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        const QRect room = frame->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, frame);
        const QRect title = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter,
                                                frame->fontMetrics().size(kCaptionFlags, frame->title()), room);
        if (inkInContainer(*control).intersects(title))
            faults.append(QStringLiteral("%1 %2 covers the title of %3 %4").arg(control->objectName(),
                                                                                describe(inkInContainer(*control)),
                                                                                frame->objectName(), describe(title)));
        const int border = frameBorderRow(*frame);
        if (inkInContainer(*control).top() <= border)
            faults.append(QStringLiteral("%1 %2 is crossed by the border of %3 at row %4").arg(control->objectName(),
                                                                                             describe(inkInContainer(*control)),
                                                                                             frame->objectName()).arg(border));
    }
    report(faults);
}

// Runs the checks once per screen, each in a process of its own.
class EveryScale : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void layoutHoldsAtThisScale_data();
    void layoutHoldsAtThisScale();

private:
    QTemporaryDir screens_;
};

void EveryScale::initTestCase()
{
    QVERIFY(screens_.isValid());
    // Offscreen screens of a given density: Qt scales by their dots per inch over 96.
    for (int dpi : {144, 192}) {
        QFile file(screens_.filePath(QStringLiteral("%1.json").arg(dpi)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1920, "height": 1200,
                                     "logicalDpi": %1, "logicalBaseDpi": 96, "dpr": 1}]})")
                       .arg(dpi).toUtf8());
    }
}

void EveryScale::layoutHoldsAtThisScale_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("scaleFactor");
    QTest::addColumn<QString>("ratio");
    const QString plain = QStringLiteral("offscreen");
    const auto screen = [&](int dpi) { return plain + QStringLiteral(":configfile=") + screens_.filePath(QStringLiteral("%1.json").arg(dpi)); };
    QTest::newRow("96 dpi") << plain << QString() << QStringLiteral("1");
    QTest::newRow("144 dpi screen") << screen(144) << QString() << QStringLiteral("1.5");
    QTest::newRow("192 dpi screen") << screen(192) << QString() << QStringLiteral("2");
    QTest::newRow("scale factor 1.5") << plain << QStringLiteral("1.5") << QStringLiteral("1.5");
    QTest::newRow("scale factor 2") << plain << QStringLiteral("2") << QStringLiteral("2");
}

void EveryScale::layoutHoldsAtThisScale()
{
    QFETCH(QString, platform);
    QFETCH(QString, scaleFactor);
    QFETCH(QString, ratio);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* inherited : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_ENABLE_HIGHDPI_SCALING",
                                  "QT_FONT_DPI", "QT_USE_PHYSICAL_DPI"})
        environment.remove(QString::fromLatin1(inherited));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    if (!scaleFactor.isEmpty())
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), scaleFactor);
    environment.insert(QString::fromLatin1(kScaleVariable), ratio);
    if (!environment.contains(QStringLiteral("XDG_RUNTIME_DIR")))
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), screens_.path());

    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(-1));
    const QByteArray output = child.readAll();
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fwrite(output.constData(), 1, std::size_t(output.size()), stdout);
        QFAIL("the checks failed at this scale");
    }
}

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsSet(kScaleVariable)) {
        QApplication application(argc, argv);
        installProgramFonts();
        OneScale checks;
        return QTest::qExec(&checks, argc, argv);
    }
    QCoreApplication application(argc, argv);
    EveryScale rows;
    return QTest::qExec(&rows, argc, argv);
}

#include "test_scaling.moc"
