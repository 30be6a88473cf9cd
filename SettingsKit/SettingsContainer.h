#pragma once

// One set of settings: a storage, and optionally the migrations that bring it to the schema
// version the code expects. Exports and imports carry each value with its own type.

#include "SettingsKit/Migrations.h"
#include "SettingsKit/SettingsStorage.h"

#include <map>
#include <memory>
#include <string>

namespace settingskit {

using SettingsDictionary = std::map<std::string, StoredValue>;

// What an observable object sends before one of its observed values changes: nothing but the
// fact.
struct WillChange {};

class SettingsContainer {
public:
    virtual ~SettingsContainer() = default;
    // Sent before an observed value of the container changes. The base container sends
    // nothing on it; a container that adds observed values sends before each change.
    virtual const PassthroughSubject<WillChange>& objectWillChange() const = 0;
    virtual SettingsStorage& storage() const = 0;
    virtual SettingsMigrationManager* migrationManager() const = 0;
    virtual void migrate() = 0;
    virtual void resetToDefaults() = 0;
    virtual SettingsDictionary exportSettings() const = 0;
    virtual void importSettings(const SettingsDictionary& settings) = 0;
};

class BaseSettingsContainer : public SettingsContainer {
public:
    // Runs the migrations once; a failure here, of whatever kind, is dropped, and the version
    // stays where the failed run left it.
    BaseSettingsContainer(std::shared_ptr<SettingsStorage> storage, std::shared_ptr<SettingsMigrationManager> migrationManager);

    const PassthroughSubject<WillChange>& objectWillChange() const override { return objectWillChange_; }
    SettingsStorage& storage() const final { return *storage_; }
    SettingsMigrationManager* migrationManager() const final { return migrationManager_.get(); }
    // Throws the manager's error unchanged; without a manager, does nothing.
    void migrate() final;
    // Clears the storage and leaves it at the current schema version, so the migrations do
    // not run again over fresh defaults.
    void resetToDefaults() override;
    // Every key's value as it is stored, with its own type.
    SettingsDictionary exportSettings() const override;
    // Adds and overwrites; removes nothing, migrates nothing, validates nothing.
    void importSettings(const SettingsDictionary& settings) override;

private:
    PassthroughSubject<WillChange> objectWillChange_;
    std::shared_ptr<SettingsStorage> storage_;
    std::shared_ptr<SettingsMigrationManager> migrationManager_;
};

}  // namespace settingskit
