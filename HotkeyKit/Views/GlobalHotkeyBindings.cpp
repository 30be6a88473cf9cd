/*
 * Keeps a global hotkey registered while it is wanted, for two owners. GlobalShortcut wants its
 * hotkey while its Qt view is shown. GlobalHotkey wants its value once that value is set or
 * registration is asked for. Both feed a RegistrationSequence, which allows one registrar call at
 * a time and, after each completion, unregisters a stale hotkey, registers the wanted one or
 * answers waiting callers. ManagerHotkeyRegistrar posts these calls to the hotkey manager and
 * answers through callbacks.
 */
#include "HotkeyKit/Views/GlobalHotkeyBindings.h"

#include "HotkeyKit/HotkeyManager.h"
#include "HotkeyKit/ShortcutParser.h"

#include <QEvent>
#include <QWidget>

#include <limits>

namespace hotkeykit {

void ManagerHotkeyRegistrar::registerHotkey(const std::string& id, const Hotkey& hotkey, Action action,
                                            RegisterDone done) {
    // The lambda captures the manager itself, not this registrar, and the work is posted, so done
    // runs later rather than inside this call.
    HotkeyManager& manager = manager_;
    manager.postGuarded([&manager, id, hotkey, action = std::move(action), done = std::move(done)] {
        // Only a HotkeyError is handed to done as the outcome; because done(std::nullopt) sits
        // outside the try, an exception thrown by done is not caught here.
        try {
            manager.registerHotkey(HotkeyIdentifier(id), hotkey, action);
        } catch (const HotkeyError& error) {
            done(error);
            return;
        }
        done(std::nullopt);
    });
}

void ManagerHotkeyRegistrar::unregister(const std::string& id, std::function<void()> done) {
    HotkeyManager& manager = manager_;
    manager.postGuarded([&manager, id, done = std::move(done)] {
        manager.unregister(HotkeyIdentifier(id));
        done();
    });
}

std::vector<HotkeyConflict> ManagerHotkeyRegistrar::checkConflicts(const Hotkey& hotkey) const {
    return manager_.checkConflicts(hotkey);
}

std::string describe(const GlobalHotkeyFailure& failure) {
    // Every alternative of the failure variant must provide errorDescription for this visit to
    // compile.
    return std::visit([](const auto& error) { return error.errorDescription(); }, failure);
}

namespace detail {

// One binding's registrar calls, run one after another. Between calls it compares the
// registration it holds with the one wanted and makes one step towards it. It outlives its
// owner while a call is out, so that a late completion is still undone when no longer wanted.
class RegistrationSequence final : public std::enable_shared_from_this<RegistrationSequence> {
public:
    RegistrationSequence(std::string id, HotkeyRegistrar::Action action, HotkeyRegistrar& registrar,
                         HotkeyLogger& logger, std::string failureMessage, bool checkConflicts)
        : id_(std::move(id)),
          action_(std::move(action)),
          registrar_(registrar),
          logger_(logger),
          failureMessage_(std::move(failureMessage)),
          checkConflicts_(checkConflicts) {}

    // What should be registered from now on. A fresh wish lifts an earlier refusal.
    void want(std::optional<Hotkey> hotkey, bool fresh) {
        wanted_ = hotkey;
        if (fresh) ++epoch_;
        pump();
    }

    void awaitRegistration(GlobalHotkey::RegisterDone done) {
        if (done) registerWaiters_.push_back(std::move(done));
    }
    void awaitUnregistration(std::function<void()> done) {
        if (done) unregisterWaiters_.push_back(std::move(done));
    }

    bool isRegistered() const { return registered_.has_value(); }
    const std::optional<HotkeyConflict>& conflict() const { return conflict_; }

