// The Qt-backed timer on Qt's real event loop: it stops while no tick is needed, serves a
// tick needed once with one shot, and back at its interval keeps the beat it had. Times are
// checked only from the side that a slow machine cannot break: a tick never comes early.
#include "qtplatform/QtTimer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <functional>
#include <gtest/gtest.h>

namespace celdara {
namespace {

// Runs the event loop until `done` holds or `ms` have passed.
template <typename Done>
void RunUntil(Done done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
}

void RunFor(int ms) {
    RunUntil([] { return false; }, ms);
}

class QtTimerTest : public ::testing::Test {
protected:
    QtTimerTest() {
        timer.SetInterval(1000);
        timer.SetOnTimer(TNotifyEvent::From([this](TObject*) {
            ++ticks;
            sinceTick.start();
            if (onTick)
                onTick();
        }));
    }

    TQtTimer timer{nullptr};
    int ticks = 0;
    QElapsedTimer sinceTick;
    std::function<void()> onTick;
};

TEST_F(QtTimerTest, NoTickNeededStopsTheTimer) {
    timer.SetInterval(20);
    ASSERT_TRUE(timer.IsTicking());
    timer.NeedNone();
    EXPECT_FALSE(timer.IsTicking());
    RunFor(200);
    EXPECT_EQ(ticks, 0);
    timer.NeedEveryInterval();
    RunUntil([&] { return ticks > 0; }, 5000);
    EXPECT_EQ(ticks, 1) << "ticking again once a tick is needed";
}

TEST_F(QtTimerTest, ATickNeededOnceIsOneShotNeverEarlyThenTheInterval) {
    QElapsedTimer asked;
    asked.start();
    timer.NeedOnceAfter(150);
    RunUntil([&] { return ticks > 0; }, 5000);
    ASSERT_EQ(ticks, 1);
    EXPECT_GE(asked.elapsed(), 150);
    EXPECT_EQ(timer.Need(), TTickNeed::EveryInterval);
    EXPECT_TRUE(timer.IsTicking());
    EXPECT_GT(timer.RemainingMs(), 150) << "the next tick at the interval, not after the shot";
}

TEST_F(QtTimerTest, BackAtTheIntervalItTicksOnTheBeatItKept) {
    // The owner needs nothing after the first tick, then again 300 ms later.
    onTick = [this] { timer.NeedNone(); };
    RunUntil([&] { return ticks > 0; }, 5000);
    ASSERT_EQ(ticks, 1);
    onTick = nullptr;
    RunFor(300);
    const qint64 since = sinceTick.elapsed();
    timer.NeedEveryInterval();
    // The beat began as the tick's handler did, so it is at least `since` old: the next
    // tick is due in at most 1000 - since, where a fresh start would wait the whole 1000.
    // A coarse timer may move its end by up to 5 % of the interval it was given.
    if (since < 900) {
        EXPECT_LE(timer.RemainingMs(), 1000 - since + 50);
    }
    EXPECT_GE(timer.RemainingMs(), 0);
}

} // namespace
} // namespace celdara
