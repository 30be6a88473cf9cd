/*
 * Builds the three shared HotkeyConfig presets and the standard UIConfig. Each is a function-local
 * static, made once on its first call and returned by reference, so every call hands back the same
 * object.
 */
#include "HotkeyKit/HotkeyConfigurationPresets.h"

namespace hotkeykit {

// When logging is absent, it is derived from enableDebugLogging: true gives {true, debug} and
// false gives {false, off}. A logging value that is given is kept even if it disagrees with the
// flag.
HotkeyConfig::HotkeyConfig(bool checkConflicts, bool validateHotkeys, bool autoRecover, double defaultRepeatInterval,
                           bool enableDebugLogging, std::optional<HotkeyLoggingConfiguration> logging,
                           bool showPermissionDialogs)
    : checkConflicts(checkConflicts),
      validateHotkeys(validateHotkeys),
      autoRecover(autoRecover),
      defaultRepeatInterval(defaultRepeatInterval),
      enableDebugLogging(enableDebugLogging),
      logging(logging.value_or(HotkeyLoggingConfiguration{
          enableDebugLogging, enableDebugLogging ? HotkeyLogLevel::debug : HotkeyLogLevel::off})),
      showPermissionDialogs(showPermissionDialogs) {}

const HotkeyConfig& HotkeyConfig::standard() {
    static const HotkeyConfig config(true, true, true, 0.1, false, HotkeyLoggingConfiguration{false, HotkeyLogLevel::off},
                                     true);
    return config;
}

const HotkeyConfig& HotkeyConfig::minimal() {
    // Minimal still validates hotkeys but skips conflict checks, automatic recovery and permission
    // dialogs.
    static const HotkeyConfig config(false, true, false, 0.1, false,
                                     HotkeyLoggingConfiguration{false, HotkeyLogLevel::off}, false);
    return config;
}

const HotkeyConfig& HotkeyConfig::debugging() {
    static const HotkeyConfig config(true, true, true, 0.1, true, HotkeyLoggingConfiguration{true, HotkeyLogLevel::debug},
                                     true);
    return config;
}

const UIConfig& UIConfig::standard() {
    static const UIConfig config{RecorderButtonPadding::standard(), OpacityConfig::standard(),
                                 LineWidthConfig::standard(), 0.25, 6};
    return config;
}

}  // namespace hotkeykit