    void pump() {
        // While a call is out nothing new starts; its completion clears busy_ and pumps again.
        if (busy_) return;
        // The completions capture this pointer, which keeps the sequence alive after its owner is
        // gone; shared_from_this requires shared_ptr ownership, which both make_shared sites
        // provide.
        std::shared_ptr<RegistrationSequence> self = shared_from_this();
        // A registered hotkey that differs from the wish is removed first, also when another
        // hotkey is wanted, so a change from A to B takes an unregister, then a register.
        if (registered_ && registered_ != wanted_) {
            busy_ = true;
            registrar_.unregister(id_, [self] {
                self->busy_ = false;
                self->registered_.reset();
                self->pump();
            });
            return;
        }
        // A wish refused in the current epoch is not retried until a fresh want bumps the epoch;
        // refusedEpoch_ starts at the maximum, so epoch 0 does not count as refused.
        if (wanted_ && !registered_ && refusedEpoch_ != epoch_) {
            const Hotkey hotkey = *wanted_;
            // The epoch is fixed at call time: if a register call made under epoch 3 fails after
            // setValue has moved to epoch 4, refusedEpoch_ becomes 3 and the next pump registers
            // the newer wish.
            const std::uint64_t epoch = epoch_;
            if (checkConflicts_) {
                std::vector<HotkeyConflict> conflicts = registrar_.checkConflicts(hotkey);
                // Conflicts are checked synchronously before any registrar call; the first
                // conflict is kept for currentConflict, and the wish is refused without a register
                // call.
                if (!conflicts.empty()) {
                    conflict_ = conflicts.front();
                    refuse(epoch, GlobalHotkeyError::conflictDetected(conflicts.front()));
                    settle();
                    return;
                }
            }
            busy_ = true;
            registrar_.registerHotkey(id_, hotkey, action_, [self, hotkey, epoch](std::optional<HotkeyError> error) {
                self->busy_ = false;
                if (error) {
                    self->refuse(epoch, *error);
                } else {
                    // A success that arrives after the wish has changed is still recorded, so the
                    // pump below unregisters it.
                    self->registered_ = hotkey;
                    // A stored conflict is cleared only by a successful registration.
                    self->conflict_.reset();
                }
                self->pump();
            });
            return;
        }
        settle();
    }

private:
    void refuse(std::uint64_t epoch, const GlobalHotkeyFailure& failure) {
        refusedEpoch_ = epoch;
        if (!registerWaiters_.empty()) {
            // Someone asked and is told; nobody else is.
            resolveRegistration(failure);
            return;
        }
        logger_.log(HotkeyLogLevel::error, HotkeyLogCategory::ui, failureMessage_,
                    {{"id", id_}, {"error", describe(failure)}});
    }

    void settle() {
        // Register waiters are told of success whenever the registered hotkey equals the wish, and
        // that includes the case where both are empty.
        if (registered_ == wanted_) resolveRegistration(std::nullopt);
        if (!registered_ && !unregisterWaiters_.empty()) {
            std::vector<std::function<void()>> waiters = std::move(unregisterWaiters_);
            unregisterWaiters_.clear();
            for (auto& done : waiters) done();
        }
    }

    void resolveRegistration(const std::optional<GlobalHotkeyFailure>& outcome) {
        // Waiters are moved out and the member cleared before they are called, so a callback that
        // adds a waiter or calls want works on a fresh list.
        std::vector<GlobalHotkey::RegisterDone> waiters = std::move(registerWaiters_);
        registerWaiters_.clear();
        for (auto& done : waiters) done(outcome);
    }

    std::string id_;
    HotkeyRegistrar::Action action_;
    HotkeyRegistrar& registrar_;
    HotkeyLogger& logger_;
    std::string failureMessage_;
    bool checkConflicts_;

    std::optional<Hotkey> wanted_;
    std::optional<Hotkey> registered_;
    bool busy_ = false;
    std::uint64_t epoch_ = 0;
    std::uint64_t refusedEpoch_ = std::numeric_limits<std::uint64_t>::max();
    std::optional<HotkeyConflict> conflict_;
    std::vector<GlobalHotkey::RegisterDone> registerWaiters_;
    std::vector<std::function<void()>> unregisterWaiters_;
};

}  // namespace detail

GlobalShortcut::GlobalShortcut(QWidget* view, std::optional<Hotkey> hotkey, std::string id,
                               HotkeyRegistrar::Action action, HotkeyRegistrar& registrar, HotkeyLogger& logger)
    : QObject(view),
      hotkey_(hotkey),
      sequence_(std::make_shared<detail::RegistrationSequence>(std::move(id), std::move(action), registrar, logger,
                                                               "GlobalHotkeyModifier failed to register hotkey",
                                                               false)) {
    // The view's Show and Hide events drive registration, and QObject(view) makes the view this
    // object's parent, so this object is deleted along with the view.
    view->installEventFilter(this);
    // A view that is already visible gets no Show event, so registration starts here.
    if (view->isVisible()) appear();
}

// A registrar call still out keeps the sequence alive until that call completes.
GlobalShortcut::~GlobalShortcut() { disappear(); }

void GlobalShortcut::setHotkey(std::optional<Hotkey> hotkey) {
    // While the view is hidden the new hotkey is only stored, and appear passes it on.
    if (hotkey == hotkey_) return;
    hotkey_ = hotkey;
    if (shown_) sequence_->want(hotkey_, true);
}

bool GlobalShortcut::isRegistered() const { return sequence_->isRegistered(); }

bool GlobalShortcut::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent()) {
        if (event->type() == QEvent::Show) appear();
        if (event->type() == QEvent::Hide) disappear();
    }
    // Events are passed on and not consumed.
    return QObject::eventFilter(watched, event);
}

