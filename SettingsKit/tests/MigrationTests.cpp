/*
 * Tests how SettingsMigrationManager runs versioned steps over a storage, records the schema
 * version under kSchemaVersionKey, and is used by BaseSettingsContainer. The fixture gives each
 * test an in-memory storage on a virtual main loop. Its step() builds CustomMigration objects that
 * log their names into ran, so each test compares ran and the stored version after migrate().
 * Other tests run migrations over a UserDefaultsStorage with registered defaults, build lists
 * through MigrationBuilder and MigrationDSL, and check that a container never throws from its
 * constructor and never announces changes of its own.
 */
#include "Platform/Defaults.h"
#include "Platform/VirtualMainLoop.h"
#include "SettingsKit/InMemoryStorage.h"
#include "SettingsKit/Migrations.h"
#include "SettingsKit/SettingsContainer.h"
#include "SettingsKit/UserDefaultsStorage.h"

#include <gtest/gtest.h>

using namespace settingskit;

namespace {

using Strings = std::vector<std::string>;

struct MigrationTest : ::testing::Test {
    platform::VirtualMainLoop loop;
    std::shared_ptr<InMemoryStorage> storage = std::make_shared<InMemoryStorage>(loop);
    Strings ran;

    // A step that notes its name when it runs and fails its check when told to.
    std::shared_ptr<CustomMigration> step(int version, std::string name, bool failsCheck = false) {
        // The first closure is the step's work and the second its check. A failing check throws
        // after the work has already run, which is why a failed step's name still appears in ran.
        return std::make_shared<CustomMigration>(
            version, [this, name](SettingsStorage&) { ran.push_back(name); },
            [name, version, failsCheck](SettingsStorage&) {
                if (failsCheck) throw SettingsMigrationError::corruptedSettings();
            });
    }
    // Reads the schema version as stored; gives nothing when the key is absent.
    std::optional<std::int64_t> version() const { return storage->get<std::int64_t>(kSchemaVersionKey); }
};

}  // namespace

TEST_F(MigrationTest, RunsThePendingStepsInTargetOrderAndRecordsTheVersion) {
    // Target 3 with steps out of order: the step for 5 is beyond the target and never runs, and
    // the two steps for 1 keep the order they were given in.
    SettingsMigrationManager manager(storage, 3, MigrationList{step(3, "c"), step(1, "a1"), step(5, "too new"), step(1, "a2"), step(2, "b")});
    EXPECT_TRUE(manager.needsMigration());
    manager.migrate();
    EXPECT_EQ(ran, (Strings{"a1", "a2", "b", "c"}));
    EXPECT_EQ(version(), 3);
    EXPECT_FALSE(manager.needsMigration());

    ran.clear();
    // The stored version now equals the target, so a second run finds nothing pending.
    manager.migrate();
    EXPECT_TRUE(ran.empty());

    storage->set<std::int64_t>(kSchemaVersionKey, 9);  // newer than the code: left alone
    // The stored 9 is above the target, and migrate does not lower it.
    manager.migrate();
    EXPECT_EQ(version(), 9);
}

TEST_F(MigrationTest, WithoutStepsOnlyTheVersionIsWrittenAndVersionZeroWritesNothing) {
    // With target 0 and nothing stored, nothing is pending, so not even the version key is
    // written.
    SettingsMigrationManager(storage, 0, MigrationList{}).migrate();
    EXPECT_FALSE(storage->contains(kSchemaVersionKey));
    // Even with no steps, reaching target 4 records 4.
    SettingsMigrationManager(storage, 4, MigrationList{}).migrate();
    EXPECT_EQ(version(), 4);
}

