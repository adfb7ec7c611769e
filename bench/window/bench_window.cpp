// The same ~500 MB run through the real main window (offscreen) and through the core with a null
// window, and the open's line count against wc -l, all in one invocation on one file. Prints
// key=value lines: window_vs_core (target >= 0.8), count_vs_wc (target >= 0.3), stop_latency_ms
// (a Stop click posted at a random moment until the run has ended; target <= 100).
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
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::uintmax_t kDataBytes = 500'000'000;
constexpr int kStopTrials = 5;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// ~30-byte lines with a few slashes, CR LF; used only when the core benchmark left no data.
void generate(const std::string& path)
{
    std::mt19937_64 random(7);
    const char* words[] = {"alpha", "beta", "gamma", "delta", "omega", "sigma", "kappa", "zeta"};
    std::ofstream out(path + ".part", std::ios::binary);
    std::uintmax_t written = 0;
    std::string line;
    while (written < kDataBytes) {
        line.clear();
        while (line.size() < 26) {
            line += words[random() % std::size(words)];
            line += random() % 3 == 0 ? "/" : ".";
        }
        line += "\r\n";
        out << line;
        written += line.size();
    }
    out.close();
    fs::rename(path + ".part", path);
}

std::string dataFile()
{
    const fs::path folder = fs::weakly_canonical(LINOTVOR_BENCH_DATA);
    fs::create_directories(folder);
    if (fs::exists(folder / "lines.txt"))
        return (folder / "lines.txt").string();   // the core benchmark's file
    const std::string own = (folder / "window_lines.txt").string();
    if (!fs::exists(own))
        generate(own);
    return own;
}

LineSettings searchAndReplace()
{
    LineSettings settings;
    settings.searchText = "/";
    settings.replacements = {"(", ")", "[", "]"};
    return settings;
}

// The run with nothing behind it: what the core costs without a window.
class NullWindow final : public RunWindow {
public:
    NullWindow(std::string source, std::string result) : source_(std::move(source)), result_(std::move(result)) {}
    void YieldToEvents() override {}
    std::string sourcePath() const override { return source_; }
    std::string resultPath() const override { return result_; }
    int operationType() const override { return opReplace; }
    LineSettings lineSettings() const override { return searchAndReplace(); }
    double outNumLine() const override { return lines_; }
    void setOutNumLine(double lines) override { lines_ = lines; }
    std::string startTag() const override { return "0"; }
    void setStartTag(std::string_view) override {}
    void setCaption(RunLabel, std::string_view) override {}
    void setControlVisible(Control, bool) override {}
    void setControlEnabled(Control, bool) override {}
    void focusStop() override {}
    void setScrollMaximum(int) override {}
    void View(int) override {}
    void ShowPage() override {}
    void ShowMessage(std::string_view text, MessageIcon, std::string_view) override
    {
        std::fprintf(stderr, "core run failed: %.*s\n", static_cast<int>(text.size()), text.data());
        std::exit(1);
    }

private:
    std::string source_;
    std::string result_;
    double lines_ = 0;
};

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
    const std::string source = dataFile();
    const double megabytes = static_cast<double>(fs::file_size(source)) / 1e6;
    const std::string coreResult = source + ".core.ltv";
    wcSeconds(source);   // the first reader brings the file into the page cache for all the others

    const double wc = wcSeconds(source);

    NullWindow nullWindow(source, coreResult);
    TransformationRun coreRun(nullWindow);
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
    double worstStop = 0;
    auto* cmdStop = find<QAbstractButton>(window, "cmdStop");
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
    }

    fs::remove(coreResult);
    QFile::remove(window.NewFileName);
    std::printf("file_MB=%.1f\n", megabytes);
    std::printf("core_MBps=%.1f window_MBps=%.1f count_MBps=%.1f wc_MBps=%.1f\n", megabytes / core,
                megabytes / windowRun, megabytes / count, megabytes / wc);
    std::printf("window_vs_core=%.2f\n", core / windowRun);
    std::printf("count_vs_wc=%.2f\n", wc / count);
    std::printf("stop_latency_ms=%.1f\n", worstStop);
    std::printf("same_output=%s\n", sameOutput ? "yes" : "no");
    return 0;
}
