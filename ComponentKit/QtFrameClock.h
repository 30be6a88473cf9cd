#pragma once

// The application's frame clock: a precise timer at about 60 frames a second that runs only
// while something animates.

#include "ComponentKit/FrameClock.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QWidget;

namespace componentkit {

class QtFrameClock final : public QObject, public FrameClock {
    Q_OBJECT

public:
    explicit QtFrameClock(QObject* parent = nullptr);

    std::int64_t nowNanos() const override;

    // One clock for the process, owned by the application object.
    static QtFrameClock& shared();

protected:
    void subscribersChanged() override;

private:
    QTimer timer_;
    QElapsedTimer elapsed_;
};

// The clock written above `widget`, else the shared one.
FrameClock& frameClockFor(const QWidget* widget);

}  // namespace componentkit
