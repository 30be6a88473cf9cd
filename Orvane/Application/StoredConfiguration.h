#pragma once

// Small stateless services of the application model: reading the stored configuration text,
// spotting another keyboard remapper, and finding a behaviour by its identifier.

#include "Orvane/Configuration/RemapConfiguration.h"
#include "Platform/Uuid.h"
#include "Platform/Workspace.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// The normalised configuration of the stored text; nothing for empty text, text that is not
// UTF-8, or anything that does not decode. Errors are dropped: the caller keeps its default.
std::optional<RemapConfiguration> decodeStoredConfiguration(std::string_view text);

// "Karabiner" when a running application's identifier contains "pqrs" or "karabiner", or its
// name contains "karabiner", both lowercased; else "keyd", "kanata", "KMonad" or "xremap" when
// a process of any user runs that program; scanned afresh at every call.
std::optional<std::string> conflictingRemapperName(const platform::Workspace& workspace);

bool behaviorHasID(const RemapBehaviorConfiguration& behavior, const platform::Uuid& id);

// A copy of the behaviours, stably sorted by behaviour order (priority, then name).
std::vector<RemapBehaviorConfiguration> sortedBehaviors(const std::vector<RemapBehaviorConfiguration>& behaviors);

}  // namespace orvane
