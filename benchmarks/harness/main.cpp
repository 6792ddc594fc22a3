// Runs every benchmark against its reference in the same run, prints the table and writes it as
// Markdown:
//   orvane-bench [--out FILE] [--runs N] [--tap-rounds N] [--idle-seconds S] [--only 1,2,...]
// The children run with a scratch home (settings that lead to the sign-in screen) on the display
// and the D-Bus session they inherit.

#include "figure.h"
#include "process_probe.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <boost/json/value.hpp>
#include <cstdio>
#include <optional>

#include "core/helper/json_text.h"

namespace {

struct ChildResult {
    bool ok = false;
    qint64 startNs = 0;
    QHash<QString, qint64> values;
    QStringList timerLines;
    QString error;
};

QString sibling(const QString& name) {
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

ChildResult runChild(const QString& program, const QStringList& arguments, int timeoutMs) {
    ChildResult result;
    QTemporaryDir home;
    const QString config = home.filePath(QStringLiteral(".config"));
    QDir().mkpath(config + QStringLiteral("/orvane"));
    QFile settings(config + QStringLiteral("/orvane/settings.json"));
    if (settings.open(QIODevice::WriteOnly)) {
        settings.write(R"({"theme":"light","first_use":false,"lang":"ar"})");
        settings.close();
    }
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // A desktop session has a session bus (and a secret service on it): scripts/bench runs the
    // harness inside a private one. Without one, Qt and the keychain must not hunt for a bus.
    if (!env.contains(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"))) {
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   QStringLiteral("unix:path=") + runtime + QStringLiteral("/no-bus"));
    }

    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    result.startNs = ProcessProbe::monotonicNs();
    process.start(program, arguments);
    const bool finished = process.waitForFinished(timeoutMs);
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString how = !finished ? QStringLiteral("timed out")
                            : process.exitStatus() != QProcess::NormalExit
                                ? QStringLiteral("crashed")
                                : QStringLiteral("exit code %1").arg(process.exitCode());
        process.kill();
        process.waitForFinished();
        result.error =
            QStringLiteral("%1 %2 failed (%3): %4")
                .arg(QFileInfo(program).fileName(), arguments.join(QLatin1Char(' ')), how,
                     QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
        return result;
    }
    const QStringList lines =
        QString::fromLocal8Bit(process.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("timer "))) {
            result.timerLines << line.mid(6);
            continue;
        }
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.size() == 2) {
            result.values[parts[0]] = parts[1].toLongLong();
        }
    }
    result.ok = true;
    return result;
}

