#pragma once

// What stands in for the other platform's privacy panes: a short page on how to grant input
// access on Linux, opened from the panel's permission rows.

#include <QWidget>

#include <memory>

namespace orvane {

inline constexpr const char* kInputAccessHelpId = "input-access";
inline constexpr const char* kInputAccessHelpTitle = "Granting Input Access";

std::unique_ptr<QWidget> makeInputAccessHelp();

}  // namespace orvane
