/*
 * Binds one storage to an optional migration manager. Reset clears the storage and re-stamps the
 * schema version, export reads every key with its stored type, and import writes those values back
 * through the raw layer.
 */
#include "SettingsKit/SettingsContainer.h"

namespace settingskit {

BaseSettingsContainer::BaseSettingsContainer(std::shared_ptr<SettingsStorage> storage,
                                             std::shared_ptr<SettingsMigrationManager> migrationManager)
    : storage_(std::move(storage)), migrationManager_(std::move(migrationManager)) {
    if (!migrationManager_) return;
    try {
        migrationManager_->migrate();
    } catch (...) {
        // Construction does not fail, whatever a migration throws; a later migrate() reports
        // the error.
    }
}

void BaseSettingsContainer::migrate() {
    if (migrationManager_) migrationManager_->migrate();
}

void BaseSettingsContainer::resetToDefaults() {
    storage_->clear();
    // The cast to std::int64_t is needed because only that integer type is stored as an integer;
    // any other integer type would travel as a JSON structure.
    if (migrationManager_) storage_->set(kSchemaVersionKey, std::int64_t(migrationManager_->currentVersion()));
}

SettingsDictionary BaseSettingsContainer::exportSettings() const {
    SettingsDictionary settings;
    for (const auto& key : storage_->allKeys()) {
        if (auto value = storage_->readStored(key)) settings.emplace(key, std::move(*value));
    }
    return settings;
}

void BaseSettingsContainer::importSettings(const SettingsDictionary& settings) {
    for (const auto& [key, value] : settings) storage_->write(key, value);
}

}  // namespace settingskit
