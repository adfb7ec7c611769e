#pragma once
// The progress of one file's run on a terminal: a bar, the percentage and the count, redrawn in
// place on standard error. Nothing at all when standard error is not a terminal.
#include <QByteArray>
#include <QString>
#include <chrono>

namespace linotvor::cli {

// One state of the bar: `percentCaption` and `countCaption` are the window's two captions
// ("42%", " 5 раз"); the bar fills by the percentage.
QString progressLine(const QString& percentCaption, const QString& countCaption, const QString& name);

class ProgressBar {
public:
    ProgressBar(int fd, bool shown, QByteArray codeset);

    void start(const QString& name);
    // Redrawn at most a few times a second, unless `now` asks for it at once.
    void update(const QString& percentCaption, const QString& countCaption, bool now = false);
    // Takes the bar off the line, so that the next message starts on a clean one.
    void finish();

private:
    using Clock = std::chrono::steady_clock;
    void draw(const QString& line);

    int fd_;
    bool shown_;
    bool drawn_ = false;
    QByteArray codeset_;
    QString name_;
    Clock::time_point lastDraw_{};
};

} // namespace linotvor::cli