double median(QList<double> values) {
    if (values.isEmpty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const qsizetype mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

void warn(const QString& text) {
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

// (1) Start-up to the first painted splash frame, less the fixed 300 ms pause, against the bare
// window; runs alternate so that both see the same machine.
Figure startup(int runs) {
    Figure figure{QStringLiteral("1. Start-up to first splash frame (- 300 ms pause)"),
                  QStringLiteral("ms"), QStringLiteral("bare Qt window"), 1.5};
    QList<double> app;
    QList<double> bare;
    for (int i = 0; i < runs; ++i) {
        for (const bool isApp : {true, false}) {
            const QString program = sibling(isApp ? QStringLiteral("orvane-bench-app")
                                                  : QStringLiteral("orvane-bench-bare"));
            const ChildResult child = runChild(program, {QStringLiteral("startup")}, 30000);
            if (!child.ok || !child.values.contains(QStringLiteral("painted_ns"))) {
                warn(child.error);
                continue;
            }
            const double ms = (child.values[QStringLiteral("painted_ns")] - child.startNs) / 1e6;
            (isApp ? app : bare) << (isApp ? ms - 300 : ms);
        }
    }
    figure.value = median(app);
    figure.reference = median(bare);
    figure.measured = !app.isEmpty() && !bare.isEmpty();
    if (figure.measured) {
        // The fastest runs show the cost without the machine's other load.
        figure.note = QStringLiteral("median of %1 runs each; fastest %2 ms against %3 ms")
                          .arg(app.size())
                          .arg(qRound(*std::min_element(app.cbegin(), app.cend())))
                          .arg(qRound(*std::min_element(bare.cbegin(), bare.cend())));
    }
    return figure;
}

// (2) Pss once the screen has settled, against the bare window: the sign-in screen, the home
// screen with 1 000 subjects and the 10 000-lesson list scrolled to its end. Runs alternate.
QList<Figure> memory(int runs) {
    struct Screen {
        QString name;
        QString program;
        QStringList arguments;
        QList<double> values;
    };
    QList<Screen> screens{
        {QStringLiteral("2. Memory (Pss), sign-in screen"),
         QStringLiteral("orvane-bench-app"),
         {QStringLiteral("memory")},
         {}},
        {QStringLiteral("2. Memory (Pss), home with 1 000 subjects"),
         QStringLiteral("orvane-bench-catalogue"),
         {QStringLiteral("memory"), QStringLiteral("home")},
         {}},
        {QStringLiteral("2. Memory (Pss), 10 000 lessons scrolled to the end"),
         QStringLiteral("orvane-bench-catalogue"),
         {QStringLiteral("memory"), QStringLiteral("lessons")},
         {}},
    };
    QList<double> bare;
    for (int i = 0; i < runs; ++i) {
        for (Screen& screen : screens) {
            const ChildResult child = runChild(sibling(screen.program), screen.arguments, 60000);
            if (!child.ok || child.values.value(QStringLiteral("pss_kib"), -1) < 0) {
                warn(child.error);
                continue;
            }
            screen.values << child.values[QStringLiteral("pss_kib")] / 1024.0;
        }
        const ChildResult child = runChild(sibling(QStringLiteral("orvane-bench-bare")),
                                           {QStringLiteral("memory")}, 30000);
        if (!child.ok || child.values.value(QStringLiteral("pss_kib"), -1) < 0) {
            warn(child.error);
            continue;
        }
        bare << child.values[QStringLiteral("pss_kib")] / 1024.0;
    }
    QList<Figure> figures;
    for (const Screen& screen : screens) {
        Figure figure{screen.name, QStringLiteral("MiB"), QStringLiteral("bare Qt window"), 2.0};
        figure.absoluteLimit = 80;
        figure.value = median(screen.values);
        figure.reference = median(bare);
        figure.measured = !screen.values.isEmpty() && !bare.isEmpty();
        figure.note = QStringLiteral("median of %1 runs each").arg(screen.values.size());
        if (screen.program.endsWith(QLatin1String("catalogue"))) {
            figure.note += QStringLiteral("; the service runs in a process of its own");
        }
        figures << figure;
    }
    return figures;
}

// (3) From the lessons screen's fetch to the first paint of its grid, against a plain
// QNetworkAccessManager GET of the same body, alternating in one process.
QList<Figure> tapToList(int rounds) {
    QList<Figure> figures;
    for (const int count : {1000, 10000}) {
        Figure figure{QStringLiteral("3. Tap to list, %1 lessons").arg(count), QStringLiteral("ms"),
                      QStringLiteral("raw QNetworkAccessManager"), 1.3};
        const ChildResult child = runChild(
            sibling(QStringLiteral("orvane-bench-catalogue")),
            {QStringLiteral("tap"), QString::number(count), QString::number(rounds)}, 300000);
        if (!child.ok) {
            warn(child.error);
            figures << figure;
            continue;
        }
        figure.value = child.values.value(QStringLiteral("app_us")) / 1000.0;
        figure.reference = child.values.value(QStringLiteral("raw_us")) / 1000.0;
        figure.measured = figure.reference > 0;
        figure.note =
            QStringLiteral("median of %1 rounds each; fastest %2 ms against %3 ms")
                .arg(rounds)
                .arg(child.values.value(QStringLiteral("app_min_us")) / 1000.0, 0, 'f', 1)
                .arg(child.values.value(QStringLiteral("raw_min_us")) / 1000.0, 0, 'f', 1);
        figures << figure;
        // The same time against a request whose body is also parsed: what the app cannot do
        // without, so that the ratio shows its own cost (conversion, state, layout, painting).
        Figure parsed = figure;
        parsed.name += QStringLiteral(", against request + parse");
        parsed.reference = child.values.value(QStringLiteral("parsed_us")) / 1000.0;
        parsed.referenceName = QStringLiteral("QNetworkAccessManager + JSON parse");
        parsed.measured = parsed.reference > 0;
        parsed.note = QStringLiteral("the same rounds, with the parse added to the reference");
        figures << parsed;
    }
    return figures;
}

// (5) Paint time of the 10 000-lesson grid per scroll step, 95th percentile.
Figure scrolling() {
    Figure figure{QStringLiteral("5. Scroll paint time p95, 10 000 lessons"), QStringLiteral("ms"),
                  QString(), 0};
    figure.absoluteLimit = 4;
    const ChildResult child = runChild(sibling(QStringLiteral("orvane-bench-catalogue")),
                                       {QStringLiteral("scroll")}, 300000);
    if (!child.ok) {
        warn(child.error);
        return figure;
    }
    figure.value = child.values.value(QStringLiteral("p95_us")) / 1000.0;
    figure.measured = child.values.value(QStringLiteral("frames")) > 0;
    figure.note = QStringLiteral(
                      "%1 frames, %2 px a step, full viewport repaint each; median %3 ms, "
                      "slowest %4 ms")
                      .arg(child.values.value(QStringLiteral("frames")))
                      .arg(child.values.value(QStringLiteral("step_px")))
                      .arg(child.values.value(QStringLiteral("p50_us")) / 1000.0, 0, 'f', 2)
                      .arg(child.values.value(QStringLiteral("max_us")) / 1000.0, 0, 'f', 2);
    return figure;
}

// (4) Lessons per second through fromJsonList against Boost.JSON parsing alone.
QList<Figure> records() {
    Figure figure{QStringLiteral("4. Record conversion, 10 000 lessons"), QStringLiteral("µs"),
                  QStringLiteral("boost::json::parse"), 1.0};
    QProcess process;
    process.start(
        sibling(QStringLiteral("orvane-bench-records")),
        {QStringLiteral("--benchmark_format=json"), QStringLiteral("--benchmark_min_time=0.5")});
    if (!process.waitForFinished(300000) || process.exitCode() != 0) {
        warn(QStringLiteral("orvane-bench-records failed: ") +
             QString::fromLocal8Bit(process.readAllStandardError()));
        return {figure};
    }
    const QByteArray out = process.readAllStandardOutput();
    QHash<QString, double> rate;  // lessons per second by benchmark name
    try {
        const boost::json::value json = JsonText::parse(std::string_view(out.data(), out.size()));
        for (const boost::json::value& row : json.at("benchmarks").as_array()) {
            const QString name = QString::fromStdString(std::string(row.at("name").as_string()));
            rate[name] = row.at("items_per_second").to_number<double>();
        }
    } catch (const std::exception& error) {
        warn(QStringLiteral("cannot read the benchmark output: ") +
             QString::fromUtf8(error.what()));
        return {figure};
    }
    QList<Figure> figures;
    for (const QString& size : {QStringLiteral("1000"), QStringLiteral("10000")}) {
        Figure one = figure;
        one.name = QStringLiteral("4. Record conversion, %1 lessons").arg(size);
        const double convert = rate.value(QStringLiteral("from_json_list/") + size);
        const double parse = rate.value(QStringLiteral("parse/") + size);
        const double jsonText = rate.value(QStringLiteral("json_text/") + size);
        if (convert <= 0 || parse <= 0) {
            figures << one;
            continue;
        }
        // Time per whole list, so that the ratio is conversion cost over parsing cost.
        one.value = size.toDouble() / convert * 1e6;
        one.reference = size.toDouble() / parse * 1e6;
        one.measured = true;
        one.note = QStringLiteral("%1 lessons/s converted, %2 lessons/s parsed (JsonText: %3)")
                       .arg(qRound64(convert))
                       .arg(qRound64(parse))
                       .arg(qRound64(jsonText));
        figures << one;
    }
    return figures;
}

// (6) CPU time and timer wake-ups over the idle window on one screen, against the bare window.
QList<Figure> idle(int seconds, const QString& screen, const QString& program,
                   const QStringList& arguments) {
    QStringList withSeconds = arguments;
    withSeconds << QString::number(seconds);
    const ChildResult app = runChild(sibling(program), withSeconds, (seconds + 60) * 1000);
    const ChildResult bare =
        runChild(sibling(QStringLiteral("orvane-bench-bare")),
                 {QStringLiteral("idle"), QString::number(seconds)}, (seconds + 30) * 1000);
    Figure cpu{QStringLiteral("6. Idle CPU in %1 s, %2").arg(seconds).arg(screen),
               QStringLiteral("ms"), QStringLiteral("bare Qt window"), 0};
    Figure timers{QStringLiteral("6. Idle timer wake-ups from the app's code, %1 s, %2")
                      .arg(seconds)
                      .arg(screen),
                  QStringLiteral("events"), QStringLiteral("bare Qt window, all timers"), 0};
    timers.absoluteLimit = 0;
    if (!app.ok || !bare.ok) {
        warn(app.error + bare.error);
        return {cpu, timers};
    }
    cpu.value = app.values.value(QStringLiteral("cpu_us")) / 1000.0;
    cpu.reference = bare.values.value(QStringLiteral("cpu_us")) / 1000.0;
    cpu.measured = true;
    cpu.note = QStringLiteral("%1 voluntary context switches (bare: %2)")
                   .arg(app.values.value(QStringLiteral("switches")))
                   .arg(bare.values.value(QStringLiteral("switches")));
    timers.value = app.values.value(QStringLiteral("timers_own"));
    timers.reference = bare.values.value(QStringLiteral("timers_total"));
    timers.measured = true;
    timers.note = app.timerLines.isEmpty() ? QStringLiteral("no timer events at all")
                                           : QStringLiteral("all timer events: ") +
                                                 app.timerLines.join(QStringLiteral("; "));
    return {cpu, timers};
}

QString machine() {
    QString cpu;
    QFile info(QStringLiteral("/proc/cpuinfo"));
    if (info.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : info.readAll().split('\n')) {
            if (line.startsWith("model name")) {
                cpu = QString::fromLatin1(line.mid(line.indexOf(':') + 1)).trimmed();
                break;
            }
        }
    }
    return QStringLiteral("%1, %2 logical CPUs, %3, Qt %4")
        .arg(cpu)
        .arg(QThread::idealThreadCount())
        .arg(QSysInfo::prettyProductName(), QString::fromLatin1(qVersion()));
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption(
        {QStringLiteral("out"), QStringLiteral("Markdown file to write."), QStringLiteral("file")});
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Start-up runs of each program."),
                      QStringLiteral("n"), QStringLiteral("11")});
    parser.addOption({QStringLiteral("idle-seconds"), QStringLiteral("Length of the idle window."),
                      QStringLiteral("s"), QStringLiteral("10")});
    parser.addOption({QStringLiteral("tap-rounds"),
                      QStringLiteral("Rounds of each side of the tap-to-list figure."),
                      QStringLiteral("n"), QStringLiteral("20")});
    parser.addOption({QStringLiteral("command"),
                      QStringLiteral("The command line to record in the file."),
                      QStringLiteral("text"), QStringLiteral("scripts/bench")});
    parser.addOption({QStringLiteral("only"),
                      QStringLiteral("Comma-separated figure numbers to run (default: all)."),
                      QStringLiteral("list")});
    parser.process(app);
    QList<int> only;
    for (const QString& item :
         parser.value(QStringLiteral("only")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        only << item.trimmed().toInt();
    }
    const auto wanted = [&only](int figure) { return only.isEmpty() || only.contains(figure); };
    const int runs = qMax(1, parser.value(QStringLiteral("runs")).toInt());
    const int idleSeconds = qMax(1, parser.value(QStringLiteral("idle-seconds")).toInt());

    QList<Figure> figures;
    if (wanted(1)) {
        figures << startup(runs);
    }
    if (wanted(2)) {
        figures << memory(qMax(1, runs / 3));
    }
    if (wanted(3)) {
        figures << tapToList(parser.value(QStringLiteral("tap-rounds")).toInt());
    }
    if (wanted(4)) {
        figures << records();
    }
    if (wanted(5)) {
        figures << scrolling();
    }
    if (wanted(6)) {
        figures << idle(idleSeconds, QStringLiteral("sign-in screen"),
                        QStringLiteral("orvane-bench-app"), {QStringLiteral("idle")});
        figures << idle(idleSeconds, QStringLiteral("home screen"),
                        QStringLiteral("orvane-bench-catalogue"),
                        {QStringLiteral("idle"), QStringLiteral("home")});
        figures << idle(idleSeconds, QStringLiteral("lessons screen"),
                        QStringLiteral("orvane-bench-catalogue"),
                        {QStringLiteral("idle"), QStringLiteral("lessons")});
    }

    std::printf("%s\n", qPrintable(Figure::textTable(figures)));
    if (parser.isSet(QStringLiteral("out"))) {
        QFile out(parser.value(QStringLiteral("out")));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            warn(QStringLiteral("cannot write ") + out.fileName());
            return 1;
        }
        const QString text = QStringLiteral(
                                 "# Benchmark results\n\nProduced by `%1` on %2, %3.\n"
                                 "Each figure is measured in the same run as its reference.\n\n")
                                 .arg(parser.value(QStringLiteral("command")),
                                      QDateTime::currentDateTimeUtc().toString(
                                          QStringLiteral("yyyy-MM-dd HH:mm 'UTC'")),
                                      machine()) +
                             Figure::markdownTable(figures);
        out.write(text.toUtf8());
    }
    return 0;
}
