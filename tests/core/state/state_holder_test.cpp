#include "core/state/state_holder.h"
#include "core/state/provided_holder.h"
#include "support/log_capture.h"

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>
#include <QTest>
#include <QWidget>
#include <chrono>

namespace {

enum class Probe { Initial, Loading, Done };

// A holder with one operation that waits on a timer between two emissions, like a fetch.
class ProbeHolder : public StateHolder<Probe> {
public:
    ProbeHolder() : StateHolder<Probe>(Probe::Initial) {}
    ~ProbeHolder() override { ++destroyed; }

    QCoro::Task<> operation(std::chrono::milliseconds wait) {
        auto self = keepAlive();
        if (!emitState(Probe::Loading)) {
            co_return;
        }
        co_await QCoro::sleepFor(wait);
        payload.assign(1024, 'x');  // touches the holder's memory after resuming
        if (!emitState(Probe::Done)) {
            co_return;
        }
        ++afterDone;  // stands for a toast or a navigation after the emission
    }

    bool emitFor(Probe state) { return emitState(state); }

    std::string payload;
    int afterDone = 0;
    static inline int destroyed = 0;
};

// Two holder classes that screens provide to the widgets inside them.
class PageHolder : public StateHolder<Probe>, public ProvidedHolder<PageHolder> {
    Q_OBJECT

public:
    PageHolder() : StateHolder<Probe>(Probe::Initial) {}
};

class DialogHolder : public StateHolder<Probe>, public ProvidedHolder<DialogHolder> {
    Q_OBJECT

public:
    DialogHolder() : StateHolder<Probe>(Probe::Initial) {}
};

}  // namespace

class StateHolderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initialStateIsNotDelivered() {
        auto holder = makeHolder<ProbeHolder>();
        int delivered = 0;
        connect(holder.get(), &StateHolderBase::stateEmitted, this, [&] { ++delivered; });
        QCOMPARE(holder->state(), Probe::Initial);
        QCOMPARE(delivered, 0);
    }

    void everyEmissionIsDeliveredRepeatsIncluded() {
        auto holder = makeHolder<ProbeHolder>();
        QList<Probe> seen;
        connect(holder.get(), &StateHolderBase::stateEmitted, this,
                [&] { seen << holder->state(); });
        QVERIFY(holder->emitFor(Probe::Loading));
        QVERIFY(holder->emitFor(Probe::Loading));
        QVERIFY(holder->emitFor(Probe::Done));
        QCOMPARE(seen, (QList<Probe>{Probe::Loading, Probe::Loading, Probe::Done}));
    }

    void closedHolderRefusesAndSaysSo() {
        LogCapture log;
        auto holder = makeHolder<ProbeHolder>();
        int delivered = 0;
        connect(holder.get(), &StateHolderBase::stateEmitted, this, [&] { ++delivered; });
        holder->close();
        QVERIFY(holder->isClosed());
        QVERIFY(!holder->emitFor(Probe::Done));
        QCOMPARE(delivered, 0);
        QCOMPARE(holder->state(), Probe::Initial);
        QVERIFY(log.contains(QStringLiteral("Cannot emit new states after calling close")));
    }

    void operationStopsAtTheRefusedEmission() {
        auto holder = makeHolder<ProbeHolder>();
        holder->operation(std::chrono::milliseconds(20));
        QCOMPARE(holder->state(), Probe::Loading);  // first state comes before the first wait
        holder->close();
        QTest::qWait(60);
        QCOMPARE(holder->afterDone, 0);
        QCOMPARE(holder->state(), Probe::Loading);
    }

    void completedOperationRunsToTheEnd() {
        auto holder = makeHolder<ProbeHolder>();
        holder->operation(std::chrono::milliseconds(1));
        QTRY_COMPARE(holder->state(), Probe::Done);
        QCOMPARE(holder->afterDone, 1);
    }

    // The owner closes the holder and lets go of it while an operation is suspended: the holder
    // lives until the operation has resumed and stopped, then goes, with nothing leaked (the
    // sanitizer build checks the memory side).
    void suspendedOperationKeepsItsHolderAlive() {
        ProbeHolder::destroyed = 0;
        std::weak_ptr<ProbeHolder> watch;
        {
            auto holder = makeHolder<ProbeHolder>();
            watch = holder;
            holder->operation(std::chrono::milliseconds(30));  // discarded, still suspended
            holder->close();
        }
        QVERIFY(!watch.expired());
        QCOMPARE(ProbeHolder::destroyed, 0);
        QTRY_VERIFY(watch.expired());
        QCOMPARE(ProbeHolder::destroyed, 1);
    }

    void closingTwiceIsHarmless() {
        auto holder = makeHolder<ProbeHolder>();
        int closedSignals = 0;
        connect(holder.get(), &StateHolderBase::closed, this, [&] { ++closedSignals; });
        holder->close();
        holder->close();
        QCOMPARE(closedSignals, 1);
    }

    // A widget finds the holder of the class it asks for that is provided nearest above it.
    void widgetFindsTheNearestProvidedHolderOfItsClass() {
        QWidget screen;
        auto* panel = new QWidget(&screen);
        auto* field = new QWidget(panel);
        QWidget elsewhere;
        auto outer = makeHolder<PageHolder>();
        auto inner = makeHolder<PageHolder>();
        auto dialog = makeHolder<DialogHolder>();
        outer->provideTo(&screen);
        dialog->provideTo(&screen);
        inner->provideTo(panel);

        QCOMPARE(PageHolder::get(field), inner.get());
        QCOMPARE(PageHolder::get(panel), inner.get());
        QCOMPARE(PageHolder::get(&screen), outer.get());
        QCOMPARE(DialogHolder::get(field), dialog.get());
        QVERIFY(PageHolder::get(&elsewhere) == nullptr);
        QVERIFY(DialogHolder::get(nullptr) == nullptr);
    }
};

QTEST_MAIN(StateHolderTest)
#include "state_holder_test.moc"
