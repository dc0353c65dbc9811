#include "qtplatform/QtTimer.h"

#include <QTimer>
#include <algorithm>

namespace celdara {

namespace {
int Milliseconds(unsigned ms) {
    return static_cast<int>(std::min<unsigned>(ms, 0x7fffffff));
}
} // namespace

TQtTimer::TQtTimer(TComponent* owner) : TTimer(owner), timer_(std::make_unique<QTimer>()) {
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { Timeout(); });
    UpdateTimer();
}

TQtTimer::~TQtTimer() {
    NotifyRemoval();
    timer_->stop();
}

bool TQtTimer::IsTicking() const {
    return timer_->isActive();
}

int TQtTimer::RemainingMs() const {
    return timer_->remainingTime();
}

void TQtTimer::Timeout() {
    if (Need() == TTickNeed::EveryInterval) {
        beat_.restart();
        // The first tick back on the beat came after part of an interval.
        if (timer_->interval() != Milliseconds(Interval()))
            timer_->start(Milliseconds(Interval()));
    }
    Tick();
}

int TQtTimer::NextBeat() const {
    const qint64 interval = std::max<qint64>(Milliseconds(Interval()), 1);
    return static_cast<int>(interval - beat_.elapsed() % interval);
}

void TQtTimer::UpdateTimer() {
    if (!timer_)
        return;
    if (!Running() || Need() == TTickNeed::None) {
        timer_->stop();
        resting_ = Running();
        return;
    }
    if (Need() == TTickNeed::Once) {
        // A long wait is served by one shot at its end; coarse timing could miss it by 5 %.
        timer_->setTimerType(Qt::PreciseTimer);
        timer_->start(Milliseconds(NeedDelay()));
        resting_ = true;
        return;
    }
    timer_->setTimerType(Qt::CoarseTimer);
    if (resting_ && beat_.isValid()) {
        timer_->start(NextBeat());
    } else {
        beat_.restart();
        timer_->start(Milliseconds(Interval()));
    }
    resting_ = false;
}

} // namespace celdara
