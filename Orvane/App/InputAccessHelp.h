#pragma once

// What stands in for the other platform's privacy panes: a short page on how to grant input
// access on Linux, opened from the panel's permission rows.

#include <QWidget>

#include <memory>
#include <string>

namespace orvane {

inline constexpr const char* kInputAccessHelpId = "input-access";
inline constexpr const char* kInputAccessHelpTitle = "Granting Input Access";

// Which of the two is missing now and what that means; empty when both are granted.
std::string inputAccessMissingText(bool hasAccessibility, bool hasInputMonitoring);

// `missing` (inputAccessMissingText) heads the page when not empty.
std::unique_ptr<QWidget> makeInputAccessHelp(const std::string& missing = {});

}  // namespace orvane
