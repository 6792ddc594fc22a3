/*
 * Turns a length in milliseconds into words in the display language. text() splits the length into
 * hours, minutes and seconds. It looks up each nonzero part under a key built from its unit and
 * the plural form pluralForm() gives for its count. The parts are then chained with the table's
 * joining pattern.
 */
#include "core/helper/spoken_duration.h"

#include "core/helper/localization.h"

#include <QStringList>

namespace {

// "video.minutes" and 3 -> the text of "video.minutes.few" with the count in it.
QString counted(const QString& unitKey, qint64 count) {
    const QString form = SpokenDuration::pluralForm(Localization::languageCode(), count);
    const QString text = Localization::text(unitKey + QLatin1Char('.') + form);
    // Some forms name their count in words ("ثانيتان"): nothing to put in.
    return text.contains(QStringLiteral("%1")) ? text.arg(count) : text;
}

}  // namespace

// The Arabic rules go by the count and its last two digits: 103 (last two 3) gives "few", 111 (11)
// gives "many", and 100 (0) gives "other".
QString SpokenDuration::pluralForm(const QString& languageCode, qint64 count) {
    if (languageCode == QStringLiteral("ar")) {
        const qint64 lastTwo = count % 100;
        if (count == 0) {
            return QStringLiteral("zero");
        }
        if (count == 1) {
            return QStringLiteral("one");
        }
        if (count == 2) {
            return QStringLiteral("two");
        }
        if (lastTwo >= 3 && lastTwo <= 10) {
            return QStringLiteral("few");
        }
        if (lastTwo >= 11) {
            return QStringLiteral("many");
        }
        return QStringLiteral("other");
    }
    return count == 1 ? QStringLiteral("one") : QStringLiteral("other");
}

QString SpokenDuration::text(qint64 ms) {
    // Negative lengths count as zero and leftover milliseconds are dropped. For example, 3725999
    // ms becomes 3725 s, which is 1 hour, 2 minutes and 5 seconds.
    const qint64 total = qMax<qint64>(0, ms) / 1000;
    const qint64 hours = total / 3600;
    const qint64 minutes = (total / 60) % 60;
    const qint64 seconds = total % 60;
    QStringList parts;
    if (hours > 0) {
        parts << counted(QStringLiteral("video.hours"), hours);
    }
    if (minutes > 0) {
        parts << counted(QStringLiteral("video.minutes"), minutes);
    }
    // Zero seconds are kept only when no part came before. A zero length therefore still reads "0
    // seconds", and parts is never empty for takeFirst().
    if (seconds > 0 || parts.isEmpty()) {
        parts << counted(QStringLiteral("video.seconds"), seconds);
    }
    QString joined = parts.takeFirst();
    for (const QString& part : std::as_const(parts)) {
        // The join text takes %1 and %2. Folding from the left joins everything so far to the next
        // part: first hours with minutes, then that result with seconds.
        joined = Localization::text(QStringLiteral("video.time_join")).arg(joined, part);
    }
    return joined;
}
