// Runs every benchmark against its reference in the same run, prints the table and writes it as
// Markdown:
//   orvane-bench [--out FILE] [--runs N] [--tap-rounds N] [--idle-seconds S] [--only 1,2,...]
// The children run with a scratch home (settings that lead to the sign-in screen) on the display
// and the D-Bus session they inherit.

#include "figure.h"
#include "process_probe.h"

#include <unistd.h>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSize>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <boost/json/value.hpp>
#include <cstdio>
#include <memory>
#include <optional>

#include "core/helper/json_text.h"

namespace {

// What one child run yields. ok is set only after a normal exit with status 0. startNs is read
// just before the launch, and startup() subtracts it from the child's painted_ns. values holds
// each two-word "key number" line of its stdout, timerLines holds the rest of each "timer " line,
// and error is a one-line account of a failure.
struct ChildResult {
    bool ok = false;
    qint64 startNs = 0;
    QHash<QString, qint64> values;
    QStringList timerLines;
    QString error;
};

// The benchmark programs are looked for in the harness executable's own directory.
QString sibling(const QString& name) {
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

// Runs one program to completion with a scratch home and parses its stdout. The QTemporaryDir is
// removed when this returns, after the child has ended, so no run sees the settings, caches or
// runtime files of another. The call blocks until the child ends or timeoutMs passes.
ChildResult runChild(const QString& program, const QStringList& arguments, int timeoutMs) {
    ChildResult result;
    QTemporaryDir home;
    const QString config = home.filePath(QStringLiteral(".config"));
    QDir().mkpath(config + QStringLiteral("/orvane"));
    QFile settings(config + QStringLiteral("/orvane/settings.json"));
    // The settings are written before the launch. If the file cannot be opened, the child starts
    // without it.
    if (settings.open(QIODevice::WriteOnly)) {
        settings.write(R"({"theme":"light","first_use":false,"lang":"ar"})");
        settings.close();
    }
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    // The runtime directory is restricted to its owner, which is the mode XDG_RUNTIME_DIR is
    // expected to have.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Everything a child would look for under its home is redirected into the scratch directory.
    // DISPLAY and the rest of the environment pass through as they are.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // A desktop session has a session bus (and a secret service on it): scripts/bench runs the
    // harness inside a private one. Without one, Qt and the keychain must not hunt for a bus.
    if (!env.contains(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"))) {
        // The address names a socket in the runtime directory that nothing creates, so any
        // connection attempt finds no bus.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   QStringLiteral("unix:path=") + runtime + QStringLiteral("/no-bus"));
    }

    QProcess process;
    process.setProcessEnvironment(env);
    // Separate channels keep stderr out of the key/value lines parsed from stdout, and keep it
    // available for the error text.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // The stamp is taken just before start(), so a child stamp measured against it includes
    // process creation and library loading.
    result.startNs = ProcessProbe::monotonicNs();
    process.start(program, arguments);
    // Blocks the harness, which runs no event loop. A false return means the timeout passed or the
    // child could not be started.
    const bool finished = process.waitForFinished(timeoutMs);
    // A timeout, a crash and a non-zero exit all count as failures. The child is killed in case it
    // still runs, then reaped, so the error text can include what it wrote to stderr.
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
    // Every "timer " line keeps its remainder whole. Any other line of exactly two space-separated
    // words becomes a value, so "pss_kib 51234" sets values["pss_kib"] to 51234. A second word
    // that is not a number reads as 0, a repeated key keeps its last value, and lines with other
    // word counts are ignored.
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

// Takes the median of a copy of the list. An empty list gives 0, so callers also check for
// emptiness or a positive value. For example {5, 1, 3} gives 3, and {4, 1, 3, 2} gives (2 + 3) / 2
// = 2.5.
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
    // Target: the app's start-up may take at most 1.5 times the bare window's.
    Figure figure{QStringLiteral("1. Start-up to first splash frame (- 300 ms pause)"),
                  QStringLiteral("ms"), QStringLiteral("bare Qt window"), 1.5};
    QList<double> app;
    QList<double> bare;
    for (int i = 0; i < runs; ++i) {
        // The app and the bare window run back to back in each round, so a change in the machine's
        // load during the run falls on both lists alike.
        for (const bool isApp : {true, false}) {
            const QString program = sibling(isApp ? QStringLiteral("orvane-bench-app")
                                                  : QStringLiteral("orvane-bench-bare"));
            const ChildResult child = runChild(program, {QStringLiteral("startup")}, 30000);
            // A run that failed or printed no painted_ns is left out of its list only, so the two
            // lists can end up with different lengths.
            if (!child.ok || !child.values.contains(QStringLiteral("painted_ns"))) {
                warn(child.error);
                continue;
            }
            // Child stamp minus harness stamp, in ms. A painted_ns 420,000,000 ns after startNs
            // gives 420 ms. For the app that is recorded as 120 ms once the pause is taken off;
            // for the bare window it stays 420 ms.
            const double ms = (child.values[QStringLiteral("painted_ns")] - child.startNs) / 1e6;
            (isApp ? app : bare) << (isApp ? ms - 300 : ms);
        }
    }
    figure.value = median(app);
    figure.reference = median(bare);
    // Measured only when both sides have at least one run, because median() of an empty list is 0.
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

// The private memory (pages this process alone maps) beside a Pss figure, under the same
// targets, with RSS in the note: Pss moves with whatever else maps the same libraries.
Figure privateMemory(const Figure& pss, double value, double reference, double rss,
                     double referenceRss) {
    // Copies the Pss figure, its targets included, and renames it. "(Pss)" becomes "(private)",
    // and a name without "(Pss)" gets ", private" appended. So "9. Memory while playing (Pss),
    // 1280×720 window" becomes "9. Memory while playing (private), 1280×720 window".
    Figure figure = pss;
    figure.name.replace(QStringLiteral("(Pss)"), QStringLiteral("(private)"));
    if (!figure.name.contains(QLatin1String("(private)"))) {
        figure.name += QStringLiteral(", private");
    }
    figure.value = value;
    figure.reference = reference;
    // Measured when the Pss figure was measured and the private value is positive. The private
    // reference must also be positive, unless the figure has no reference at all.
    figure.measured = pss.measured && value > 0 && (reference > 0 || pss.referenceName.isEmpty());
    // The Pss figure's note is replaced rather than extended.
    figure.note = QStringLiteral("Private_Clean + Private_Dirty; RSS %1 MiB against %2 MiB")
                      .arg(rss, 0, 'f', 1)
                      .arg(referenceRss, 0, 'f', 1);
    return figure;
}

// (2) Pss once the screen has settled, against the bare window: the sign-in screen, the home
// screen with 1 000 subjects and the 10 000-lesson list scrolled to its end. Runs alternate.
QList<Figure> memory(int runs) {
    // One screen to measure, with the MiB samples gathered for it across rounds. Its Pss, private
    // and RSS samples are appended together on each successful run, so the three lists keep the
    // same length.
    struct Screen {
        QString name;
        QString program;
        QStringList arguments;
        QList<double> values;
        QList<double> privates;
        QList<double> rss;
    };
    QList<Screen> screens{
        {QStringLiteral("2. Memory (Pss), sign-in screen"),
         QStringLiteral("orvane-bench-app"),
         {QStringLiteral("memory")},
         {},
         {},
         {}},
        {QStringLiteral("2. Memory (Pss), home with 1 000 subjects"),
         QStringLiteral("orvane-bench-catalogue"),
         {QStringLiteral("memory"), QStringLiteral("home")},
         {},
         {},
         {}},
        {QStringLiteral("2. Memory (Pss), 10 000 lessons scrolled to the end"),
         QStringLiteral("orvane-bench-catalogue"),
         {QStringLiteral("memory"), QStringLiteral("lessons")},
         {},
         {},
         {}},
    };
    QList<double> bare;
    QList<double> barePrivate;
    QList<double> bareRss;
    // Each round measures every screen once and then the bare window once, so all the lists sample
    // the same stretch of the run. A failed run leaves out only its own samples for that round.
    for (int i = 0; i < runs; ++i) {
        for (Screen& screen : screens) {
            const ChildResult child = runChild(sibling(screen.program), screen.arguments, 60000);
            // A missing pss_kib reads as -1 and counts as a failure. A missing private_kib or
            // rss_kib reads as 0.
            if (!child.ok || child.values.value(QStringLiteral("pss_kib"), -1) < 0) {
                warn(child.error);
                continue;
            }
            // KiB to MiB: 51,200 KiB gives 50.0 MiB.
            screen.values << child.values[QStringLiteral("pss_kib")] / 1024.0;
            screen.privates << child.values.value(QStringLiteral("private_kib")) / 1024.0;
            screen.rss << child.values.value(QStringLiteral("rss_kib")) / 1024.0;
        }
        const ChildResult child = runChild(sibling(QStringLiteral("orvane-bench-bare")),
                                           {QStringLiteral("memory")}, 30000);
        if (!child.ok || child.values.value(QStringLiteral("pss_kib"), -1) < 0) {
            warn(child.error);
            continue;
        }
        bare << child.values[QStringLiteral("pss_kib")] / 1024.0;
        barePrivate << child.values.value(QStringLiteral("private_kib")) / 1024.0;
        bareRss << child.values.value(QStringLiteral("rss_kib")) / 1024.0;
    }
    QList<Figure> figures;
    for (const Screen& screen : screens) {
        // Each screen is held to twice the bare window's Pss and to an absolute 80 MiB. Both must
        // hold for "met".
        Figure figure{screen.name, QStringLiteral("MiB"), QStringLiteral("bare Qt window"), 2.0};
        figure.absoluteLimit = 80;
        figure.value = median(screen.values);
        // Every screen shares one bare reference, the median over all rounds.
        figure.reference = median(bare);
        figure.measured = !screen.values.isEmpty() && !bare.isEmpty();
        figure.note = QStringLiteral("median of %1 runs each").arg(screen.values.size());
        if (screen.program.endsWith(QLatin1String("catalogue"))) {
            figure.note += QStringLiteral("; the service runs in a process of its own");
        }
        figures << figure;
        // Each Pss row is followed directly by its private row, built from the medians of the same
        // runs.
        figures << privateMemory(figure, median(screen.privates), median(barePrivate),
                                 median(screen.rss), median(bareRss));
    }
    return figures;
}

// (3) From the lessons screen's fetch to the first paint of its grid, against a plain
// QNetworkAccessManager GET of the same body, alternating in one process.
QList<Figure> tapToList(int rounds) {
    QList<Figure> figures;
    // Two list sizes, each in its own catalogue run of `rounds` rounds. The child reports medians
    // in µs, and they become ms here: app_us 12345 gives 12.345 ms.
    for (const int count : {1000, 10000}) {
        Figure figure{QStringLiteral("3. Tap to list, %1 lessons").arg(count), QStringLiteral("ms"),
                      QStringLiteral("raw QNetworkAccessManager"), 1.3};
        const ChildResult child = runChild(
            sibling(QStringLiteral("orvane-bench-catalogue")),
            {QStringLiteral("tap"), QString::number(count), QString::number(rounds)}, 300000);
        // A failed run still adds its unmeasured figure, so the table shows the row as pending.
        // The parse row is not added in that case.
        if (!child.ok) {
            warn(child.error);
            figures << figure;
            continue;
        }
        figure.value = child.values.value(QStringLiteral("app_us")) / 1000.0;
        figure.reference = child.values.value(QStringLiteral("raw_us")) / 1000.0;
        // Measured when the child reported a positive raw_us.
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
        // A copy of the first row, so it keeps its value, unit and 1.3 target. Only the name,
        // reference, reference name and note change.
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
    // There is no reference and the ratio target is 0, so the figure is judged only against the
    // absolute 4 ms limit.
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
    // Measured once the child reports at least one frame. The p95 comes in µs and is shown in ms.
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
    // Target 1.0: converting a list may take no longer than parsing it. The child is a benchmark
    // run with JSON output, and each entry's items_per_second is read as lessons per second under
    // its name, such as "from_json_list/1000".
    Figure figure{QStringLiteral("4. Record conversion, 10 000 lessons"), QStringLiteral("µs"),
                  QStringLiteral("boost::json::parse"), 1.0};
    QProcess process;
    process.start(
        sibling(QStringLiteral("orvane-bench-records")),
        {QStringLiteral("--benchmark_format=json"), QStringLiteral("--benchmark_min_time=0.5")});
    // A run that does not finish within 300 s, or exits with a non-zero status, yields the single
    // placeholder figure, unmeasured.
    if (!process.waitForFinished(300000) || process.exitCode() != 0) {
        warn(QStringLiteral("orvane-bench-records failed: ") +
             QString::fromLocal8Bit(process.readAllStandardError()));
        return {figure};
    }
    const QByteArray out = process.readAllStandardOutput();
    QHash<QString, double> rate;  // lessons per second by benchmark name
    try {
        // at(), as_array() and as_string() throw on a missing key or a wrong type, as
        // to_number<double>() does on a non-number. All of these land in the catch below.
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
    // Both sizes come from the one benchmark output. A size whose conversion or parse rate is
    // missing or zero keeps an unmeasured row.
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
        // For example, 1000 lessons parsed at 2,000,000 lessons/s take 1000 / 2e6 s = 500 µs.
        // Converted at 1,000,000 lessons/s they take 1000 µs, a ratio of 2.0 against the 1.0
        // target.
        one.reference = size.toDouble() / parse * 1e6;
        one.measured = true;
        // The JsonText rate appears only in the note, and a missing one shows as 0.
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
    // The idle length goes last, after the mode and screen arguments the caller passed.
    QStringList withSeconds = arguments;
    withSeconds << QString::number(seconds);
    // The app gets 60 s beyond the idle window for its start-up and the bare window gets 30 s.
    // Both runs happen before either result is checked.
    const ChildResult app = runChild(sibling(program), withSeconds, (seconds + 60) * 1000);
    const ChildResult bare =
        runChild(sibling(QStringLiteral("orvane-bench-bare")),
                 {QStringLiteral("idle"), QString::number(seconds)}, (seconds + 30) * 1000);
    // The CPU row has a reference but a ratio target of 0 and no limit, so its verdict is "no
    // target". The timer row must reach 0 (absoluteLimit 0). Its reference is the bare window's
    // count of every timer, shown for scale only.
    Figure cpu{QStringLiteral("6. Idle CPU in %1 s, %2").arg(seconds).arg(screen),
               QStringLiteral("ms"), QStringLiteral("bare Qt window"), 0};
    Figure timers{QStringLiteral("6. Idle timer wake-ups from the app's code, %1 s, %2")
                      .arg(seconds)
                      .arg(screen),
                  QStringLiteral("events"), QStringLiteral("bare Qt window, all timers"), 0};
    timers.absoluteLimit = 0;
    // If either run failed, both figures come back unmeasured.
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
    // The app side counts only the timers from its own code (timers_own), while the reference is
    // every timer the bare window saw (timers_total).
    timers.value = app.values.value(QStringLiteral("timers_own"));
    timers.reference = bare.values.value(QStringLiteral("timers_total"));
    timers.measured = true;
    // The full "timer " lines of the app's run go into the note, joined with "; ".
    timers.note = app.timerLines.isEmpty() ? QStringLiteral("no timer events at all")
                                           : QStringLiteral("all timer events: ") +
                                                 app.timerLines.join(QStringLiteral("; "));
    return {cpu, timers};
}

// The learning service for the video figures, in a process of its own for the whole run, so
// that the app and its references fetch the same address from the same server.
struct VideoService {
    // Owns the serving child. main kills and reaps it after the last video figure.
    std::unique_ptr<QProcess> process;
    QString baseUrl;
    QString token;
    QString mediaUrl() const {
        return QUrl(baseUrl)
            .resolved(QUrl(QStringLiteral("/storage/videos/lesson.mp4")))
            .toString();
    }
};

// Starts the video program in its serve mode with the offscreen Qt platform, and reads lines until
// both its "url " and "token " lines have arrived. The child keeps running, owned by the returned
// value.
std::optional<VideoService> startVideoService(const QString& video) {
    VideoService service;
    service.process = std::make_unique<QProcess>();
    service.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    service.process->setProcessEnvironment(env);
    service.process->start(sibling(QStringLiteral("orvane-bench-video")),
                           {QStringLiteral("serve"), video});
    while (service.baseUrl.isEmpty() || service.token.isEmpty()) {
        // Waits up to 30 s for each new batch of output. A child that stays silent, or has exited,
        // ends the wait with nullopt, and the QProcess destructor then ends the child.
        if (!service.process->canReadLine() && !service.process->waitForReadyRead(30000)) {
            warn(QStringLiteral("the video service did not start"));
            return std::nullopt;
        }
        // Drains every complete line and ignores lines other than the two it looks for. A line
        // split across reads is read once it is complete.
        while (service.process->canReadLine()) {
            const QString line = QString::fromUtf8(service.process->readLine()).trimmed();
            if (line.startsWith(QLatin1String("url "))) {
                service.baseUrl = line.mid(4);
            } else if (line.startsWith(QLatin1String("token "))) {
                service.token = line.mid(6);
            }
        }
    }
    return service;
}

// CPU time of a gst-launch-1.0 pipeline that decodes the file, converts and scales it to the
// picture's size and shows it with ximagesink (audio to the default sink), over `seconds` after a
// warm-up second; -1 when it cannot run.
double gstreamerCpuSeconds(const QString& video, QSize picture, int seconds) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The decodebin named d feeds two branches, each behind its own queue, one for video and one
    // for audio. The caps filter makes videoscale produce exactly the picture size the app
    // reported.
    process.start(QStringLiteral("gst-launch-1.0"),
                  {QStringLiteral("-q"),
                   QStringLiteral("filesrc"),
                   QStringLiteral("location=") + video,
                   QStringLiteral("!"),
                   QStringLiteral("decodebin"),
                   QStringLiteral("name=d"),
                   QStringLiteral("d."),
                   QStringLiteral("!"),
                   QStringLiteral("queue"),
                   QStringLiteral("!"),
                   QStringLiteral("videoconvert"),
                   QStringLiteral("!"),
                   QStringLiteral("videoscale"),
                   QStringLiteral("!"),
                   QStringLiteral("video/x-raw,width=%1,height=%2")
                       .arg(picture.width())
                       .arg(picture.height()),
                   QStringLiteral("!"),
                   QStringLiteral("ximagesink"),
                   QStringLiteral("d."),
                   QStringLiteral("!"),
                   QStringLiteral("queue"),
                   QStringLiteral("!"),
                   QStringLiteral("audioconvert"),
                   QStringLiteral("!"),
                   QStringLiteral("audioresample"),
                   QStringLiteral("!"),
                   QStringLiteral("autoaudiosink")});
    // Returns -1 when gst-launch-1.0 cannot be started within 10 s, for example when it is not
    // installed.
    if (!process.waitForStarted(10000)) {
        warn(QStringLiteral("gst-launch-1.0 did not start (gstreamer1.0-tools)"));
        return -1;
    }
    // Reads utime and stime, in clock ticks, from /proc/PID/stat. The search is for the last ')'
    // because the command name may itself hold one. The first field after ")" and its space is
    // stat's third field, so indices 11 and 12 are fields 14 and 15. Gives -1 when the file is
    // gone or too short.
    const auto cpuTicks = [&process]() -> qint64 {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(process.processId()));
        if (!stat.open(QIODevice::ReadOnly)) {
            return -1;
        }
        // The fields after the command's name, which ends with the last ')'.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
    };
    // The measured window starts 2 s after the launch, so the pipeline's start-up falls before it.
    QThread::msleep(2000);
    const qint64 before = cpuTicks();
    QThread::msleep(ulong(seconds) * 1000);
    const qint64 after = cpuTicks();
    // Checked before the kill. A pipeline that ended within the window gives no figure.
    const bool ran = process.state() == QProcess::Running;
    process.kill();
    process.waitForFinished();
    if (!ran || before < 0 || after < 0) {
        warn(QStringLiteral("the GStreamer pipeline ended early"));
        return -1;
    }
    // Ticks to seconds: 250 ticks at 100 ticks per second give 2.5 s.
    return double(after - before) / double(sysconf(_SC_CLK_TCK));
}

// (7) CPU of the whole process over 10 s of playback, in a 1280 x 720 window and full screen,
// against the plain Qt player and the GStreamer pipeline; (9) the memory of the window run.
QList<Figure> playback(const VideoService& service, const QString& video, int seconds) {
    // Runs the app and the plain Qt player first in a window and then full screen, and runs the
    // GStreamer pipeline after each app run at the picture size that app reported. The memory rows
    // come from the window round only.
    QList<Figure> figures;
    Figure memoryPss{QStringLiteral("9. Memory while playing (Pss), 1280×720 window"),
                     QStringLiteral("MiB"), QStringLiteral("plain Qt player"), 1.2};
    // Copied now so that both memory rows are always appended, left unmeasured if the window round
    // fails.
    Figure memoryPrivate = memoryPss;
    for (const bool fullScreen : {false, true}) {
        const QString where =
            fullScreen ? QStringLiteral("full screen") : QStringLiteral("1280×720 window");
        // A width and height of 0 are what the full-screen round passes to both players.
        const QString width = fullScreen ? QStringLiteral("0") : QStringLiteral("1280");
        const QString height = fullScreen ? QStringLiteral("0") : QStringLiteral("720");
        const ChildResult app = runChild(sibling(QStringLiteral("orvane-bench-video")),
                                         {QStringLiteral("play"), service.baseUrl, service.token,
                                          width, height, QString::number(seconds)},
                                         (seconds + 90) * 1000);
        // Both players get 90 s beyond the playback for start-up and teardown.
        const ChildResult qt = runChild(
            sibling(QStringLiteral("orvane-bench-qtplayer")),
            {QStringLiteral("play"), service.mediaUrl(), width, height, QString::number(seconds)},
            (seconds + 90) * 1000);
        // The picture size the app drew at. It is read even from a failed run, but is only used
        // when the app run succeeded.
        const QSize picture(int(app.values.value(QStringLiteral("picture_width"))),
                            int(app.values.value(QStringLiteral("picture_height"))));
        // The pipeline runs only after a successful app run. Otherwise -1 leaves againstGst
        // unmeasured.
        const double gst = app.ok ? gstreamerCpuSeconds(video, picture, seconds) : -1;
        Figure cpu{QStringLiteral("7. Playback CPU per %1 s, %2").arg(seconds).arg(where),
                   QStringLiteral("s"), QStringLiteral("plain Qt player"), 1.0};
        Figure againstGst{QStringLiteral("7. Playback CPU per %1 s, %2, against GStreamer")
                              .arg(seconds)
                              .arg(where),
                          QStringLiteral("s"),
                          QStringLiteral("gst-launch-1.0 decode, convert, scale, ximagesink"), 2.0};
        if (!app.ok || !qt.ok) {
            warn(app.error + qt.error);
            figures << cpu << againstGst;
            continue;
        }
        // cpu_us to seconds: 2,500,000 gives 2.5 s. The app may use no more CPU than the plain Qt
        // player (target 1.0), and at most twice the GStreamer pipeline's.
        cpu.value = app.values.value(QStringLiteral("cpu_us")) / 1e6;
        cpu.reference = qt.values.value(QStringLiteral("cpu_us")) / 1e6;
        cpu.measured = true;
        cpu.note = QStringLiteral(
                       "%1×%2 picture; %3 pictures drawn, %4 frames reached the surface (a "
                       "frame may straddle the window's start) over %5 s of media (plain Qt "
                       "player: %6 frames over %7 s)")
                       .arg(picture.width())
                       .arg(picture.height())
                       .arg(app.values.value(QStringLiteral("frames_shown")))
                       .arg(app.values.value(QStringLiteral("frames_decoded")))
                       .arg(app.values.value(QStringLiteral("media_ms")) / 1000.0, 0, 'f', 1)
                       .arg(qt.values.value(QStringLiteral("frames_decoded")))
                       .arg(qt.values.value(QStringLiteral("media_ms")) / 1000.0, 0, 'f', 1);
        againstGst.value = cpu.value;
        againstGst.reference = gst;
        againstGst.measured = gst > 0;
        againstGst.note = QStringLiteral("the same app run; the pipeline reads the file itself");
        figures << cpu << againstGst;
        // Only the window round supplies the memory rows. The full-screen round leaves them as the
        // window round set them.
        if (!fullScreen) {
            memoryPss.value = app.values.value(QStringLiteral("pss_kib")) / 1024.0;
            memoryPss.reference = qt.values.value(QStringLiteral("pss_kib")) / 1024.0;
            memoryPss.measured = memoryPss.value > 0 && memoryPss.reference > 0;
            memoryPss.note = QStringLiteral("at the end of the playback runs above");
            memoryPrivate =
                privateMemory(memoryPss, app.values.value(QStringLiteral("private_kib")) / 1024.0,
                              qt.values.value(QStringLiteral("private_kib")) / 1024.0,
                              app.values.value(QStringLiteral("rss_kib")) / 1024.0,
                              qt.values.value(QStringLiteral("rss_kib")) / 1024.0);
        }
    }
    return figures << memoryPss << memoryPrivate;
}

// (8) From the tap on a lesson to its first painted frame, against the plain Qt player opening
// the same address until its first frame arrives.
Figure openToFirstFrame(const VideoService& service, int rounds) {
    // Target 1.2 against the plain Qt player on the same address. Each child runs its own rounds
    // and reports first_frame_us and first_frame_min_us, which are converted to ms here.
    Figure figure{QStringLiteral("8. Open to first frame"), QStringLiteral("ms"),
                  QStringLiteral("plain Qt player, same address"), 1.2};
    const ChildResult app = runChild(
        sibling(QStringLiteral("orvane-bench-video")),
        {QStringLiteral("first-frame"), service.baseUrl, service.token, QString::number(rounds)},
        300000);
    const ChildResult qt = runChild(
        sibling(QStringLiteral("orvane-bench-qtplayer")),
        {QStringLiteral("first-frame"), service.mediaUrl(), QString::number(rounds)}, 300000);
    if (!app.ok || !qt.ok) {
        warn(app.error + qt.error);
        return figure;
    }
    figure.value = app.values.value(QStringLiteral("first_frame_us")) / 1000.0;
    figure.reference = qt.values.value(QStringLiteral("first_frame_us")) / 1000.0;
    // Measured only when both sides reported a positive time.
    figure.measured = figure.value > 0 && figure.reference > 0;
    figure.note =
        QStringLiteral(
            "median of %1 rounds each after a warm-up round; fastest %2 ms against %3 ms; the app "
            "fetches the video record first and draws the frame, the reference stops at the "
            "decoded frame")
            .arg(rounds)
            .arg(app.values.value(QStringLiteral("first_frame_min_us")) / 1000.0, 0, 'f', 0)
            .arg(qt.values.value(QStringLiteral("first_frame_min_us")) / 1000.0, 0, 'f', 0);
    return figure;
}

// The machine's load average over the last minute, for the notes of the figures it sways.
QString loadAverage() {
    // Takes the first field of /proc/loadavg: "0.52 0.48 0.40 1/523 12345" gives "0.52". Returns
    // "?" when the file cannot be read.
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("?");
    }
    return QString::fromLatin1(file.readAll().split(' ').value(0));
}

// Taken before the child starts, so the recorded load is the machine's as the figure began.
QString runStamp() {
    return QStringLiteral("run on %1 (load average %2)")
        .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm 'UTC'")),
             loadAverage());
}

// (11) A lesson whose stream drops while the player is starved: from the moment the service
// answers again (after cutting every connection and refusing for 3 s) to the next new picture
// on screen, against opening the same lesson to its first picture in the same run.
Figure resumeAfterDroppedStream(const QString& video, int rounds) {
    // Target 0.5: resuming may take at most half as long as opening the same lesson, and both
    // times come from one child run.
    Figure figure{QStringLiteral("11. Resume after a dropped stream"), QStringLiteral("ms"),
                  QStringLiteral("open to first frame, same lesson, same run"), 0.5};
    const QString stamp = runStamp();
    // This child is given the video file itself rather than the shared service's address and
    // token.
    const ChildResult app =
        runChild(sibling(QStringLiteral("orvane-bench-video")),
                 {QStringLiteral("dropped-stream"), video, QString::number(rounds)}, 600000);
    if (!app.ok) {
        warn(app.error);
        return figure;
    }
    figure.value = app.values.value(QStringLiteral("resume_us")) / 1000.0;
    figure.reference = app.values.value(QStringLiteral("open_us")) / 1000.0;
    // Measured only when both times are positive.
    figure.measured = figure.value > 0 && figure.reference > 0;
    figure.note =
        QStringLiteral(
            "median of %1 rounds after a warm-up round; 1080p over HTTPS sent at its own bit rate "
            "(%2 kB/s) until the cut, unthrottled once it answers again; cut 3 s into the "
            "lesson, when the player still held %3 ms of media (buffered while it opened), so "
            "refused for that long plus 3 s; the picture had stopped before the service came "
            "back in %4 of %1 rounds; slowest resume %5 ms; the reference opens with an empty "
            "cache from the unthrottled service and includes fetching the video record; %6")
            .arg(rounds)
            .arg(app.values.value(QStringLiteral("pace_bytes_per_s")) / 1000)
            .arg(app.values.value(QStringLiteral("ahead_ms")))
            .arg(app.values.value(QStringLiteral("starved_rounds")))
            .arg(app.values.value(QStringLiteral("resume_max_us")) / 1000.0, 0, 'f', 0)
            .arg(stamp);
    return figure;
}

// (11, beside it) With the stream's read-ahead full, a 3 s drop should not show: how long the
// picture stood still beyond one frame interval.
Figure pictureStoppedByDrop(const QString& video, int rounds) {
    // There is no reference and the limit is 0 ms, so the figure is met only when no gap beyond
    // one frame interval was seen.
    Figure figure{QStringLiteral("11. Picture stopped by a 3 s drop with the read-ahead full"),
                  QStringLiteral("ms"), QString(), 0};
    figure.absoluteLimit = 0;
    const QString stamp = runStamp();
    const ChildResult app =
        runChild(sibling(QStringLiteral("orvane-bench-video")),
                 {QStringLiteral("read-ahead-drop"), video, QString::number(rounds)}, 600000);
    if (!app.ok) {
        warn(app.error);
        return figure;
    }
    figure.value = app.values.value(QStringLiteral("still_us")) / 1000.0;
    // Measured whenever still_us was printed, 0 included, since 0 is exactly the value that meets
    // the limit.
    figure.measured = app.values.contains(QStringLiteral("still_us"));
    figure.note =
        QStringLiteral(
            "median of %1 rounds after a warm-up round; 1080p over HTTPS, unthrottled, played "
            "8 s (%2 MB of the lesson in the cache at the cut), then cut and refused for 3 s; the "
            "longest gap between new pictures from the cut to 4 s after the service answers, "
            "less one frame interval (%3 ms); slowest round %4 ms; the same measure over the 3 s "
            "before the cut: %5 ms; the playback refilled in %6 of %1 rounds; %7")
            .arg(rounds)
            .arg(app.values.value(QStringLiteral("cached_bytes")) / 1e6, 0, 'f', 1)
            .arg(app.values.value(QStringLiteral("frame_us")) / 1000.0, 0, 'f', 0)
            .arg(app.values.value(QStringLiteral("still_max_us")) / 1000.0, 0, 'f', 0)
            .arg(app.values.value(QStringLiteral("calm_still_us")) / 1000.0, 0, 'f', 0)
            .arg(app.values.value(QStringLiteral("refilled_rounds")))
            .arg(stamp);
    return figure;
}

// (12) Seeking back into what was watched: from the key press on the video screen to the new
// picture, against the plain Qt player seeking the same address after the same play time.
Figure seekBackToWatched(const VideoService& service, int rounds) {
    // The play time before the seek. Both sides use it, and the note shows it in whole seconds.
    constexpr int kPlayMs = 8000;
    Figure figure{QStringLiteral("12. Seek back to a watched position"), QStringLiteral("ms"),
                  QStringLiteral("plain Qt player, setPosition on the same address"), 0.5};
    const QString stamp = runStamp();
    // The app gets the service's base URL and token, while the reference gets the media URL
    // directly. Both play kPlayMs before seeking.
    const ChildResult app = runChild(sibling(QStringLiteral("orvane-bench-video")),
                                     {QStringLiteral("seek-back"), service.baseUrl, service.token,
                                      QString::number(rounds), QString::number(kPlayMs)},
                                     600000);
    const ChildResult qt = runChild(sibling(QStringLiteral("orvane-bench-qtplayer")),
                                    {QStringLiteral("seek-back"), service.mediaUrl(),
                                     QString::number(rounds), QString::number(kPlayMs)},
                                    600000);
    if (!app.ok || !qt.ok) {
        warn(app.error + qt.error);
        return figure;
    }
    figure.value = app.values.value(QStringLiteral("seek_us")) / 1000.0;
    figure.reference = qt.values.value(QStringLiteral("seek_us")) / 1000.0;
    figure.measured = figure.value > 0 && figure.reference > 0;
    figure.note =
        QStringLiteral(
            "median of %1 rounds each after a warm-up round; 1080p over HTTPS, played %2 s, then "
            "Left on the video screen (back 5 s; the picture shown came from %3 ms before the "
            "press's position) against setPosition(position - 5 s); slowest %4 ms against %5 ms; "
            "the app to the painted picture, the reference to the decoded frame; %6")
            .arg(rounds)
            .arg(kPlayMs / 1000)
            .arg(app.values.value(QStringLiteral("seek_back_ms")))
            .arg(app.values.value(QStringLiteral("seek_max_us")) / 1000.0, 0, 'f', 0)
            .arg(qt.values.value(QStringLiteral("seek_max_us")) / 1000.0, 0, 'f', 0)
            .arg(stamp);
    return figure;
}

// (13) What a bad network costs in bytes: the whole lesson watched with three drops and two
// seeks back; what the service sent against the file's length.
Figure bytesFetchedPerBytePlayed(const QString& video) {
    // Target 1.05: over the whole lesson, the service may send at most 5% more bytes than the
    // file's length.
    Figure figure{QStringLiteral("13. Bytes fetched per byte played"), QStringLiteral("MB"),
                  QStringLiteral("the lesson's file, watched to the end"), 1.05};
    const QString stamp = runStamp();
    const ChildResult app = runChild(sibling(QStringLiteral("orvane-bench-video")),
                                     {QStringLiteral("bytes-per-byte"), video}, 600000);
    if (!app.ok) {
        warn(app.error);
        return figure;
    }
    // Bytes to MB: 52,500,000 sent against a 50,000,000-byte file give 52.5 and 50.0 MB, a ratio
    // of 1.05, which is just met.
    figure.value = app.values.value(QStringLiteral("sent_bytes")) / 1e6;
    figure.reference = app.values.value(QStringLiteral("file_bytes")) / 1e6;
    figure.measured = figure.value > 0 && figure.reference > 0;
    figure.note =
        QStringLiteral(
            "1080p over HTTPS at twice its bit rate, watched to its end with three drops of 3 s "
            "(at 0:06, 0:16 and 0:26) and two seeks back with Left (at 0:12 and 0:22); %1 "
            "requests; %2 MB of the file's distinct bytes among those sent; bytes counted as the "
            "service wrote them to the connection; %3")
            .arg(app.values.value(QStringLiteral("requests")))
            .arg(app.values.value(QStringLiteral("distinct_bytes")) / 1e6, 0, 'f', 2)
            .arg(stamp);
    return figure;
}

// (14) A downloaded lesson with no network: from the tap on Play on the downloaded lessons screen
// to its first painted frame, against the plain Qt player opening the same bytes from a local
// file until its first frame arrives.
Figure openDownloadedOffline(const QString& video, int rounds) {
    // Target 1.0: the offline open may take no longer than the plain Qt player opening the same
    // file.
    Figure figure{QStringLiteral("14. Open a downloaded lesson offline, to first frame"),
                  QStringLiteral("ms"), QStringLiteral("plain Qt player, same file, local"), 1.0};
    const ChildResult app = runChild(
        sibling(QStringLiteral("orvane-bench-video")),
        {QStringLiteral("downloaded-first-frame"), video, QString::number(rounds)}, 600000);
    const ChildResult qt =
        runChild(sibling(QStringLiteral("orvane-bench-qtplayer")),
                 {QStringLiteral("first-frame"), QUrl::fromLocalFile(video).toString(),
                  QString::number(rounds)},
                 300000);
    if (!app.ok || !qt.ok) {
        warn(app.error + qt.error);
        return figure;
    }
    figure.value = app.values.value(QStringLiteral("first_frame_us")) / 1000.0;
    figure.reference = qt.values.value(QStringLiteral("first_frame_us")) / 1000.0;
    figure.measured = figure.value > 0 && figure.reference > 0;
    figure.note =
        QStringLiteral(
            "median of %1 rounds each after a warm-up round; fastest %2 ms against %3 ms; the "
            "service stopped and the machine offline; the app reads its downloaded copy through "
            "its loopback stream and draws the frame, the reference reads the file and stops at "
            "the decoded frame")
            .arg(rounds)
            .arg(app.values.value(QStringLiteral("first_frame_min_us")) / 1000.0, 0, 'f', 0)
            .arg(qt.values.value(QStringLiteral("first_frame_min_us")) / 1000.0, 0, 'f', 0);
    return figure;
}

// (10) The lessons screen's memory before any lesson, and 5 s after leaving the last of five
// lessons that each played for `seconds`.
QList<Figure> memoryGivenBack(const VideoService& service, int rounds, int seconds) {
    // Target 1.3: Pss after the last round may be at most 1.3 times the lessons screen's Pss
    // before any lesson.
    Figure pss{QStringLiteral("10. Memory given back after watching (Pss)"), QStringLiteral("MiB"),
               QStringLiteral("lessons screen before any lesson"), 1.3};
    // The timeout grows with the work: 5 rounds of 10 s give 5 × 50 s + 60 s = 310 s.
    const ChildResult app = runChild(sibling(QStringLiteral("orvane-bench-video")),
                                     {QStringLiteral("return"), service.baseUrl, service.token,
                                      QString::number(rounds), QString::number(seconds)},
                                     rounds * (seconds + 40) * 1000 + 60000);
    if (!app.ok) {
        warn(app.error);
        return {pss};
    }
    // Reads a value in KiB as MiB. A missing key gives 0.
    const auto mib = [&app](const QString& key) { return app.values.value(key) / 1024.0; };
    // The child prints keys per round, "round1_pss_kib" through "roundN_pss_kib", alongside
    // "before_" keys. The figure uses the last round's keys.
    const QString last = QStringLiteral("round%1_").arg(rounds);
    QStringList pssRounds;
    QStringList anonymousRounds;
    // Per-round lists for the note only. A missing round shows as 0.0.
    for (int round = 1; round <= rounds; ++round) {
        const QString prefix = QStringLiteral("round%1_").arg(round);
        pssRounds << QString::number(mib(prefix + QStringLiteral("pss_kib")), 'f', 1);
        anonymousRounds << QString::number(mib(prefix + QStringLiteral("anonymous_kib")), 'f', 1);
    }
    pss.value = mib(last + QStringLiteral("pss_kib"));
    pss.reference = mib(QStringLiteral("before_pss_kib"));
    pss.measured = pss.value > 0 && pss.reference > 0;
    pss.note = QStringLiteral(
                   "%1 rounds of tap, %2 s of 1080p playback, back, 5 s; Pss after each round: "
                   "%3 MiB; anonymous memory %4 MiB before, then %5 MiB")
                   .arg(rounds)
                   .arg(seconds)
                   .arg(pssRounds.join(QStringLiteral(", ")))
                   .arg(mib(QStringLiteral("before_anonymous_kib")), 0, 'f', 1)
                   .arg(anonymousRounds.join(QStringLiteral(", ")));
    const Figure privateFigure = privateMemory(
        pss, mib(last + QStringLiteral("private_kib")), mib(QStringLiteral("before_private_kib")),
        mib(last + QStringLiteral("rss_kib")), mib(QStringLiteral("before_rss_kib")));
    return {pss, privateFigure};
}

// Returns the CPU model from the first "model name" line of /proc/cpuinfo (empty when there is
// none), the logical CPU count, the system's name and the Qt version in use at run time.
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

// The figure name of a Markdown table row ("| name | ... |"), or nothing for other lines, the
// header and the separator.
std::optional<QString> rowName(const QString& line) {
    // "| 3. Tap to list, 1000 lessons | 12.3 ms | ..." gives "3. Tap to list, 1000 lessons". The
    // "|---" separator and plain lines fail the "| " test, and the header is caught by its name.
    if (!line.startsWith(QLatin1String("| "))) {
        return std::nullopt;
    }
    const QString name = line.mid(2, line.indexOf(QLatin1String(" | "), 2) - 2);
    if (name == QLatin1String("Figure")) {
        return std::nullopt;
    }
    return name;
}

// The figure number a name starts with ("11. ..." -> 11); 0 for none.
int figureNumber(const QString& name) {
    // Reads the text before the first '.': "11. Resume ..." gives 11. Text with no leading number
    // gives 0.
    return name.section(QLatin1Char('.'), 0, 0).toInt();
}

// results.md with `figures` in it. Without `previous` (a full run) the table holds only them.
// After a partial run the rows of `previous` stay in their order, each one measured now replaced
// by name; a new figure goes after the last row of the same or a lower number. A figure this run
// could not measure keeps its earlier row.
QString resultsText(const QString& previous, const QString& command, const QList<Figure>& figures) {
    const QString when =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm 'UTC'"));
    // The fresh table from this run's figures. Its header and separator also replace the earlier
    // file's.
    QString table = Figure::markdownTable(figures);
    const QStringList preamble{
        QStringLiteral("# Benchmark results"), QString(),
        QStringLiteral("Produced by `%1` on %2, %3.").arg(command, when, machine()),
        QStringLiteral("Each figure is measured in the same run as its reference. Where a target "
                       "is missed, `benchmarks/README.md` says what was tried."),
        QString()};
    // A full run writes only the preamble and this run's table.
    if (previous.isEmpty()) {
        return preamble.join(QLatin1Char('\n')) + QLatin1Char('\n') + table;
    }
    QStringList head;
    QStringList rows;
    // Splits the earlier file. Lines before the first row are kept as the head, minus the old
    // table header and separator. Every row line is kept in its order. Any other line after the
    // rows start is dropped.
    for (const QString& line : previous.split(QLatin1Char('\n'))) {
        if (rowName(line)) {
            rows << line;
        } else if (rows.isEmpty() && !line.startsWith(QLatin1String("| Figure")) &&
                   !line.startsWith(QLatin1String("|---"))) {
            head << line;
        }
    }
    // Trailing blank lines are trimmed so that the update line and one blank line follow the
    // earlier preamble.
    while (!head.isEmpty() && head.last().isEmpty()) {
        head.removeLast();
    }
    head << QStringLiteral(
                "Updated by `%1` on %2, %3: the rows it measured were replaced, the "
                "others kept from earlier runs.")
                .arg(command, when, machine())
         << QString();
    // The fresh rows in the order of figures: empty lines are skipped and the header and separator
    // dropped, so fresh[i] is the row of figures[i].
    const QStringList fresh = table.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    for (qsizetype i = 0; i < figures.size() && i < fresh.size(); ++i) {
        const QString name = *rowName(fresh[i]);
        const auto same = std::find_if(
            rows.begin(), rows.end(), [&name](const QString& row) { return rowName(row) == name; });
        // An existing row is replaced only when the figure was measured now. Otherwise the earlier
        // result stays and a warning names it.
        if (same != rows.end()) {
            if (figures[i].measured) {
                *same = fresh[i];
            } else {
                warn(QStringLiteral("not measured, its earlier row kept: ") + name);
            }
            continue;
        }
        // A new figure goes after the last existing row whose number is not above its own, or at
        // the end when there is none, measured or not. With rows numbered 1, 2, 2, 5, a new 3 is
        // inserted after the second 2, before the 5.
        qsizetype at = rows.size();
        for (qsizetype r = rows.size() - 1; r >= 0; --r) {
            if (figureNumber(*rowName(rows[r])) <= figureNumber(name)) {
                at = r + 1;
                break;
            }
        }
        rows.insert(at, fresh[i]);
    }
    const QStringList header = table.split(QLatin1Char('\n')).mid(0, 2);
    // The result is the head, the fresh table header, then all the rows.
    return head.join(QLatin1Char('\n')) + QLatin1Char('\n') + header.join(QLatin1Char('\n')) +
           QLatin1Char('\n') + rows.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

}  // namespace

// Parses the options and runs the wanted figures, 1 to 6 and then the video figures. It prints the
// plain-text table and, with --out, writes the Markdown file. A figure that fails only warns; its
// row stays unmeasured.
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
    parser.addOption({QStringLiteral("video"),
                      QStringLiteral("The 1080p lesson video for the video figures."),
                      QStringLiteral("file")});
    parser.addOption({QStringLiteral("play-seconds"),
                      QStringLiteral("Playback measured in each video figure."),
                      QStringLiteral("s"), QStringLiteral("10")});
    parser.process(app);
    // "--only 2, 11" gives {2, 11}. An item that is not a number becomes 0, which matches no
    // figure.
    QList<int> only;
    for (const QString& item :
         parser.value(QStringLiteral("only")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        only << item.trimmed().toInt();
    }
    // An empty list means every figure is wanted.
    const auto wanted = [&only](int figure) { return only.isEmpty() || only.contains(figure); };
    // At least 1 run and 1 s, whatever the options say. Memory uses a third as many runs, so 11
    // runs give 3, and never fewer than 1.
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
        // The three idle screens share the same bare-window reference program, but each makes a
        // bare run of its own.
        figures << idle(idleSeconds, QStringLiteral("sign-in screen"),
                        QStringLiteral("orvane-bench-app"), {QStringLiteral("idle")});
        figures << idle(idleSeconds, QStringLiteral("home screen"),
                        QStringLiteral("orvane-bench-catalogue"),
                        {QStringLiteral("idle"), QStringLiteral("home")});
        figures << idle(idleSeconds, QStringLiteral("lessons screen"),
                        QStringLiteral("orvane-bench-catalogue"),
                        {QStringLiteral("idle"), QStringLiteral("lessons")});
    }

    const QString video = parser.value(QStringLiteral("video"));
    // The video service is started only when some video figure is wanted.
    if (wanted(7) || wanted(8) || wanted(9) || wanted(10) || wanted(11) || wanted(12) ||
        wanted(13) || wanted(14)) {
        // One GStreamer plugin registry for every child (each has a scratch home).
        QTemporaryDir registry;
        // Set in the harness's own environment, which runChild copies for each child through
        // systemEnvironment. The directory lasts until this block ends, after the last video
        // figure.
        qputenv("GST_REGISTRY", QFile::encodeName(registry.filePath(QStringLiteral("gst.bin"))));
        std::optional<VideoService> service;
        // Without a readable video file, no video figure is added at all, not even an unmeasured
        // row.
        if (video.isEmpty() || !QFileInfo::exists(video)) {
            warn(
                QStringLiteral("no lesson video (--video, made by scripts/make-bench-video): "
                               "the video figures are left out"));
        } else {
            service = startVideoService(video);
        }
        if (service) {
            const int seconds = parser.value(QStringLiteral("play-seconds")).toInt();
            // Figures 7 and 9 come from the same runs, so asking for either runs both.
            if (wanted(7) || wanted(9)) {
                figures << playback(*service, video, seconds);
            }
            if (wanted(8)) {
                figures << openToFirstFrame(*service, 5);
            }
            if (wanted(10)) {
                figures << memoryGivenBack(*service, 5, seconds);
            }
            if (wanted(11)) {
                figures << resumeAfterDroppedStream(video, 3);
                figures << pictureStoppedByDrop(video, 3);
            }
            if (wanted(12)) {
                figures << seekBackToWatched(*service, 5);
            }
            if (wanted(13)) {
                figures << bytesFetchedPerBytePlayed(video);
            }
            if (wanted(14)) {
                figures << openDownloadedOffline(video, 5);
            }
            // Ends the service child once every video figure has run.
            service->process->kill();
            service->process->waitForFinished();
        }
    }

    std::printf("%s\n", qPrintable(Figure::textTable(figures)));
    if (parser.isSet(QStringLiteral("out"))) {
        QFile out(parser.value(QStringLiteral("out")));
        QString previous;
        // The earlier file is read only for a partial run with --only. A full run rewrites it from
        // scratch.
        if (!only.isEmpty() && out.open(QIODevice::ReadOnly)) {
            previous = QString::fromUtf8(out.readAll());
            out.close();
        }
        // The only exit status of 1 after the options are parsed. Failed figures only warn, and
        // the run still ends with 0.
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            warn(QStringLiteral("cannot write ") + out.fileName());
            return 1;
        }
        out.write(resultsText(previous, parser.value(QStringLiteral("command")), figures).toUtf8());
    }
    return 0;
}
