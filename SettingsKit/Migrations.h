#pragma once

// Schema versions for settings kept in a storage. The version is an integer under
// "_settings_schema_version" (absent: 0). A manager runs, in ascending target order, every
// migration above the stored version and up to the current one; after each it has the step
// check its own result and records the version reached, so a failed run resumes after the
// last step that passed.

#include "SettingsKit/SettingsStorage.h"

#include <concepts>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace settingskit {

inline constexpr const char* kSchemaVersionKey = "_settings_schema_version";

class SettingsMigrationError : public std::runtime_error {
public:
    enum class Kind { migrationFailed, validationFailed, invalidRollbackVersion, corruptedSettings };

    static SettingsMigrationError migrationFailed(int version, std::exception_ptr underlying);
    static SettingsMigrationError validationFailed(int version, std::exception_ptr underlying);
    static SettingsMigrationError invalidRollbackVersion();
    static SettingsMigrationError corruptedSettings();

    Kind kind() const { return kind_; }
    int version() const { return version_; }
    const std::exception_ptr& underlyingError() const { return underlying_; }

private:
    SettingsMigrationError(Kind kind, const std::string& description, int version = 0, std::exception_ptr underlying = {})
        : std::runtime_error(description), kind_(kind), version_(version), underlying_(std::move(underlying)) {}

    Kind kind_;
    int version_;
    std::exception_ptr underlying_;
};

// An error of a domain and code, with its description; what the key migrations report.
class DomainError : public std::runtime_error {
public:
    DomainError(std::string domain, int code, const std::string& description)
        : std::runtime_error(description), domain_(std::move(domain)), code_(code) {}
    const std::string& domain() const { return domain_; }
    int code() const { return code_; }

private:
    std::string domain_;
    int code_;
};

class SettingsMigration {
public:
    virtual ~SettingsMigration() = default;
    virtual int targetVersion() const = 0;
    virtual void migrate(SettingsStorage& storage) const = 0;
    // Checks the storage after migrate(); the default accepts it.
    virtual void validate(SettingsStorage&) const {}
};

using MigrationList = std::vector<std::shared_ptr<const SettingsMigration>>;

class CustomMigration final : public SettingsMigration {
public:
    using Step = std::function<void(SettingsStorage&)>;
    CustomMigration(int targetVersion, Step migration, Step validation = {})
        : target_(targetVersion), migration_(std::move(migration)), validation_(std::move(validation)) {}

    int targetVersion() const override { return target_; }
    void migrate(SettingsStorage& storage) const override { migration_(storage); }
    void validate(SettingsStorage& storage) const override {
        if (validation_) validation_(storage);
    }

private:
    int target_;
    Step migration_;
    Step validation_;
};

class KeyRemovalMigration final : public SettingsMigration {
public:
    KeyRemovalMigration(int targetVersion, std::string key) : target_(targetVersion), key_(std::move(key)) {}
    int targetVersion() const override { return target_; }
    void migrate(SettingsStorage& storage) const override;
    // Fails while the storage's own values still hold the key.
    void validate(SettingsStorage& storage) const override;

private:
    int target_;
    std::string key_;
};

// Moves the stored value, unchanged and whatever its type, to the new key, unless the new key
// is taken; a value that cannot be written there stays where it was.
class KeyRenameMigration final : public SettingsMigration {
public:
    KeyRenameMigration(int targetVersion, std::string oldKey, std::string newKey)
        : target_(targetVersion), oldKey_(std::move(oldKey)), newKey_(std::move(newKey)) {}
    int targetVersion() const override { return target_; }
    void migrate(SettingsStorage& storage) const override;
    void validate(SettingsStorage& storage) const override;

private:
    int target_;
    std::string oldKey_;
    std::string newKey_;
};

// Chained calls that collect migrations in written order.
class MigrationBuilder {
public:
    MigrationBuilder& renameKey(std::string oldKey, std::string newKey, int version);
    MigrationBuilder& removeKey(std::string key, int version);
    MigrationBuilder& custom(int version, CustomMigration::Step migration, CustomMigration::Step validation = {});
    MigrationList build() const { return migrations_; }

private:
    MigrationList migrations_;
};

// Puts a declared list of migrations together, for the manager's builder form:
//
//   SettingsMigrationManager manager(storage, 3, [&] {
//       return MigrationDSL::buildBlock(
//           KeyRemovalMigration(1, "legacy"),
//           MigrationDSL::buildOptional(wantsRename ? std::optional(renames) : std::nullopt),
//           MigrationDSL::buildArray(perKeyLists));
//   });
class MigrationDSL {
public:
    // The parts in written order; a part is one migration (a value or a shared pointer) or a
    // list of them.
    template <typename... Parts>
    static MigrationList buildBlock(Parts&&... parts) {
        MigrationList list;
        (append(list, std::forward<Parts>(parts)), ...);
        return list;
    }
    // The lists of a loop's passes, one after another.
    static MigrationList buildArray(const std::vector<MigrationList>& passes);
    // An absent part adds nothing.
    static MigrationList buildOptional(const std::optional<MigrationList>& part) { return part.value_or(MigrationList{}); }
    // Either branch of a choice, unchanged.
    static MigrationList buildEitherFirst(MigrationList branch) { return branch; }
    static MigrationList buildEitherSecond(MigrationList branch) { return branch; }

private:
    static void append(MigrationList& list, const MigrationList& part) { list.insert(list.end(), part.begin(), part.end()); }
    static void append(MigrationList& list, std::shared_ptr<const SettingsMigration> migration) {
        if (migration) list.push_back(std::move(migration));
    }
    template <typename M>
        requires std::derived_from<std::decay_t<M>, SettingsMigration>
    static void append(MigrationList& list, M&& migration) {
        list.push_back(std::make_shared<const std::decay_t<M>>(std::forward<M>(migration)));
    }
};

class SettingsMigrationManager {
public:
    // Keeps the migrations sorted by target version; equal targets keep the order given.
    SettingsMigrationManager(std::shared_ptr<SettingsStorage> storage, int currentVersion, MigrationList migrations);
    // The builder form: `build` is called once, here.
    SettingsMigrationManager(std::shared_ptr<SettingsStorage> storage, int currentVersion,
                             const std::function<MigrationList()>& build)
        : SettingsMigrationManager(std::move(storage), currentVersion, build()) {}

    // Throws the failing step's own error; the version stays at the last step that passed.
    void migrate();
    int storedVersion() const;
    bool needsMigration() const { return storedVersion() < currentVersion_; }
    // Rewrites the stored version only; throws invalidRollbackVersion unless below current.
    void rollback(int version);

    int currentVersion() const { return currentVersion_; }
    SettingsStorage& storage() const { return *storage_; }

private:
    void record(int version);

    std::shared_ptr<SettingsStorage> storage_;
    MigrationList migrations_;
    int currentVersion_;
};

}  // namespace settingskit
