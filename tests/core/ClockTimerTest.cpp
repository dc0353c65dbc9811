#include "core/TickClock.h"
#include "core/Timer.h"

#include <gtest/gtest.h>
#include <optional>

namespace celdara {
namespace {

TEST(ManualTickClock, AdvancesAndWrapsLikeTheTickCounter) {
    TManualTickClock clock(0xFFFFFF00u);
    clock.Advance(0xFF);
    EXPECT_EQ(clock.Now(), 0xFFFFFFFFu);
    clock.Advance(2);
    EXPECT_EQ(clock.Now(), 1u);
    clock.Set(500);
    EXPECT_EQ(clock.Now(), 500u);
}

TEST(ManualTimer, FiresOnlyWhileEnabledWithAnIntervalAndAHandler) {
    TManualTimer timer(nullptr);
    int ticks = 0;
    TObject* sender = nullptr;
    timer.Fire(); // no handler yet
    timer.SetOnTimer(TNotifyEvent::From([&](TObject* s) {
        ++ticks;
        sender = s;
    }));
    timer.Fire();
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(sender, &timer);
    timer.SetEnabled(false);
    timer.Fire();
    timer.SetEnabled(true);
    timer.SetInterval(0);
    timer.Fire();
    EXPECT_EQ(ticks, 1);
    timer.SetInterval(50);
    EXPECT_EQ(timer.Interval(), 50u);
    timer.Fire();
    EXPECT_EQ(ticks, 2);
}

// A platform timer restarts whenever one of its settings changes.
class TCountingTimer : public TTimer {
public:
    using TTimer::TTimer;
    int updates = 0;

protected:
    void UpdateTimer() override { ++updates; }
};

TEST(TimerSeam, EveryRealChangeReachesThePlatform) {
    TCountingTimer timer(nullptr);
    timer.SetInterval(1000); // unchanged
    timer.SetEnabled(true);  // unchanged
    EXPECT_EQ(timer.updates, 0);
    timer.SetInterval(20);
    timer.SetEnabled(false);
    timer.SetOnTimer(TNotifyEvent::From([](TObject*) {}));
    EXPECT_EQ(timer.updates, 3);
    EXPECT_FALSE(timer.Running());
}

TEST(TimerSeam, TheNextTickFollowsTheNeed) {
    struct Row {
        const char* name;
        void (*set)(TTimer&);
        std::optional<unsigned> nextTick;
    };
    const Row rows[] = {
        {"every interval", [](TTimer& t) { t.NeedEveryInterval(); }, 50},
        {"once after 5 s", [](TTimer& t) { t.NeedOnceAfter(5000); }, 5000},
        {"once at once", [](TTimer& t) { t.NeedOnceAfter(0); }, 0},
        {"none", [](TTimer& t) { t.NeedNone(); }, std::nullopt},
        {"once, but disabled",
         [](TTimer& t) {
             t.NeedOnceAfter(5000);
             t.SetEnabled(false);
         },
         std::nullopt},
        {"every interval, without a handler", [](TTimer& t) { t.SetOnTimer({}); }, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TManualTimer timer(nullptr);
        timer.SetInterval(50);
        timer.SetOnTimer(TNotifyEvent::From([](TObject*) {}));
        row.set(timer);
        EXPECT_EQ(timer.NextTickIn(), row.nextTick);
        EXPECT_EQ(timer.Interval(), 50u) << "a need leaves the interval as set";
    }
}

TEST(TimerSeam, ATickNeededOnceIsUsedUpBeforeTheHandlerRuns) {
    TManualTimer timer(nullptr);
    TTickNeed seen = TTickNeed::None;
    timer.SetOnTimer(TNotifyEvent::From([&](TObject*) { seen = timer.Need(); }));
    timer.NeedOnceAfter(5000);
    timer.Fire();
    EXPECT_EQ(seen, TTickNeed::EveryInterval);
    // A handler that asks for nothing more leaves it there.
    EXPECT_EQ(timer.Need(), TTickNeed::EveryInterval);
    timer.NeedNone();
    timer.Fire();
    EXPECT_EQ(seen, TTickNeed::None) << "a manual timer fires when the test says";
}

TEST(TimerSeam, OnlyAChangedNeedReachesThePlatform) {
    TCountingTimer timer(nullptr);
    timer.NeedEveryInterval(); // the default
    EXPECT_EQ(timer.updates, 0) << "a steady need asked again must not restart the countdown";
    timer.NeedNone();
    timer.NeedNone();
    EXPECT_EQ(timer.updates, 1);
    timer.NeedOnceAfter(300);
    timer.NeedOnceAfter(250); // the same due time, asked 50 ms later
    EXPECT_EQ(timer.updates, 3);
    EXPECT_EQ(timer.NeedDelay(), 250u);
}

} // namespace
} // namespace celdara
