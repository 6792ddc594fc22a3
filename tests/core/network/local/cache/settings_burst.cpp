// Writes settings in a tight loop until killed; the crash test kills it at random moments.
#include "core/network/local/cache/cache_helper.h"

#include <qcoro/qcorotask.h>
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

namespace {

QCoro::Task<> burst() {
    co_await CacheHelper::init();
    std::puts("ready");
    std::fflush(stdout);
    for (qint64 round = 0;; ++round) {
        // A growing value makes every write a different length, so a torn write would show.
        QString name =
            QStringLiteral("طالب ") + QString(static_cast<qsizetype>(round % 500), QChar(u'ب'));
        CacheHelper::save(QStringLiteral("name"), name);
        CacheHelper::save(QStringLiteral("round"), boost::json::value(round));
        co_await CacheHelper::save(QStringLiteral("ratio"), boost::json::value(round / 3.0));
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvane"));
    QTimer::singleShot(0, [] { burst(); });
    return QCoreApplication::exec();
}
