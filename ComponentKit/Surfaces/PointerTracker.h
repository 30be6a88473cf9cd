#pragma once

// Hover and press of a widget, also while it is disabled. Qt still shows a disabled widget's
// enter, leave and move events to its event filters, but hands presses over it to its nearest
// enabled ancestor, so the tracker also watches the application's presses and releases. It
// takes no event away from anyone.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace componentkit {

class PointerTracker final : public QObject {
    Q_OBJECT

public:
    // Watches `widget` and its descendants present now or added later; owned by `widget`.
    explicit PointerTracker(QWidget* widget);

    bool isHovering() const { return hovering_; }
    bool isPressed() const { return pressed_; }

    // Called after either flag changes.
    void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QObject* object);
    bool isOwn(QObject* object) const;
    void observeElsewhere(QEvent* event);
    void setHovering(bool hovering);
    void setPressed(bool pressed);

    QWidget* widget_;
    bool hovering_ = false;
    bool pressed_ = false;
    std::function<void()> onChange_;
};

}  // namespace componentkit
