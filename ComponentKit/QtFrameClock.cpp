/*
 * Drives FrameClock ticks from a precise 16 ms timer that runs only while there are subscribers.
 * Time is read from an elapsed timer started at construction. One shared instance per application
 * is kept as a dynamic property on the application object, which also owns it.
 */
#include "ComponentKit/QtFrameClock.h"

#include "ComponentKit/Environment.h"

#include <QCoreApplication>
#include <QPointer>

namespace componentkit {

namespace {
constexpr int kFrameMilliseconds = 16;
constexpr const char* kSharedProperty = "_componentkit_frameClock";
}  // namespace

QtFrameClock::QtFrameClock(QObject* parent) : QObject(parent) {
    elapsed_.start();
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(kFrameMilliseconds);
    connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
}

std::int64_t QtFrameClock::nowNanos() const { return elapsed_.nsecsElapsed(); }

void QtFrameClock::subscribersChanged() {
    if (hasSubscribers()) {
        // Starting only when inactive keeps the current interval: QTimer::start on a running timer
        // would restart it and delay the next tick.
        if (!timer_.isActive()) timer_.start();
    } else {
        timer_.stop();
    }
}

QtFrameClock& QtFrameClock::shared() {
    QCoreApplication* app = QCoreApplication::instance();
    Q_ASSERT(app);
    auto* existing = qobject_cast<QObject*>(app->property(kSharedProperty).value<QObject*>());
    // The dynamic_cast rejects a property that holds some other object; in that case a new clock
    // is created and replaces it.
    if (auto* clock = dynamic_cast<QtFrameClock*>(existing)) return *clock;
    auto* clock = new QtFrameClock(app);
    app->setProperty(kSharedProperty, QVariant::fromValue(static_cast<QObject*>(clock)));
    return *clock;
}

FrameClock& frameClockFor(const QWidget* widget) {
    if (FrameClock* written = Environment::read(widget, env::frameClock)) return *written;
    return QtFrameClock::shared();
}

}  // namespace componentkit
