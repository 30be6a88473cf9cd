#pragma once

// The tray panel's own small views: the divider between sections, a row with a switch, a
// clickable row with an optional key hint, and the card that announces an update. Every row
// highlights while the pointer is over it, at once and without a pressed effect. From the
// keyboard every row that takes input is a Tab stop (Up and Down move between rows as in a menu)
// and Space or Enter acts on it; screen readers see a switch row as a check box and the others
// as buttons.

#include "ComponentKit/Accessibility/AccessibleControl.h"
#include "ComponentKit/Binding.h"
#include "ComponentKit/Environment.h"
#include "Orvane/MenuBar/MenuBarLooks.h"

#include <QWidget>

#include <functional>
#include <string>

namespace componentkit {
class FocusRing;
}

namespace orvane::menubar {

// Space, Enter and the arrows of the panel's rows and card.
bool handlePanelKey(QWidget* row, QKeyEvent* event, const std::function<void()>& activate);

class MenuBarDivider final : public QWidget {
public:
    explicit MenuBarDivider(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    componentkit::EnvReader env_{this};
};

// Shared by the rows: hover tracking, the highlight, the disabled opacity.
class MenuBarRow : public QWidget, public componentkit::AccessibleControl {
public:
    bool isHovered() const { return hovered_; }
    RowLook look() { return rowLook(MenuBarTokens::read(env_), hovered_, rowEnabled()); }
    void setTitle(std::string title);
    const std::string& title() const { return title_; }

protected:
    MenuBarRow(std::string icon, std::string title, QWidget* parent);
    virtual bool rowEnabled() const { return true; }
    // What Space or Enter does.
    virtual void activate() {}
    // Only a row that takes input is a Tab stop.
    void followEnabled();
    // The content between the paddings, drawn after the highlight at the row's opacity.
    virtual void paintContent(QPainter& painter, const RowLook& look, const QRectF& content) = 0;
    // Paints the icon and title; returns the rectangle left for trailing content.
    QRectF paintIconAndTitle(QPainter& painter, const RowLook& look, const QRectF& content, const QColor& iconColor,
                             const QColor& color);

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QSize sizeHint() const override;

    componentkit::EnvReader env_{this};
    componentkit::FocusRing* ring_;

private:
    std::string icon_;
    std::string title_;
    bool hovered_ = false;
};

class MenuBarToggleRow final : public MenuBarRow {
public:
    MenuBarToggleRow(std::string icon, std::string title, componentkit::Binding<bool> isOn, bool isEnabled,
                     QWidget* parent = nullptr);

    void setOnBinding(componentkit::Binding<bool> isOn);
    void setRowEnabled(bool enabled);
    bool isOn() const { return isOn_.get(); }
    // Where the switch sits, in the row's coordinates; only it takes clicks.
    QRectF switchRect();

    static constexpr QSizeF kSwitchSize{26, 15};

    QAccessible::Role accessibleRole() override { return QAccessible::CheckBox; }
    void addAccessibleStates(QAccessible::State& state) override;
    QStringList accessibleActionNames() override;
    void doAccessibleAction(const QString&) override { activate(); }

protected:
    bool rowEnabled() const override { return enabled_; }
    void activate() override;
    void paintContent(QPainter& painter, const RowLook& look, const QRectF& content) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    componentkit::Binding<bool> isOn_;
    bool enabled_;
};

class MenuBarButtonRow final : public MenuBarRow {
public:
    MenuBarButtonRow(std::string icon, std::string title, std::optional<std::string> shortcut, Color tint,
                     std::function<void()> action, QWidget* parent = nullptr);

    void setRowEnabled(bool enabled);
    const std::optional<std::string>& shortcutHint() const { return shortcut_; }
    // What a click does, unless the row is disabled.
    void click();

    QAccessible::Role accessibleRole() override { return QAccessible::Button; }
    void addAccessibleStates(QAccessible::State& state) override { state.disabled = state.disabled || !enabled_; }
    QStringList accessibleActionNames() override;
    void doAccessibleAction(const QString&) override { click(); }

protected:
    bool rowEnabled() const override { return enabled_; }
    void activate() override { click(); }
    void paintContent(QPainter& painter, const RowLook& look, const QRectF& content) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<std::string> shortcut_;
    Color tint_;
    std::function<void()> action_;
    bool enabled_ = true;
};

class MenuBarUpdateActionCard final : public QWidget, public componentkit::AccessibleControl {
public:
    MenuBarUpdateActionCard(std::string version, bool isCritical, std::function<void()> action, QWidget* parent = nullptr);

    void setUpdate(std::string version, bool isCritical);
    UpdateCardLook look() { return updateCardLook(MenuBarTokens::read(env_), version_, critical_, hovered_); }
    void click() { action_(); }

    QAccessible::Role accessibleRole() override { return QAccessible::Button; }
    QStringList accessibleActionNames() override { return {QAccessibleActionInterface::pressAction()}; }
    void doAccessibleAction(const QString&) override { click(); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    QSize sizeHint() const override;

private:
    void describe();

    componentkit::EnvReader env_{this};
    std::string version_;
    bool critical_;
    std::function<void()> action_;
    bool hovered_ = false;
    componentkit::FocusRing* ring_;
};

}  // namespace orvane::menubar
