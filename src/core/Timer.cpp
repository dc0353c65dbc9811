#include "core/Timer.h"

namespace celdara {

TTimer::TTimer(TComponent* owner) : TComponent(owner) {}

TTimer::~TTimer() {
    NotifyRemoval();
}

void TTimer::SetInterval(unsigned ms) {
    if (ms == interval_)
        return;
    interval_ = ms;
    UpdateTimer();
}

void TTimer::SetEnabled(bool enabled) {
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent handler) {
    onTimer_ = std::move(handler);
    UpdateTimer();
}

void TTimer::NeedEveryInterval() {
    SetNeed(TTickNeed::EveryInterval, 0);
}

void TTimer::NeedOnceAfter(unsigned ms) {
    SetNeed(TTickNeed::Once, ms);
}

void TTimer::NeedNone() {
    SetNeed(TTickNeed::None, 0);
}

void TTimer::SetNeed(TTickNeed need, unsigned delay) {
    // A tick needed once is asked for again with each new due time; an unchanged steady
    // need must not restart the platform timer, or a stream of calls would starve it.
    if (need == need_ && need != TTickNeed::Once)
        return;
    need_ = need;
    needDelay_ = delay;
    UpdateTimer();
}

std::optional<unsigned> TTimer::NextTickIn() const {
    if (!Running() || need_ == TTickNeed::None)
        return std::nullopt;
    return need_ == TTickNeed::Once ? needDelay_ : interval_;
}

void TTimer::Tick() {
    if (need_ == TTickNeed::Once)
        SetNeed(TTickNeed::EveryInterval, 0);
    if (Running())
        onTimer_(this);
}

} // namespace celdara
