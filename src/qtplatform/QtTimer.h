// The timer seam's platform side: a TTimer that ticks from a QTimer on the main thread.
// While its owner needs no tick the QTimer is stopped, and a tick needed once is one precise
// shot; back at the interval, it ticks on the beat it kept before, as if it had never
// stopped.
#pragma once

#include "core/Timer.h"

#include <QElapsedTimer>
#include <memory>

class QTimer;

namespace celdara {

class TQtTimer final : public TTimer {
public:
    explicit TQtTimer(TComponent* owner);
    ~TQtTimer() override;

    bool IsTicking() const;
    // Milliseconds until the QTimer's next tick; -1 while it is stopped.
    int RemainingMs() const;

protected:
    void UpdateTimer() override;

private:
    void Timeout();
    // The delay to the next tick on the beat, from the last tick at the interval.
    int NextBeat() const;

    std::unique_ptr<QTimer> timer_;
    QElapsedTimer beat_;   // since the last tick at the interval (or the start)
    bool resting_ = false; // stopped or waiting for a shot because no tick was needed
};

} // namespace celdara
