#include "ui/frmAbout.h"
#include "ui/accessibility.h"
#include "ui/bannerclock.h"
#include "ui/twips.h"
#include "files/version.h"
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QWindow>

namespace linotvor {
namespace {

const QString kWebAddress = QStringLiteral("https://linotvor.example/");

QString blanks(int count) { return QString(count, QLatin1Char(' ')); }

// One caption: each run of blanks pushes the part after it onto a line of its own.
QString descriptionText()
{
    return blanks(8) + QStringLiteral("Программа для обработки") + blanks(29)
        + QStringLiteral("текстовых файлов.") + blanks(40) + QStringLiteral("Разработчики Линотвора")
        + blanks(43) + QStringLiteral("linotvor@example.org") + blanks(49) + QStringLiteral("Версия ") + QLatin1String(kVersion);
}

QFont boldFont(const QString& family, qreal points, bool italic = false)
{
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(true);
    f.setItalic(italic);
    return f;
}

void setTextColour(QWidget& widget, const QColor& colour)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, colour);
    widget.setPalette(palette);
}

} // namespace

frmAbout::frmAbout(QWidget& owner, BannerClock& clock)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      owner_(owner), ownerFocus_(owner.focusWidget()), clock_(clock)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("О программе \"Линотвор\""));
    setFixedSize(twipsRect(0, 0, 7170, 2595).size());
    createControls();
}

void frmAbout::createControls()
{
    // Created from the back to the front: a later sibling lies over an earlier one.
    auto image = [this](std::size_t index) {
        auto* picture = new QLabel(this);
        picture->setObjectName(QStringLiteral("ban1_%1").arg(index));
        picture->setPixmap(QPixmap(QStringLiteral(":/banner/%1.gif").arg(index)));
        picture->setToolTip(kWebAddress);
        picture->setGeometry(twipsRect(195, 150, 1320, 465));
        picture->hide();
        ban1[index] = picture;
    };
    auto label = [this](const char* name, const QString& text, const QRect& place) {
        auto* caption = new QLabel(text, this);
        caption->setObjectName(QLatin1String(name));
        caption->setGeometry(place);
        caption->setWordWrap(true);
        caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return caption;
    };

    image(0);
    Label1 = label("Label1", descriptionText(), twipsRect(2520, 90, 4515, 1410));
    Label1->setFont(boldFont(QStringLiteral("Arial"), 12));
    setTextColour(*Label1, QColor(0, 0, 255));
    Label2 = label("Label2", QStringLiteral("Основная тематика           сайта :"), twipsRect(225, 855, 1950, 645));
    Label2->setFont(boldFont(QStringLiteral("Arial"), 9.75));
    setTextColour(*Label2, QColor(255, 0, 0));
    Label3 = label("Label3", QStringLiteral("Обработка текстовых файлов"), twipsRect(225, 1620, 6810, 375));
    Label3->setFont(boldFont(QStringLiteral("Arial"), 12));
    setTextColour(*Label3, QColor(0, 255, 255));
    for (std::size_t index = 1; index < ban1.size(); ++index)
        image(index);

    Text1 = new QLineEdit(kWebAddress, this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setFont(boldFont(QStringLiteral("Comic Sans MS"), 12, true));
    Text1->setGeometry(twipsRect(180, 2115, 4425, 375));

    cmdOk = new QPushButton(QStringLiteral("Ok"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setAutoDefault(false);
    cmdOk->setDefault(false);
    cmdOk->setGeometry(twipsRect(5625, 2115, 1455, 375));
    connect(cmdOk, &QPushButton::clicked, this, &frmAbout::cmdOk_Click);

    setTabOrder(Text1, cmdOk);
    nameControls(*this, {{Text1, ban1[0]}});   // the address box is named as the banner's pictures are
}

void frmAbout::showOverOwner()
{
    QRect place(QPoint(), size());
    place.moveCenter(owner_.geometry().center());
    setGeometry(place);
    // Transient for the main window, which is disabled meanwhile: the window manager keeps this
    // window in front of it, whatever is clicked there. (X11 marks only dialogs and the like as
    // transient, hence the window's dialog type.)
    winId();
    if (QWindow* ownerWindow = owner_.window()->windowHandle())
        windowHandle()->setTransientParent(ownerWindow);
    show();
    // Not activateWindow(): a window transient for the active one counts as active already.
    windowHandle()->requestActivate();
    Text1->setFocus();
}

bool frmAbout::stand(std::chrono::milliseconds span)
{
    clock_.wait(span, [this] { return isVisible(); });
    return isVisible();
}

void frmAbout::animateBanner()
{
    // Each next image is shown before the current one is hidden, so after the first the banner
    // is never empty; nothing is touched once the window has gone.
    for (;;) {
        if (!stand(kShortStand))
            return;
        ban1[7]->hide();
        for (std::size_t index = 0; index + 1 < ban1.size(); ++index) {
            ban1[index]->show();
            if (!stand(kLongStand))
                return;
            ban1[index + 1]->show();
            ban1[index]->hide();
        }
    }
}

void frmAbout::cmdOk_Click()
{
    // Whoever showed the window discards it once its banner sees it hidden.
    hide();
    owner_.setEnabled(true);
    owner_.activateWindow();
    // Disabling the main window took the focus from its control: give it back to that one.
    if (ownerFocus_ && ownerFocus_->isEnabled() && ownerFocus_->isVisible())
        ownerFocus_->setFocus();
    else
        owner_.setFocus();
}

void frmAbout::closeEvent(QCloseEvent* event)
{
    // The window offers no close of its own; whatever closes it acts as Ok.
    if (isVisible())
        cmdOk_Click();
    event->accept();
}
} // namespace linotvor
