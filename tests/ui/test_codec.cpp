// The code page boundary: file bytes to widget text and back, and text inputs that refuse
// characters without a Windows-1251 code.
#include "core/failure.h"
#include "kit/fixture.h"
#include "ui/codec.h"
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTest>

using namespace linotvor;
using namespace linotvor::testing;

// Checks the Windows-1251 conversions as plain functions first and then through the widgets that
// depend on them. The table-driven tests take their rows from the _data slot of the same name,
// which Qt Test runs beforehand. Conversion is tried in both directions, and text without a code
// must give a refusal, an exception or -1, not a substitute. The last test types into a real main
// window and reads the beeps counted by its scripted platform.
class CodecTest : public QObject {
    Q_OBJECT

private slots:
    void everyByteComesBackAsItself();
    void lettersHaveTheirCodePageCodes_data();
    void lettersHaveTheirCodePageCodes();
    void foreignCharactersAreNeverReplaced_data();
    void foreignCharactersAreNeverReplaced();
    void inputsRefuseForeignCharactersWithABeep_data();
    void inputsRefuseForeignCharactersWithABeep();
};

void CodecTest::everyByteComesBackAsItself()
{
    std::string bytes;
    // Bytes above 127 are part of the round trip, so the control codes, the ASCII half and the
    // Cyrillic half are all covered by one string.
    for (int code = 0; code < 256; ++code)
        bytes.push_back(static_cast<char>(code));
    const QString text = codec::toWidgetText(CodePage::Windows1251, bytes);
    QCOMPARE(text.size(), 256);
    QCOMPARE(codec::fromWidgetText(CodePage::Windows1251, text), bytes);
    // Position and code coincide because byte n became character n: text.mid(192, 1) must give 192
    // again.
    for (int code = 0; code < 256; ++code)
        QCOMPARE(codec::characterCode(CodePage::Windows1251, text.mid(code, 1)), code);
}

void CodecTest::lettersHaveTheirCodePageCodes_data()
{
    QTest::addColumn<QString>("character");
    QTest::addColumn<int>("code");
    QTest::newRow("А") << QStringLiteral("А") << 0xC0;
    QTest::newRow("я") << QStringLiteral("я") << 0xFF;
    QTest::newRow("Ё") << QStringLiteral("Ё") << 0xA8;
    QTest::newRow("ё") << QStringLiteral("ё") << 0xB8;
    QTest::newRow("№") << QStringLiteral("№") << 0xB9;
    QTest::newRow("€") << QStringLiteral("€") << 0x88;
    QTest::newRow("CR") << QStringLiteral("\r") << 13;
    QTest::newRow("z") << QStringLiteral("z") << int('z');
}

void CodecTest::lettersHaveTheirCodePageCodes()
{
    QFETCH(QString, character);
    QFETCH(int, code);
    QCOMPARE(codec::characterCode(CodePage::Windows1251, character), code);
    // The way back starts from a single byte: 0xC0 alone must become "А", so a row fails if either
    // direction is wrong.
    QCOMPARE(codec::toWidgetText(CodePage::Windows1251, std::string(1, static_cast<char>(code))), character);
}

void CodecTest::foreignCharactersAreNeverReplaced_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("Chinese") << QStringLiteral("ab中");
    QTest::newRow("outside the BMP") << QStringLiteral("😀");
    QTest::newRow("Latin A with macron") << QStringLiteral("Ā");
    QTest::newRow("the substitute's own code point") << QStringLiteral("\uFFFD");
}

void CodecTest::foreignCharactersAreNeverReplaced()
{
    QFETCH(QString, text);
    QVERIFY(!codec::canHold(CodePage::Windows1251, text));
    QVERIFY_THROWS_EXCEPTION(Failure, codec::fromWidgetText(CodePage::Windows1251, text));
    // The last UTF-16 unit is the foreign one in each row. For the emoji it is only the second
    // half of a surrogate pair, which has no code either.
    QCOMPARE(codec::characterCode(CodePage::Windows1251, text.right(1)), -1);
    QVERIFY(codec::canHold(CodePage::Windows1251, QStringLiteral("Жук и ёж")));
}

void CodecTest::inputsRefuseForeignCharactersWithABeep_data()
{
    QTest::addColumn<QString>("input");
    QTest::newRow("cboInParam") << QStringLiteral("cboInParam");
    QTest::newRow("cboInParam1") << QStringLiteral("cboInParam1");
    QTest::newRow("cboOutParam") << QStringLiteral("cboOutParam");
}

void CodecTest::inputsRefuseForeignCharactersWithABeep()
{
    QFETCH(QString, input);
    Window window;
    // No file is opened here, so the frames are shown by hand; a control inside a hidden parent
    // could not take the focus.
    window.control<QWidget>("frmAll")->show();
    window.control<QWidget>("frmIn1")->show();
    auto* widget = window->findChild<QWidget*>(input);
    auto* box = qobject_cast<QComboBox*>(widget);
    // An editable combo box keeps its text in an inner line edit, so that is what gets read; a
    // plain line edit serves as itself.
    QLineEdit* edit = box ? box->lineEdit() : qobject_cast<QLineEdit*>(widget);
    QVERIFY(edit);
    widget->setFocus();

    typeText(widget, QStringLiteral("Жук"));
    QCOMPARE(edit->text(), QStringLiteral("Жук"));
    QCOMPARE(window.platform.beeps, 0);

    typeText(widget, QStringLiteral("中"));
    QCOMPARE(edit->text(), QStringLiteral("Жук"));
    QCOMPARE(window.platform.beeps, 1);

    edit->insert(QStringLiteral("ёж中"));   // a paste of mixed text is refused as a whole
    QCOMPARE(edit->text(), QStringLiteral("Жук"));
    QCOMPARE(window.platform.beeps, 2);

    // Text that fits still goes in after two refusals, and the beep count stays at 2.
    edit->insert(QStringLiteral(" ёж"));
    QCOMPARE(edit->text(), QStringLiteral("Жук ёж"));
    QCOMPARE(window.platform.beeps, 2);
}

QTEST_MAIN(CodecTest)
#include "test_codec.moc"
