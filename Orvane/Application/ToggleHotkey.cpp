// The global shortcut that switches the remapper on and off from anywhere.
#include "Orvane/Application/OrvaneAppModel.h"

#include "HotkeyKit/CarbonHotkeyMonitor.h"
#include "HotkeyKit/ConflictDetection.h"
#include "HotkeyKit/HotkeyError.h"
#include "HotkeyKit/ShortcutParser.h"
#include "Platform/Text.h"

#include <algorithm>
#include <cctype>

namespace orvane {

namespace {

std::string oneLine(std::string text) {
    // Folds line breaks into spaces, so an error text fits on one printed line and in one message
    // sentence.
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return text;
}

// Why `hotkey` cannot switch the remapper: the desktop keeps it, so it never reaches us, or
// most applications use it, so each use would also switch the remapper.
std::optional<std::string> toggleConflictReason(const hotkeykit::Hotkey& hotkey) {
    const auto& system = hotkeykit::systemReservedShortcuts();
    // The desktop's reserved shortcuts are checked first, so their reason wins over the
    // common-application table.
    if (auto it = system.find(hotkey); it != system.end()) return "the desktop keeps it for " + it->second;
    const auto& common = hotkeykit::AppHotKeys::commonApplicationShortcuts();
    // Entries whose severity compares above warning do not refuse the hotkey.
    if (auto it = common.find(hotkey); it != common.end() && it->second.severity <= hotkeykit::ConflictSeverity::warning) {
        std::string apps = it->second.appName;  // "Most Apps"
        // The bytes are cast to unsigned char so that bytes above 127 never reach tolower as
        // negative values.
        std::transform(apps.begin(), apps.end(), apps.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        return apps + " use it for " + it->second.description;
    }
    return std::nullopt;
}

}  // namespace

std::optional<hotkeykit::Hotkey> OrvaneAppModel::storedToggleHotkey() const {
    // Surrounding whitespace is dropped first, and blank text means no shortcut is set.
    auto text = platform::text::trimmingWhitespaceAndNewlines(toggleHotkeyText_.get());
    if (text.empty()) return std::nullopt;
    auto parsed = hotkeykit::HotkeyParser::parseShortcut(text);
    if (!parsed) return std::nullopt;
    // The stored text carries only the key and modifiers, so the behaviour is always a tap.
    return hotkeykit::Hotkey(parsed->key, parsed->modifiers, hotkeykit::HotkeyBehavior::tap());
}

// Checks run in order: round trip, watchability, conflicts. The first one that fails returns its
// error and nothing is stored. An empty argument stores empty text, which clears the shortcut.
// Registration is queued rather than done here.
std::optional<ToggleHotkeyError> OrvaneAppModel::setToggleHotkey(const std::optional<hotkeykit::Hotkey>& hotkey) {
    std::string text;
    if (hotkey) {
        // The stored text is all that survives a relaunch: it must read back as this hotkey.
        text = hotkey->displayString();
        auto readBack = hotkeykit::HotkeyParser::parseShortcut(text);
        if (!readBack || readBack->key != hotkey->key || readBack->modifiers != hotkey->modifiers) {
            std::string reason = readBack ? "it would be read back as " + readBack->displayString()
                                          : "it would not be read back as a shortcut";
            return ToggleHotkeyError{"The shortcut " + text + " cannot be saved as the toggle shortcut: " + reason +
                                     ". Choose another combination."};
        }
        // Refused before it is saved, rather than saved and then refused by the service, in
        // the names the desktop gives the keys.
        const std::string shown = hotkey->desktopString();
        if (!hotkeykit::watchableHotkey(*hotkey)) {
            std::string reason(hotkeykit::kUnwatchableHotkeyReason);
            // Only the first byte is lowercased, so the fixed reason reads as the rest of the
            // sentence.
            reason[0] = char(std::tolower(static_cast<unsigned char>(reason[0])));
            return ToggleHotkeyError{"The shortcut " + shown + " cannot be the toggle shortcut: " + reason};
        }
        if (auto reason = toggleConflictReason(*hotkey)) {
            return ToggleHotkeyError{"The shortcut " + shown + " cannot be the toggle shortcut: " + *reason +
                                     ". Choose another combination."};
        }
    }
    toggleHotkeyText_.set(text);
    scheduleToggleHotkeyRegistration();
    return std::nullopt;
}

void OrvaneAppModel::scheduleToggleHotkeyRegistration() {
    // Calls made before the queued task runs fold into one. The task reads the stored text when it
    // runs, so it registers the latest value.
    if (registrationQueued_) return;
    registrationQueued_ = true;
    std::weak_ptr<int> alive = lifetime_;
    services_.loop.post([this, alive] {
        // lifetime_ is expected to expire with the model, so a task queued before destruction does
        // nothing afterwards.
        if (alive.expired()) return;
        registrationQueued_ = false;
        registerToggleHotkey();
    });
}

void OrvaneAppModel::registerToggleHotkey() {
    auto& manager = services_.hotkeyManager();
    // Unregistered first, so a changed or cleared shortcut never leaves the old one active.
    manager.unregister(kToggleHotkeyIdentifier);
    auto hotkey = storedToggleHotkey();
    if (!hotkey) {
        toggleHotkeyRegistrationError_.set(std::nullopt);
        return;
    }
    std::weak_ptr<int> alive = lifetime_;
    std::string failure;
    try {
        manager.registerHotkey(kToggleHotkeyIdentifier, *hotkey, [this, alive] {
            if (!alive.expired()) toggleRemapper();
        });
        toggleHotkeyRegistrationError_.set(std::nullopt);
        return;
    } catch (const hotkeykit::HotkeyError& error) {
        failure = oneLine(error.errorDescription());
    } catch (const std::exception& error) {
        failure = oneLine(error.what());
    }
    // A failure goes both to standard output, behind a fixed prefix, and to the observable error
    // the user sees.
    services_.standardOutput.printLine(kToggleHotkeyFailurePrefix + failure);
    toggleHotkeyRegistrationError_.set("The shortcut " + hotkey->desktopString() +
                                       " is saved but does not work: " + failure + ". Choose another combination.");
}

}  // namespace orvane
