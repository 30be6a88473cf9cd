#pragma once

// What the profile operations need of the application model, which implements it.

#include "Orvane/Configuration/RemapConfiguration.h"

#include <string_view>

namespace orvane {

// The settings key under which the model stores the configuration's compact JSON text.
inline constexpr std::string_view kRemapConfigurationStorageKey = "remapConfigurationJSON";

class ConfigurationModel {
public:
    virtual ~ConfigurationModel() = default;

    // The current configuration. Used on the main thread.
    virtual const RemapConfiguration& remapConfiguration() const = 0;
    // Stores the value. An equal value is stored without announcing a change; an unequal one
    // is stored inside a change announcement so observers refresh. Neither pushes the value
    // into the engine nor persists it.
    virtual void setRemapConfiguration(RemapConfiguration configuration) = 0;
    // Hands the current configuration to the engine, then starts the engine when the
    // remapper is enabled, both permissions are granted and no conflicting remapper runs, and
    // stops it otherwise.
    virtual void syncEngineState() = 0;
    // Normalises the current configuration, writes it back through setRemapConfiguration and
    // stores its jsonText() under kRemapConfigurationStorageKey; stores nothing when that
    // text cannot be made.
    virtual void persistConfiguration() = 0;
};

}  // namespace orvane
