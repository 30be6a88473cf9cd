#pragma once

// Scroll-wheel capture: wheel events that reach a view become ScrollWheelEvent values for
// one callback, and go no further.
//
//   onScrollWheel(content, [](ScrollWheelEvent e) { zoomBy(e.deltaY); });

#include <QObject>

#include <functional>

class QWheelEvent;
class QWidget;

namespace componentkit {

enum class ScrollPhase { none, mayBegin, began, changed, stationary, ended, cancelled };

struct ScrollWheelEvent {
    double deltaX = 0;
    double deltaY = 0;
    bool isPrecise = false;  // a trackpad or a similar device, in points
    ScrollPhase phase = ScrollPhase::none;
    friend bool operator==(const ScrollWheelEvent&, const ScrollWheelEvent&) = default;
};

// A device's scroll as it reports it: lines for a wheel, points for precise devices.
struct RawScroll {
    double deltaX = 0;
    double deltaY = 0;
    bool hasPreciseDeltas = false;
    ScrollPhase phase = ScrollPhase::none;
};

// A wheel line counts ten points; precise deltas pass unchanged, and signs are the device's.
ScrollWheelEvent scrollWheelEvent(const RawScroll& raw);

// Qt's wheel event in those terms: pixel deltas are precise, angle deltas count 120 a line.
RawScroll rawScroll(const QWheelEvent& event);

// Catches the wheel events that reach its widget, its children's unhandled ones included.
class ScrollCapture final : public QObject {
    Q_OBJECT

public:
    using Callback = std::function<void(const ScrollWheelEvent&)>;

    ScrollCapture(QWidget* content, Callback onEvent);

    // The latest callback is the one called.
    void setOnEvent(Callback onEvent) { onEvent_ = std::move(onEvent); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Callback onEvent_;
};

// Owned by `content`.
ScrollCapture* onScrollWheel(QWidget* content, ScrollCapture::Callback onEvent);

}  // namespace componentkit
