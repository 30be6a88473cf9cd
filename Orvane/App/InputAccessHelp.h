#pragma once

// What stands in for the other platform's privacy panes: a short page on how to grant input
// access on Linux, opened from the panel's permission rows. Each command is shown whole, in
// a block of its own with a Copy button; the page takes the size its text needs.

#include "Orvane/Settings/Clipboard.h"

#include <QWidget>

#include <memory>
#include <string>

namespace orvane {

inline constexpr const char* kInputAccessHelpId = "input-access";
inline constexpr const char* kInputAccessHelpTitle = "Granting Input Access";

// For an installed Orvane: the input service, started on demand through its socket.
inline constexpr const char* kInputServiceCommand = "sudo systemctl enable --now orvane-input.socket";
// For a source checkout without the service: the udev rule and the "input" group.
inline constexpr const char* kDeveloperAccessCommands =
    "sudo install -m 0644 packaging/udev/70-orvane-uinput.rules /etc/udev/rules.d/\n"
    "sudo udevadm control --reload-rules && sudo udevadm trigger\n"
    "sudo usermod -aG input \"$USER\"";

// Which of the two is missing now and what that means; empty when both are granted.
std::string inputAccessMissingText(bool hasAccessibility, bool hasInputMonitoring);

// The clipboard must outlive the page. `missing` (inputAccessMissingText) heads the page when
// not empty.
std::unique_ptr<QWidget> makeInputAccessHelp(settings::Clipboard& clipboard, const std::string& missing = {});

}  // namespace orvane