TEST_F(MigrationTest, AFailedRunStopsAtTheLastStepThatPassedAndResumesThere) {
    // Step b's check fails, so the run stops there: a ran and passed, b ran and failed, and c was
    // never reached.
    SettingsMigrationManager manager(storage, 3, MigrationList{step(1, "a"), step(2, "b", true), step(3, "c")});
    try {
        manager.migrate();
        FAIL() << "expected the step's own error";
    } catch (const SettingsMigrationError& error) {
        EXPECT_EQ(error.kind(), SettingsMigrationError::Kind::corruptedSettings);
    }
    EXPECT_EQ(ran, (Strings{"a", "b"}));
    // The version advances after each passing step, so it stands at 1, the target of the last step
    // that passed.
    EXPECT_EQ(version(), 1);

    ran.clear();
    // The rerun starts from stored version 1, so only b runs, and it fails again.
    EXPECT_THROW(manager.migrate(), SettingsMigrationError);
    EXPECT_EQ(ran, (Strings{"b"})) << "the step that passed does not run again";

    SettingsMigrationManager sameTarget(storage, 2, MigrationList{step(2, "first"), step(2, "second", true)});
    // With no stored version, both target-2 steps are pending; the first passes and records 2
    // before the second fails.
    storage->remove(kSchemaVersionKey);
    EXPECT_THROW(sameTarget.migrate(), SettingsMigrationError);
    EXPECT_EQ(version(), 2) << "the first step of the target passed";
}

TEST_F(MigrationTest, RenameMovesAnyValueUnchangedAndNeverOverwrites) {
    // Each old key holds a different kind of value, to show that a rename moves JSON structures
    // and bytes as they are.
    storage->set("oldPoint", Json{{"x", 1}});
    storage->set<Bytes>("oldBlob", Bytes{9});
    storage->set<std::string>("oldName", "Ada");
    storage->set<std::string>("taken", "keep");
    SettingsMigrationManager manager(storage, 3,
                                     MigrationBuilder()
                                         .renameKey("oldPoint", "point", 1)
                                         .renameKey("oldBlob", "blob", 1)
                                         .renameKey("absent", "nowhere", 2)
                                         .renameKey("oldName", "taken", 3)
                                         .build());
    // The rename at version 3 does not write over the existing 'taken', so its old key is still
    // there when its check runs, and the error names both the version and the key.
    try {
        manager.migrate();
        FAIL() << "the blocked rename leaves its old key";
    } catch (const SettingsMigrationError& error) {
        EXPECT_EQ(error.kind(), SettingsMigrationError::Kind::validationFailed);
        EXPECT_STREQ(error.what(), "Validation for version 3 failed: Old key 'oldName' still exists after migration");
    }
    EXPECT_EQ(storage->get<Json>("point"), (Json{{"x", 1}})) << "a structure moves as it is, never as 0";
    EXPECT_EQ(storage->get<Bytes>("blob"), (Bytes{9}));
    EXPECT_FALSE(storage->contains("oldPoint"));
    // Renaming an absent key writes nothing at the new key and still passes, so version 2 is
    // recorded.
    EXPECT_FALSE(storage->contains("nowhere"));
    EXPECT_EQ(storage->get<std::string>("taken"), "keep");
    EXPECT_EQ(version(), 2);
}

TEST(MigrationOverDefaults, KeysOnlyRegisteredDoNotBlockRemovalOrRename) {
    platform::VirtualMainLoop loop;
    platform::MemoryDefaults defaults;
    // legacy has a registered 1 under a stored 2; oldTheme exists only as a registered default.
    defaults.registerDefaults({{"legacy", std::int64_t(1)}, {"oldTheme", std::string("dark")}});
    defaults.set("legacy", std::int64_t(2));
    auto storage = std::make_shared<UserDefaultsStorage>(defaults, loop);
    SettingsMigrationManager manager(storage, 2, MigrationBuilder().removeKey("legacy", 1).renameKey("oldTheme", "theme", 2).build());
    // After the removal, contains still sees legacy's registered value, and oldTheme's registered
    // value cannot be removed, yet the run passes, so a key that is only registered does not fail
    // these checks.
    EXPECT_NO_THROW(manager.migrate());
    EXPECT_EQ(manager.storedVersion(), 2);
    // theme now reads the value that oldTheme had only as a registered default.
    EXPECT_EQ(storage->get<std::string>("theme"), "dark");
}