void GlobalShortcut::appear() {
    // A second Show without a Hide in between starts no fresh attempt.
    if (shown_) return;
    shown_ = true;
    // Each appearance tries again after a refusal.
    sequence_->want(hotkey_, true);
}

void GlobalShortcut::disappear() {
    shown_ = false;
    sequence_->want(std::nullopt, false);
}

GlobalShortcut* globalShortcut(QWidget* view, std::optional<Hotkey> hotkey, std::string id,
                               HotkeyRegistrar::Action action, HotkeyRegistrar& registrar, HotkeyLogger& logger) {
    return new GlobalShortcut(view, hotkey, std::move(id), std::move(action), registrar, logger);
}

GlobalShortcut* globalShortcut(QWidget* view, std::string_view shortcut, std::string id,
                               HotkeyRegistrar::Action action, HotkeyRegistrar& registrar, HotkeyLogger& logger) {
    // Text the parser rejects gives an empty hotkey, so nothing is registered.
    return new GlobalShortcut(view, HotkeyParser::parse(shortcut), std::move(id), std::move(action), registrar,
                              logger);
}

// Construction registers nothing: the default becomes the value, but no wish is made until
// setValue or registerHotkey is called.
GlobalHotkey::GlobalHotkey(std::string id, std::optional<Hotkey> defaultShortcut, bool checkConflicts,
                           HotkeyRegistrar::Action action, HotkeyRegistrar& registrar, HotkeyLogger& logger)
    : defaultShortcut_(defaultShortcut),
      value_(defaultShortcut),
      sequence_(std::make_shared<detail::RegistrationSequence>(std::move(id), std::move(action), registrar, logger,
                                                               "GlobalHotkey failed to register hotkey",
                                                               checkConflicts)) {}

GlobalHotkey::~GlobalHotkey() = default;

std::optional<Hotkey> GlobalHotkey::value() const { return value_; }

void GlobalHotkey::setValue(std::optional<Hotkey> value) {
    value_ = value;
    // Every call is a fresh wish, so setting the same value again retries after a refusal.
    sequence_->want(value_, true);
}

componentkit::Binding<std::optional<Hotkey>> GlobalHotkey::binding() {
    // Both closures capture this, so the binding must not be used after this object is gone.
    return componentkit::Binding<std::optional<Hotkey>>([this] { return value(); },
                                                        [this](const std::optional<Hotkey>& v) { setValue(v); });
}

bool GlobalHotkey::isActive() const { return sequence_->isRegistered(); }

std::optional<HotkeyConflict> GlobalHotkey::currentConflict() const { return sequence_->conflict(); }

void GlobalHotkey::registerHotkey(RegisterDone done) {
    // With no value, the caller is told of success at once and the sequence is left untouched.
    if (!value_) {
        if (done) done(std::nullopt);
        return;
    }
    // The waiter is queued before the wish, so an outcome reached inside want already reaches it.
    sequence_->awaitRegistration(std::move(done));
    sequence_->want(value_, true);
}

void GlobalHotkey::unregister(std::function<void()> done) {
    // With nothing registered and no call out, want settles at once and done runs before this call
    // returns.
    sequence_->awaitUnregistration(std::move(done));
    sequence_->want(std::nullopt, false);
}

}  // namespace hotkeykit
