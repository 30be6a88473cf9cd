#pragma once

// Two ways to tie a global hotkey to a view, both through a HotkeyRegistrar (the hotkey
// manager, or a fake in tests):
// - globalShortcut(): keeps a hotkey registered while a widget is shown, registering again when
//   the hotkey changes and unregistering when the widget hides or goes away.
// - GlobalHotkey: an editable hotkey that is registered on request or when a new value is
//   written, with an optional conflict check of its own.
//
// Each binding runs its registrar calls one after another. After each call it compares what
// is registered with what is wanted now and undoes or redoes the difference, so a widget that
// goes away mid-registration, or quick successive writes, never leave a stale registration.
// Refusals are not thrown at the view: they become one error record of the hotkey logger,
// category ui.

#include "HotkeyKit/Hotkey.h"
#include "HotkeyKit/HotkeyConflict.h"
#include "HotkeyKit/HotkeyError.h"
#include "HotkeyKit/HotkeyLogger.h"

#include "ComponentKit/Binding.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class QWidget;

namespace hotkeykit {

class HotkeyManager;

// What the bindings need of the hotkey manager. Each call completes on a later loop turn.
class HotkeyRegistrar {
public:
    using Action = std::function<void()>;
    // Nothing on success, else the manager's refusal.
    using RegisterDone = std::function<void(std::optional<HotkeyError>)>;

    virtual ~HotkeyRegistrar() = default;
    // Registers `hotkey` under `id` as a tap action.
    virtual void registerHotkey(const std::string& id, const Hotkey& hotkey, Action action, RegisterDone done) = 0;
    // Never fails; an unknown identifier is ignored.
    virtual void unregister(const std::string& id, std::function<void()> done) = 0;
    virtual std::vector<HotkeyConflict> checkConflicts(const Hotkey& hotkey) const = 0;
};

// The hotkey manager as a registrar. Actions run as items of the manager's loop; a call made
// after the manager is gone never completes.
class ManagerHotkeyRegistrar final : public HotkeyRegistrar {
public:
    // `manager` must outlive the registrar.
    explicit ManagerHotkeyRegistrar(HotkeyManager& manager) : manager_(manager) {}

    void registerHotkey(const std::string& id, const Hotkey& hotkey, Action action, RegisterDone done) override;
    void unregister(const std::string& id, std::function<void()> done) override;
    std::vector<HotkeyConflict> checkConflicts(const Hotkey& hotkey) const override;

private:
    HotkeyManager& manager_;
};

class GlobalHotkeyError : public std::exception {
public:
    static GlobalHotkeyError conflictDetected(HotkeyConflict conflict) { return GlobalHotkeyError(std::move(conflict)); }

    const HotkeyConflict& conflict() const { return conflict_; }
    // The conflict's own description.
    std::string errorDescription() const { return conflict_.description; }
    const char* what() const noexcept override { return conflict_.description.c_str(); }

private:
    explicit GlobalHotkeyError(HotkeyConflict conflict) : conflict_(std::move(conflict)) {}
    HotkeyConflict conflict_;
};

// Why a registration did not happen: the binding's own conflict check, or the manager.
using GlobalHotkeyFailure = std::variant<GlobalHotkeyError, HotkeyError>;
std::string describe(const GlobalHotkeyFailure& failure);

namespace detail {
class RegistrationSequence;
}

// Keeps `hotkey` registered under `id` while the widget it is attached to is shown.
class GlobalShortcut final : public QObject {
    Q_OBJECT

public:
    // `registrar` and `logger` must outlive every call the binding makes.
    GlobalShortcut(QWidget* view, std::optional<Hotkey> hotkey, std::string id, HotkeyRegistrar::Action action,
                   HotkeyRegistrar& registrar, HotkeyLogger& logger);
    ~GlobalShortcut() override;

    const std::optional<Hotkey>& hotkey() const { return hotkey_; }
    // A different hotkey: the old one is unregistered and, while shown, the new one registered.
    void setHotkey(std::optional<Hotkey> hotkey);
    // The registrar accepted the registration made by this binding.
    bool isRegistered() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void appear();
    void disappear();

    std::optional<Hotkey> hotkey_;
    bool shown_ = false;
    std::shared_ptr<detail::RegistrationSequence> sequence_;
};

// The three ways to attach one; the binding is a child of `view`. Shortcut text that does not
// parse gives no hotkey, and nothing is ever registered.
GlobalShortcut* globalShortcut(QWidget* view, std::optional<Hotkey> hotkey, std::string id,
                               HotkeyRegistrar::Action action, HotkeyRegistrar& registrar, HotkeyLogger& logger);
GlobalShortcut* globalShortcut(QWidget* view, std::string_view shortcut, std::string id,
                               HotkeyRegistrar::Action action, HotkeyRegistrar& registrar, HotkeyLogger& logger);

// An editable hotkey, registered under `id` on request or whenever a value is written.
class GlobalHotkey {
public:
    using RegisterDone = std::function<void(std::optional<GlobalHotkeyFailure>)>;

    // The hotkey starts as `defaultShortcut`; nothing is registered until asked or written.
    GlobalHotkey(std::string id, std::optional<Hotkey> defaultShortcut, bool checkConflicts,
                 HotkeyRegistrar::Action action, HotkeyRegistrar& registrar, HotkeyLogger& logger);
    ~GlobalHotkey();
    GlobalHotkey(const GlobalHotkey&) = delete;
    GlobalHotkey& operator=(const GlobalHotkey&) = delete;

    // The last value written (the wrapped value).
    std::optional<Hotkey> value() const;
    // Writes a value: a registered hotkey is unregistered, and a present value registered. A
    // failure is logged and a conflict kept in currentConflict().
    void setValue(std::optional<Hotkey> value);
    // The projected value: reads value(), writes through setValue().
    componentkit::Binding<std::optional<Hotkey>> binding();

    bool isActive() const;
    std::optional<HotkeyConflict> currentConflict() const;
    const std::optional<Hotkey>& defaultShortcut() const { return defaultShortcut_; }

    // Registers the present value; `done` hears the outcome. With no value it succeeds at once.
    // With the conflict check on, any conflict refuses it before the registrar is asked.
    void registerHotkey(RegisterDone done = {});
    // `done` runs once nothing is registered.
    void unregister(std::function<void()> done = {});

private:
    std::optional<Hotkey> defaultShortcut_;
    std::optional<Hotkey> value_;
    std::shared_ptr<detail::RegistrationSequence> sequence_;
};

}  // namespace hotkeykit