TEST_F(MigrationTest, RollbackOnlyRewritesAVersionBelowTheCurrentOne) {
    SettingsMigrationManager manager(storage, 3, MigrationList{step(1, "a")});
    manager.migrate();
    // Rolling back to the current version is refused, and 3 stays in place.
    EXPECT_THROW(manager.rollback(3), SettingsMigrationError);
    EXPECT_EQ(version(), 3);
    // Any lower version is accepted, negative ones included, and is written as given.
    manager.rollback(-2);
    EXPECT_EQ(version(), -2);
    EXPECT_EQ(std::string(SettingsMigrationError::invalidRollbackVersion().what()),
              "Cannot rollback to a version higher than or equal to current version");
}

TEST_F(MigrationTest, AContainerMigratesOnceAtConstructionAndResetStaysCurrent) {
    // Step b's check fails. Building the container runs the migration and discards the error,
    // which leaves version 1.
    auto failing = std::make_shared<SettingsMigrationManager>(storage, 2, MigrationList{step(1, "a"), step(2, "b", true)});
    BaseSettingsContainer container(storage, failing);  // the failure is dropped
    EXPECT_EQ(version(), 1);
    // An explicit migrate runs the pending step again and lets its error through.
    EXPECT_THROW(container.migrate(), SettingsMigrationError);

    auto passing = std::make_shared<SettingsMigrationManager>(storage, 4, MigrationList{step(4, "d")});
    BaseSettingsContainer current(storage, passing);
    storage->set<std::int64_t>("volume", 3);
    ran.clear();
    // Reset removes the stored settings but leaves the schema version at 4, so a migrate
    // afterwards finds nothing pending.
    current.resetToDefaults();
    EXPECT_FALSE(storage->contains("volume"));
    EXPECT_EQ(version(), 4);
    current.migrate();
    EXPECT_TRUE(ran.empty()) << "a reset does not run every migration again";

    // With no manager, neither migrate nor reset writes a version key into the cleared storage.
    BaseSettingsContainer bare(storage, nullptr);
    storage->clear();
    bare.migrate();
    bare.resetToDefaults();
    EXPECT_FALSE(storage->contains(kSchemaVersionKey));
}

TEST(SettingsContainer, ExportKeepsEachValuesOwnTypeAndImportGivesItBack) {
    platform::VirtualMainLoop loop;
    platform::MemoryDefaults defaults;
    auto inMemory = std::make_shared<InMemoryStorage>(loop);
    auto persistent = std::make_shared<UserDefaultsStorage>(defaults, loop);
    // The same round trip runs over both storage kinds. The container has no manager, so no
    // version key shows up in the export.
    for (std::shared_ptr<SettingsStorage> storage : {std::shared_ptr<SettingsStorage>(inMemory), std::shared_ptr<SettingsStorage>(persistent)}) {
        BaseSettingsContainer container(storage, nullptr);
        storage->set<std::int64_t>("count", 42);
        storage->set<bool>("flag", true);
        storage->set<std::string>("name", "Ada");
        storage->set<Bytes>("blob", Bytes{1, 2});
        storage->set("point", Json{{"x", 1}});
        storage->set("ratio", 0.25);

        // Each value comes back in the kind it was stored as: 42 as an integer, 0.25 as a double,
        // and the bytes as bytes.
        SettingsDictionary exported = container.exportSettings();
        EXPECT_EQ(exported.at("count"), StoredValue(std::int64_t(42)));
        EXPECT_EQ(exported.at("flag"), StoredValue(true));
        EXPECT_EQ(exported.at("name"), StoredValue(std::string("Ada")));
        EXPECT_EQ(exported.at("blob"), StoredValue(Bytes{1, 2}));
        EXPECT_EQ(exported.at("ratio"), StoredValue(0.25));

        container.resetToDefaults();
        // After the reset the export is empty, so the import has to bring every key back.
        EXPECT_TRUE(container.exportSettings().empty());
        container.importSettings(exported);
        EXPECT_EQ(container.exportSettings(), exported);
        EXPECT_EQ(storage->get<Json>("point"), (Json{{"x", 1}}));
        // An empty import leaves the existing values in place rather than clearing them.
        container.importSettings({});
        EXPECT_EQ(container.exportSettings(), exported);
    }
}

