/*
 * Turns Qt wheel events on one widget into the port's ScrollWheelEvent values. rawScroll reads
 * Qt's deltas and phase. scrollWheelEvent scales wheel lines into points. ScrollCapture filters
 * the widget's wheel events, hands each converted one to its callback and consumes it.
 */
#include "ComponentKit/Windows/ScrollCapture.h"

#include <QWheelEvent>
#include <QWidget>

namespace componentkit {

namespace {

ScrollPhase phaseOf(Qt::ScrollPhase phase) {
    switch (phase) {
        case Qt::NoScrollPhase: return ScrollPhase::none;
        case Qt::ScrollBegin: return ScrollPhase::began;
        case Qt::ScrollUpdate: return ScrollPhase::changed;
        case Qt::ScrollEnd: return ScrollPhase::ended;
        // Momentum is a phase of its own, which is not read.
        case Qt::ScrollMomentum: return ScrollPhase::none;
    }
    return ScrollPhase::none;
}

}  // namespace

ScrollWheelEvent scrollWheelEvent(const RawScroll& raw) {
    // Example: one wheel notch reads as 1 line and becomes 10 points.
    const double factor = raw.hasPreciseDeltas ? 1.0 : 10.0;
    return {raw.deltaX * factor, raw.deltaY * factor, raw.hasPreciseDeltas, raw.phase};
}

RawScroll rawScroll(const QWheelEvent& event) {
    // Only precise devices report pixels or phases, and their last event may carry neither delta.
    const QPoint pixels = event.pixelDelta();
    if (!pixels.isNull() || event.phase() != Qt::NoScrollPhase) {
        return {double(pixels.x()), double(pixels.y()), true, phaseOf(event.phase())};
    }
    const QPoint angle = event.angleDelta();
    // Example: a standard notch of 120 reads as 1.0, and a finer wheel's 60 reads as 0.5.
    return {angle.x() / 120.0, angle.y() / 120.0, false, phaseOf(event.phase())};
}

ScrollCapture::ScrollCapture(QWidget* content, Callback onEvent) : QObject(content), onEvent_(std::move(onEvent)) {
    content->installEventFilter(this);
}

bool ScrollCapture::eventFilter(QObject* watched, QEvent* event) {
    // parent() is the widget the capture was made for, so events on other watched objects are
    // ignored.
    if (event->type() != QEvent::Wheel || watched != parent()) return false;
    if (onEvent_) onEvent_(scrollWheelEvent(rawScroll(*static_cast<QWheelEvent*>(event))));
    // The event is consumed even when no callback is set.
    event->accept();
    return true;
}

ScrollCapture* onScrollWheel(QWidget* content, ScrollCapture::Callback onEvent) {
    return new ScrollCapture(content, std::move(onEvent));
}

}  // namespace componentkit
