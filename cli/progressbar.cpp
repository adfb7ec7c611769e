/*
 * Keeps one terminal line current by erasing and rewriting it. Starting or updating builds the
 * text from the captions and the stored name, then draws it in the locale's codeset. Finishing
 * erases the line only if something was drawn since the last finish.
 */
#include "cli/progressbar.h"
#include "cli/locale.h"
#include "cli/output.h"
#include "core/numbers.h"
#include <algorithm>

namespace linotvor::cli {
namespace {

constexpr int kBarWidth = 30;
constexpr std::chrono::milliseconds kRedrawInterval{100};   // smooth to the eye, cheap for the run

} // namespace

QString progressLine(const QString& percentCaption, const QString& countCaption, const QString& name)
{
    const double percent = std::clamp(TextToNumber(percentCaption.toStdString()), 0.0, 100.0);
    // Truncated: 42% gives 12.6, so 12 marks and 18 dots; the clamp above keeps both counts within
    // 0 to 30.
    const int filled = static_cast<int>(percent * kBarWidth / 100);
    return QStringLiteral("[") + QString(filled, QLatin1Char('#')) + QString(kBarWidth - filled, QLatin1Char('.'))
           + QStringLiteral("] ") + percentCaption.trimmed().rightJustified(4) + QStringLiteral("  ")
           + countCaption.trimmed() + QStringLiteral("  ") + name;
}

ProgressBar::ProgressBar(int fd, bool shown, QByteArray codeset) : fd_(fd), shown_(shown), codeset_(std::move(codeset)) {}

void ProgressBar::start(const QString& name)
{
    name_ = name;
    // Forced, so a new file's name appears even within 100 ms of the previous draw.
    update(QStringLiteral("0%"), QStringLiteral("0 раз"), true);
}

void ProgressBar::update(const QString& percentCaption, const QString& countCaption, bool now)
{
    if (!shown_)
        return;
    const Clock::time_point time = Clock::now();
    if (!now && time - lastDraw_ < kRedrawInterval)
        return;
    lastDraw_ = time;
    draw(progressLine(percentCaption, countCaption, name_));
}

void ProgressBar::finish()
{
    if (shown_ && drawn_)
        writeAll(fd_, "\r\033[K");
    drawn_ = false;
}

void ProgressBar::draw(const QString& line)
{
    writeAll(fd_, "\r\033[K" + toLocale(line, codeset_));
    drawn_ = true;
}

} // namespace linotvor::cli