TEST_F(MigrationTest, TheDeclaredFormPutsBlocksLoopsOptionsAndChoicesTogetherInWrittenOrder) {
    const bool renameTheme = true;
    std::vector<MigrationList> perKey;
    for (const char* key : {"old1", "old2"}) perKey.push_back(MigrationDSL::buildBlock(KeyRemovalMigration(3, key)));
    storage->set<std::int64_t>("old1", 1);
    storage->set<std::int64_t>("old2", 2);
    storage->set<std::string>("oldTheme", "dark");
    // The closure uses each DSL form: a plain step, an absent and a present option, one branch of
    // a choice, the per-key removal lists joined by buildArray, and an empty array.
    SettingsMigrationManager manager(storage, 5, [&] {
        return MigrationDSL::buildBlock(
            step(5, "last"),
            MigrationDSL::buildOptional(std::nullopt),
            MigrationDSL::buildOptional(MigrationList{step(2, "optional")}),
            renameTheme ? MigrationDSL::buildEitherFirst(MigrationList{std::make_shared<KeyRenameMigration>(4, "oldTheme", "theme")})
                        : MigrationDSL::buildEitherSecond(MigrationList{step(4, "unreached")}),
            MigrationDSL::buildArray(perKey),
            step(2, "after optional"),
            MigrationDSL::buildArray({}));
    });
    // Running to 5 takes the two steps for 2 in written order, then the removals at 3, the rename
    // at 4 and last at 5; only the named steps log.
    manager.migrate();
    EXPECT_EQ(ran, (Strings{"optional", "after optional", "last"})) << "sorted by target, equal targets in written order";
    EXPECT_FALSE(storage->contains("old1"));
    EXPECT_FALSE(storage->contains("old2"));
    EXPECT_EQ(storage->get<std::string>("theme"), "dark");
    EXPECT_EQ(version(), 5);

    // buildEitherSecond keeps both of its steps and the empty option adds none, so the list holds
    // two, starting with the step for 1.
    auto list = MigrationDSL::buildBlock(MigrationDSL::buildEitherSecond(MigrationList{step(1, "x"), step(1, "y")}),
                                         MigrationDSL::buildOptional(MigrationList{}));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->targetVersion(), 1);
}

TEST_F(MigrationTest, AContainerIsMadeWhateverItsMigrationThrows) {
    auto throwsInt = std::make_shared<SettingsMigrationManager>(
        storage, 2, MigrationList{step(1, "a"), std::make_shared<CustomMigration>(2, [](SettingsStorage&) { throw 42; })});
    std::unique_ptr<BaseSettingsContainer> container;
    // Construction still completes, after step a has recorded version 1.
    EXPECT_NO_THROW(container = std::make_unique<BaseSettingsContainer>(storage, throwsInt));
    EXPECT_EQ(version(), 1);
    EXPECT_THROW(container->migrate(), int) << "a later run passes the error on unchanged";
}

namespace {

// A container with one observed value of its own, announced as observable objects do.
class NamedContainer : public BaseSettingsContainer {
public:
    using BaseSettingsContainer::BaseSettingsContainer;
    // The notice goes out before name_ changes, so a subscriber that hears it still sees the old
    // name.
    void rename(std::string name) {
        objectWillChange().send(WillChange{});
        name_ = std::move(name);
    }

private:
    std::string name_;
};

}  // namespace

TEST_F(MigrationTest, TheContainersChangePublisherCarriesOnlyWhatASubclassAnnounces) {
    auto manager = std::make_shared<SettingsMigrationManager>(storage, 1, MigrationList{step(1, "a")});
    NamedContainer container(storage, manager);
    const SettingsContainer& observed = container;
    int notices = 0;
    // Subscribed through the SettingsContainer base, so it uses the same publisher that the
    // subclass sends on.
    auto subscription = observed.objectWillChange().subscribe([&notices](const WillChange&) { ++notices; });
    container.migrate();
    storage->set<std::int64_t>("volume", 3);
    auto exported = container.exportSettings();
    container.resetToDefaults();
    container.importSettings(exported);
    // The loop is drained, so any queued notice would have arrived before the count is checked.
    loop.runUntilIdle();
    EXPECT_EQ(notices, 0) << "the base container's own operations send nothing";
    container.rename("work");
    EXPECT_EQ(notices, 1);
    // After cancel, further announcements no longer reach the counter.
    subscription.cancel();
    container.rename("home");
    EXPECT_EQ(notices, 1);
}
