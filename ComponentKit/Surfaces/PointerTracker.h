#pragma once

// Hover and press of a widget, also while it is disabled: Qt gives disabled widgets no mouse
// handling of their own, but their event filters still see the events. The tracker takes no
// event away from the widget or its content.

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
    void setHovering(bool hovering);
    void setPressed(bool pressed);

    QWidget* widget_;
    bool hovering_ = false;
    bool pressed_ = false;
    std::function<void()> onChange_;
};

}  // namespace componentkit
