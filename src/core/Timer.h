// The timer seam: interval, enabled and an OnTimer event. The program's timers come from
// the window layer (a QTimer underneath); tests use TManualTimer and fire it by hand.
//
// Its owner may also say how soon it needs the next tick: at the interval (as set), once
// after a delay, or not at all. A platform timer sleeps accordingly, so that a program with
// nothing to do is not woken; Interval and Enabled stay what they were set to.
#pragma once

#include "core/Component.h"
#include "core/Event.h"

#include <optional>

namespace celdara {

enum class TTickNeed {
    EveryInterval, // tick at the interval: the default
    Once,          // one tick after NeedDelay(), then at the interval unless told otherwise
    None,          // no tick until told otherwise
};

class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;

    unsigned Interval() const { return interval_; }
    void SetInterval(unsigned ms);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    const TNotifyEvent& OnTimer() const { return onTimer_; }
    void SetOnTimer(TNotifyEvent handler);

    // True while the timer would tick: enabled, a non-zero interval and a handler.
    bool Running() const { return enabled_ && interval_ > 0 && onTimer_; }

    TTickNeed Need() const { return need_; }
    // The delay of TTickNeed::Once in ms.
    unsigned NeedDelay() const { return needDelay_; }
    void NeedEveryInterval();
    void NeedOnceAfter(unsigned ms);
    void NeedNone();
    // How long until a platform timer ticks next, as the timer is set now: nothing while it
    // is not running or no tick is needed.
    std::optional<unsigned> NextTickIn() const;

protected:
    // Called after any change of interval, enabled, handler or need; a platform timer
    // restarts.
    virtual void UpdateTimer() {}
    // One tick: raises OnTimer with this timer as Sender when the timer is running. A tick
    // needed once is used up by it, before the handler runs (which may ask for the next).
    void Tick();

private:
    void SetNeed(TTickNeed need, unsigned delay);

    unsigned interval_ = 1000;
    bool enabled_ = true;
    TNotifyEvent onTimer_;
    TTickNeed need_ = TTickNeed::EveryInterval;
    unsigned needDelay_ = 0;
};

class TManualTimer final : public TTimer {
public:
    using TTimer::TTimer;
    // Ticks once, as the platform timer would after its interval. It ticks whatever the
    // need says: the test decides when time passes.
    void Fire() { Tick(); }
};

} // namespace celdara
