// The same ~500 MB run through the real main window (offscreen) and through the core with a null
// window, and the open's line count against wc -l, all in one invocation on one file. Prints
// key=value lines: window_vs_core (target >= 0.9), count_vs_wc (target >= 0.3), stop_seen_ms (a
// Stop click posted at a random moment until its handler runs; target <= 100) and stop_latency_ms
// (until the run has ended: that adds the last flush, which the kernel may hold back while it
// writes out what the run wrote before).
#include "bench/benchkit.h"
#include "core/channels.h"
#include "core/run.h"
#include "ui/fonts.h"
#include "ui/frmLiner.h"
#include "ui/qtplatform.h"
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

namespace fs = std::filesystem;
using namespace linotvor;
using namespace linotvor::bench;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kStopTrials = 5;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

LineSettings searchAndReplace()
{
    LineSettings settings;
    settings.searchText = "/";
    settings.replacements = {"(", ")", "[", "]"};
    return settings;
}

// The program's own services; the file dialog answers with the data file.
class BenchPlatform final : public QtPlatform {
public:
    explicit BenchPlatform(QString source) : source_(std::move(source)) {}
    std::optional<QString> chooseFileToOpen(QWidget*, const QString&, const QString&) override { return source_; }
    void ShowMessage(const QString& text, MessageIcon, const QString&) override
    {
        std::fprintf(stderr, "window run failed: %s\n", qPrintable(text));
        std::exit(1);
    }

private:
    QString source_;
};

template <class Control>
Control* find(const frmLiner& window, const char* name)
{
    return window.findChild<Control*>(QString::fromLatin1(name));
}

double wcSeconds(const std::string& path)
{
    const auto start = Clock::now();
    QProcess wc;
    wc.start(QStringLiteral("wc"), {QStringLiteral("-l"), QString::fromStdString(path)});
    wc.waitForFinished(-1);
    return secondsSince(start);
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    installProgramFonts();
    const std::string source = dataFile(LINOTVOR_BENCH_DATA);
    const double megabytes = static_cast<double>(fs::file_size(source)) / 1e6;
    const std::string coreResult = source + ".core.ltv";
    wcSeconds(source);   // the first reader brings the file into the page cache for all the others

    const double wc = wcSeconds(source);

    NullWindow nullWindow;
    prepareRun(nullWindow, source, coreResult, opReplace, searchAndReplace());
    OpenFiles files;
    TransformationRun coreRun(nullWindow, files);
    auto start = Clock::now();
    coreRun.cmdStart_Click();
    const double core = secondsSince(start);

    BenchPlatform platform(QString::fromStdString(source));
    frmLiner window(platform);
    window.show();
    start = Clock::now();
    find<QAbstractButton>(window, "cmdOpen")->click();
    const double count = secondsSince(start);
    find<QComboBox>(window, "cboType")->setCurrentIndex(opReplace);
    find<QLineEdit>(window, "cboInParam")->setText(QStringLiteral("/"));
    find<QComboBox>(window, "cboOutParam")->addItems({QStringLiteral("("), QStringLiteral(")"), QStringLiteral("["),
                                                     QStringLiteral("]")});
    auto* cmdStart = find<QAbstractButton>(window, "cmdStart");
    cmdStart->setEnabled(true);   // the refresh would enable it within a second
    start = Clock::now();
    cmdStart->click();
    const double windowRun = secondsSince(start);
    const bool sameOutput = [&] {
        std::ifstream a(coreResult, std::ios::binary), b(QFile::encodeName(window.NewFileName).toStdString(), std::ios::binary);
        return std::equal(std::istreambuf_iterator<char>(a), {}, std::istreambuf_iterator<char>(b), {});
    }();

    // Stops: a click posted from another thread at a random moment of the run, until the run has ended.
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> delayMs(200, static_cast<int>(std::max(300.0, windowRun * 800)));
    double worstStop = 0, worstSeen = 0;
    auto* cmdStop = find<QAbstractButton>(window, "cmdStop");
    Clock::time_point seen;
    QObject::connect(cmdStop, &QAbstractButton::clicked, [&seen] { seen = Clock::now(); });
    for (int trial = 0; trial < kStopTrials; ++trial) {
        Clock::time_point posted;
        std::thread user([&, delay = delayMs(random)] {
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            posted = Clock::now();
            QMetaObject::invokeMethod(cmdStop, "click", Qt::QueuedConnection);
        });
        cmdStart->setEnabled(true);
        cmdStart->click();
        const Clock::time_point ended = Clock::now();
        user.join();
        worstStop = std::max(worstStop, std::chrono::duration<double, std::milli>(ended - posted).count());
        worstSeen = std::max(worstSeen, std::chrono::duration<double, std::milli>(seen - posted).count());
    }

    fs::remove(coreResult);
    QFile::remove(window.NewFileName);
    std::printf("file_MB=%.1f\n", megabytes);
    std::printf("core_MBps=%.1f window_MBps=%.1f count_MBps=%.1f wc_MBps=%.1f\n", megabytes / core,
                megabytes / windowRun, megabytes / count, megabytes / wc);
    std::printf("window_vs_core=%.2f\n", core / windowRun);
    std::printf("count_vs_wc=%.2f\n", wc / count);
    std::printf("stop_seen_ms=%.1f\n", worstSeen);
    std::printf("stop_latency_ms=%.1f\n", worstStop);
    std::printf("same_output=%s\n", sameOutput ? "yes" : "no");
    return 0;
}
