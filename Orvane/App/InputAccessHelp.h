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
// For the app run from a build tree, without the service: the developers' udev rule and the
// "input" group, run in the source checkout.
inline constexpr const char* kDeveloperAccessCommands =
    "sudo install -m 0644 packaging/udev/70-orvane-uinput-developer.rules /etc/udev/rules.d/\n"
    "sudo udevadm control --reload-rules\n"
    "sudo udevadm trigger --subsystem-match=misc --sysname-match=uinput\n"
    "sudo usermod -aG input \"$USER\"";

// One sentence: which of the two is missing now and what to do; empty when both are granted.
std::string inputAccessMissingText(bool hasAccessibility, bool hasInputMonitoring, bool fromBuildTree = false);

// The clipboard must outlive the page. `missing` (inputAccessMissingText) heads the page when
// not empty. The developers' commands show only for an app run from a build tree: an installed
// one has no checkout for them to run in.
std::unique_ptr<QWidget> makeInputAccessHelp(settings::Clipboard& clipboard, const std::string& missing = {},
                                             bool fromBuildTree = false);

}  // namespace orvane
