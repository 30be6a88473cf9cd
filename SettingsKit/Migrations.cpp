/*
 * Builds the migration errors, runs the two built-in key migrations and collects migrations for
 * the manager. The manager sorts its migrations by target version when it is made and reads the
 * stored version from kSchemaVersionKey. migrate() runs each selected step as migrate, then
 * validate, then record, so an exception leaves the last passed version stored. rollback()
 * rewrites that number only.
 */
#include "SettingsKit/Migrations.h"

#include <algorithm>

namespace settingskit {

namespace {

// Rethrows to reach what(); a null pointer or an exception not derived from std::exception gives
// "unknown error".
std::string describe(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return "unknown error";
}

[[noreturn]] void failValidation(int version, const std::string& description) {
    // A validation failure becomes a DomainError with domain "Migration" and code 1, wrapped in a
    // validationFailed error for that version.
    throw SettingsMigrationError::validationFailed(version, std::make_exception_ptr(DomainError("Migration", 1, description)));
}

}  // namespace

SettingsMigrationError SettingsMigrationError::migrationFailed(int version, std::exception_ptr underlying) {
    return {Kind::migrationFailed, "Migration to version " + std::to_string(version) + " failed: " + describe(underlying),
            version, underlying};
}

SettingsMigrationError SettingsMigrationError::validationFailed(int version, std::exception_ptr underlying) {
    return {Kind::validationFailed, "Validation for version " + std::to_string(version) + " failed: " + describe(underlying),
            version, underlying};
}

SettingsMigrationError SettingsMigrationError::invalidRollbackVersion() {
    return {Kind::invalidRollbackVersion, "Cannot rollback to a version higher than or equal to current version"};
}

SettingsMigrationError SettingsMigrationError::corruptedSettings() {
    return {Kind::corruptedSettings, "Settings data is corrupted and cannot be migrated"};
}

void KeyRemovalMigration::migrate(SettingsStorage& storage) const { storage.remove(key_); }

void KeyRemovalMigration::validate(SettingsStorage& storage) const {
    if (storage.holds(key_)) failValidation(target_, "Key '" + key_ + "' still exists after removal migration");
}

void KeyRenameMigration::migrate(SettingsStorage& storage) const {
    // Nothing happens when the old key is absent or the new key is already present, so running it
    // again after a finished rename changes nothing.
    if (!storage.contains(oldKey_) || storage.contains(newKey_)) return;
    auto value = storage.readStored(oldKey_);
    // An unreadable value or a refused write leaves the old key in place.
    if (!value || !storage.write(newKey_, *value)) return;
    // The old key goes only after the write succeeds, so the value is never missing from both
    // keys.
    storage.remove(oldKey_);
}

void KeyRenameMigration::validate(SettingsStorage& storage) const {
    if (storage.holds(oldKey_)) failValidation(target_, "Old key '" + oldKey_ + "' still exists after migration");
}

MigrationList MigrationDSL::buildArray(const std::vector<MigrationList>& passes) {
    MigrationList list;
    for (const auto& pass : passes) append(list, pass);
    return list;
}

MigrationBuilder& MigrationBuilder::renameKey(std::string oldKey, std::string newKey, int version) {
    // Builder steps are kept in call order; the manager sorts them by target later.
    migrations_.push_back(std::make_shared<KeyRenameMigration>(version, std::move(oldKey), std::move(newKey)));
    return *this;
}

MigrationBuilder& MigrationBuilder::removeKey(std::string key, int version) {
    migrations_.push_back(std::make_shared<KeyRemovalMigration>(version, std::move(key)));
    return *this;
}

MigrationBuilder& MigrationBuilder::custom(int version, CustomMigration::Step migration, CustomMigration::Step validation) {
    migrations_.push_back(std::make_shared<CustomMigration>(version, std::move(migration), std::move(validation)));
    return *this;
}

SettingsMigrationManager::SettingsMigrationManager(std::shared_ptr<SettingsStorage> storage, int currentVersion,
                                                   MigrationList migrations)
    : storage_(std::move(storage)), migrations_(std::move(migrations)), currentVersion_(currentVersion) {
    // stable_sort keeps steps with equal targets in the order they were given.
    std::stable_sort(migrations_.begin(), migrations_.end(),
                     [](const auto& a, const auto& b) { return a->targetVersion() < b->targetVersion(); });
}

int SettingsMigrationManager::storedVersion() const {
    auto version = storage_->get<std::int64_t>(kSchemaVersionKey);
    // A missing value or one outside int's range, such as 2^40, counts as 0, so every migration up
    // to current runs again.
    if (!version || *version < std::numeric_limits<int>::min() || *version > std::numeric_limits<int>::max()) return 0;
    return int(*version);
}

void SettingsMigrationManager::record(int version) { storage_->set(kSchemaVersionKey, std::int64_t(version)); }

void SettingsMigrationManager::migrate() {
    int stored = storedVersion();
    // A stored version at or above current runs nothing and is left as it is.
    if (stored >= currentVersion_) return;
    MigrationList selected;
    for (const auto& migration : migrations_) {
        // With stored 1 and current 3, targets 2 and 3 run, while targets 1 and 4 are skipped.
        if (migration->targetVersion() > stored && migration->targetVersion() <= currentVersion_) selected.push_back(migration);
    }
    for (const auto& migration : selected) {
        migration->migrate(*storage_);
        migration->validate(*storage_);
        // Recording after each step means a later throw leaves the version at the last step that
        // passed.
        record(migration->targetVersion());
    }
    // Brings the version up to current even when no migration targets it exactly, for example a
    // highest target of 2 with current 3.
    record(currentVersion_);
}

void SettingsMigrationManager::rollback(int version) {
    // No migration is undone; only the number is lowered, so the next migrate() runs the later
    // steps again.
    if (version >= currentVersion_) throw SettingsMigrationError::invalidRollbackVersion();
    record(version);
}

}  // namespace settingskit
