// A conversion run in the window against the same run as the command line
// does it (its console host, quiet), on the same tree with a warm cache: by
// default 100,000 files in 1,000 folders, made for the purpose. The window
// may take at most 1.2 times as long.
//   bench_window [RUNS [FOLDER]]
// Prints both medians and their ratio; exits 1 when the ratio is above 1.2.
// Also prints the window's longest pause during a run: the longest time its
// event loop went unserved (a 5 ms timer's largest gap), read-ahead included.
// With bench/window/run --slow every stat costs 200 µs (the test shim).
#include "ConsoleHost.h"
#include "Form1.h"
#include "StopSignals.h"
#include "WindowStartup.h"
#include "conversion/Conversion.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace corvasel;

namespace {

constexpr int Folders = 1000;
constexpr int FilesPerFolder = 100;
constexpr int FoldersPerGroup = 50;
constexpr double AllowedRatio = 1.2;

using Clock = std::chrono::steady_clock;

// The window program's own start, offscreen where there is no display.
void PrepareEnvironment()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    AllowPreviewAsRoot();
    QuietInformationalLogging();
}

QString Numbered(const char* prefix, int n, int width)
{
    return QString::fromLatin1(prefix) + QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
}

bool MakeTree(const QString& top)
{
    for (int f = 0; f < Folders; ++f) {
        const QString folder = top + '/' + Numbered("group", f / FoldersPerGroup, 3) + '/' + Numbered("folder", f % FoldersPerGroup, 3);
        if (!QDir().mkpath(folder))
            return false;
        for (int i = 0; i < FilesPerFolder; ++i) {
            QFile file(folder + '/' + Numbered("document-", i, 4) + ".txt");
            if (!file.open(QIODevice::WriteOnly))
                return false;
        }
    }
    return true;
}

double Seconds(Clock::time_point start, Clock::time_point end) { return std::chrono::duration<double>(end - start).count(); }

// As `corvasel convert -q TOP OUT/command-line` runs, from the opening of
// the top folder on.
double CommandLineRun(const QString& top, const QString& out, std::int64_t& files)
{
    corvasel::ConvertRequest request;
    request.folder = top.toStdString();
    request.name = (out + QStringLiteral("/command-line")).toStdString();
    request.quiet = true;
    const corvasel::StopSignals stop;
    const Clock::time_point start = Clock::now();
    corvasel::ConsoleHost host(request, nullptr, stop);
    host.openTopFolder();
    corvasel::Conversion conversion(host);
    const corvasel::RunOutcome outcome = conversion.RunConversion();
    const Clock::time_point end = Clock::now();
    if (outcome.kind != corvasel::RunOutcome::Kind::Finished)
        qFatal("command-line run failed: %s", outcome.cause.c_str());
    files = outcome.files;
    return Seconds(start, end);
}

// The largest gap between the turns of a 5 ms timer, while it lives.
class PauseMeter {
public:
    PauseMeter()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const Clock::time_point now = Clock::now();
            m_longest = std::max(m_longest, Seconds(m_last, now));
            m_last = now;
        });
        m_last = Clock::now();
        m_timer.start();
    }
    double longest() const { return std::max(m_longest, Seconds(m_last, Clock::now())); }

private:
    QTimer m_timer;
    Clock::time_point m_last;
    double m_longest = 0;
};

double WindowRun(Form1& window, const QString& top, const QString& out, std::int64_t files, double& longestPause)
{
    window.host().folderView().setPath(top.toStdString());
    window.findChild<QLineEdit*>("Text2")->setText(out + "/window");
    auto* preview = window.findChild<QWebEngineView*>("WebBrowser1");
    QEventLoop previewLoaded;
    QObject::connect(preview->page(), &QWebEnginePage::loadFinished, &previewLoaded, &QEventLoop::quit);
    QTimer::singleShot(60000, &previewLoaded, &QEventLoop::quit);

    const Clock::time_point start = Clock::now();
    {
        const PauseMeter pauses;
        window.findChild<QPushButton*>("Command1")->click();
        longestPause = pauses.longest();
    }
    const Clock::time_point end = Clock::now();

    if (window.host().progressValue() != static_cast<double>(files) || !window.findChild<QWidget*>("WebBrowser1")->isVisible())
        qFatal("window run failed: %s", qPrintable(window.findChild<QLineEdit*>("Text4")->text()));
    // The preview parses the page in the background; let it finish before
    // the next run so that it does not weigh on that one.
    previewLoaded.exec();
    window.findChild<QPushButton*>("Command3")->click();
    return Seconds(start, end);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    PrepareEnvironment();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Corvasel"));
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    QTemporaryDir work;
    const bool given = argc > 2;
    const QString top = given ? QDir(QString::fromLocal8Bit(argv[2])).absolutePath() : work.path() + "/top";
    const QString out = work.path() + "/out";
    if (!work.isValid() || (!given && !MakeTree(top)) || !QDir().mkpath(out)) {
        std::fprintf(stderr, "cannot make the tree in %s\n", qPrintable(work.path()));
        return 2;
    }

    Form1 window;
    window.show();
    QCoreApplication::processEvents();

    std::int64_t files = 0;
    CommandLineRun(top, out, files); // warms the cache for both
    std::vector<double> commandLine;
    std::vector<double> windowed;
    std::vector<double> pauses;
    for (int run = 0; run < runs; ++run) {
        commandLine.push_back(CommandLineRun(top, out, files));
        double longestPause = 0;
        windowed.push_back(WindowRun(window, top, out, files, longestPause));
        pauses.push_back(longestPause);
    }

    const double commandLineMedian = Median(commandLine);
    const double windowMedian = Median(windowed);
    const double ratio = windowMedian / commandLineMedian;
    std::printf("%s: %lld files, %d runs each, medians (platform %s)\n", given ? argv[2] : "a made tree", static_cast<long long>(files), runs,
                qPrintable(QGuiApplication::platformName()));
    std::printf("  command line's run          %8.4f s\n", commandLineMedian);
    std::printf("  run in the window           %8.4f s\n", windowMedian);
    std::printf("  ratio window / command line %8.2f   (target <= %.1f)\n", ratio, AllowedRatio);
    std::printf("  window's longest pause      %8.4f s (median of runs), %.4f s (longest)\n", Median(pauses),
                *std::max_element(pauses.begin(), pauses.end()));
    return ratio <= AllowedRatio ? 0 : 1;
}
