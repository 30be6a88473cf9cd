/*
 * Tests export and import of the remap configuration through ProfileTransfer, driving it with the
 * fixture's scripted dialogs, files and toasts. Each test fixes the wall clock so the default file
 * name is predictable, and lets the dialog answer stand for the user's chosen path, with nullopt
 * or an empty string meaning a cancel. It then checks the toasts shown, the files left in the
 * temporary folder and a snapshot of configuration, stored JSON and engine state. A failed import
 * must leave that snapshot untouched, while a successful one replaces the configuration, stores it
 * and syncs the engine to its remapper switch.
 */
#include "SettingsFixture.h"

#include "Orvane/Configuration/OnboardingPreset.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using namespace orvane;
using namespace orvane::settings;
using namespace orvane::testing;

namespace {

// 2026-03-05T12:00:00Z: the same calendar day in every time zone within twelve hours of UTC.
constexpr std::int64_t kMarchFifthNoon = 1772712000;

// Writes the bytes verbatim in binary mode, so the size-limit cases land on exactly their intended
// length; an existing file is truncated.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A bare configuration (no profile document around it): three behaviours, one enabled, and
// the remapper off, so that the engine sync of a successful import shows.
std::string bareConfigurationText() {
    RemapConfiguration configuration;
    configuration.remapperEnabled = false;
    configuration.behaviors = presetBehaviors(OnboardingPreset::orvaneHJKLPlusSymbols);
    // Only the behaviour at index 1 stays enabled, which is where the success toast's one enabled
    // behaviour comes from.
    for (std::size_t i = 0; i < configuration.behaviors.size(); ++i) configuration.behaviors[i].setEnabled(i == 1);
    return *configuration.jsonText();
}

// Permissions and the fixed wall clock are set before launch, and SetUp stops if the engine is not
// running, so every test starts with a running engine.
class ProfileTransferTest : public SettingsFixture {
protected:
    void SetUp() override {
        grantPermissions();
        setWallTime(kMarchFifthNoon);
        launchAndSettle();
        ASSERT_TRUE(model->engineRunning().get());
    }

    // A fresh ProfileTransfer per call, built on the model and the fixture's dialog, file and
    // toast fakes.
    ProfileTransfer transfer() { return ProfileTransfer(*model, dialogs, files, toasts); }

    // The configuration, the stored settings and the engine, as a failed import must leave them.
    struct Snapshot {
        RemapConfiguration configuration;
        std::string stored;
        bool running;
        // Defaulted equality compares all three fields, so any change to the configuration, the
        // stored text or the engine state fails the comparison.
        friend bool operator==(const Snapshot&, const Snapshot&) = default;
    };
    Snapshot snapshot() { return {model->remapConfiguration(), storedJSON(), model->engineRunning().get()}; }
};

TEST_F(ProfileTransferTest, PanelsOfferTheProfileTypeBeforeJsonAndTheDatedFileName) {
    // A nullopt answer cancels both panels, so only the panel requests are recorded; the default
    // name carries the calendar day of the fixed clock.
    dialogs.answer = std::nullopt;
    transfer().exportProfile();
    transfer().importProfile();

    const std::vector<FileType> types{{"Orvane Profile", "orvaneprofile"}, {"JSON", "json"}};
    ASSERT_EQ(dialogs.saveShown.size(), 1u);
    const auto& save = dialogs.saveShown[0];
    EXPECT_EQ(save.title, "Export Orvane Profile");
    EXPECT_EQ(save.message, "Save your remap configuration for backup or transfer.");
    EXPECT_EQ(save.prompt, "Export");
    EXPECT_EQ(save.defaultFileName, "orvane-profile-2026-03-05.orvaneprofile");
    EXPECT_TRUE(save.canCreateFolders);
    EXPECT_EQ(save.allowedTypes, types);

    ASSERT_EQ(dialogs.openShown.size(), 1u);
    const auto& open = dialogs.openShown[0];
    EXPECT_EQ(open.title, "Import Orvane Profile");
    EXPECT_EQ(open.message, "Choose an Orvane profile file.");
    EXPECT_EQ(open.prompt, "Import");
    EXPECT_EQ(open.allowedTypes, types);

    // nameFilters puts one combined filter over all types first, then one filter per type in the
    // given order.
    EXPECT_EQ(nameFilters(types), (std::vector<std::string>{"Orvane Profile or JSON (*.orvaneprofile *.json)",
                                                            "Orvane Profile (*.orvaneprofile)", "JSON (*.json)"}));
}

TEST_F(ProfileTransferTest, CancellingEitherPanelDoesNothing) {
    // Left unnormalised on purpose: an export that ran would normalise and write it back.
    model->editConfiguration([](RemapConfiguration& c) { c.dualRoleThresholdMs = 9000; });
    auto before = snapshot();
    // A missing answer and an empty path are both treated as a cancel, and each is tried for
    // export and then import.
    for (auto answer : {std::optional<std::string>(), std::optional<std::string>("")}) {
        dialogs.answer = answer;
        transfer().exportProfile();
        transfer().importProfile();
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(shownToasts().empty());
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(ProfileTransferTest, ExportWritesTheDocumentAndNamesTheFile) {
    // The path uses the same default name the save panel proposes, derived from the loop's clock.
    const std::string path = folder.file(defaultProfileFileName(loop.clock()));
    dialogs.answer = path;
    transfer().exportProfile();

    EXPECT_EQ(shownToasts(), std::vector{successToast("Exported orvane-profile-2026-03-05.orvaneprofile")});
    EXPECT_EQ(OrvaneProfileDocument::decodeConfiguration(testkit::fileText(path)), model->remapConfiguration());
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST_F(ProfileTransferTest, AFailedWriteNamesThePathAndLeavesWhatWasThere) {
    // A directory where the file should go makes the second write fail; the first fails because
    // its parent folder does not exist.
    std::filesystem::create_directory(folder.file("taken.orvaneprofile"));
    for (const std::string& path : {folder.file("missing/profile.orvaneprofile"), folder.file("taken.orvaneprofile")}) {
        SCOPED_TRACE(path);
        dialogs.answer = path;
        transfer().exportProfile();
        ASSERT_FALSE(shownToasts().empty());
        EXPECT_EQ(shownToasts().back(), errorToast("Could not write profile file at " + path + "."));
    }
    // The failed writes neither replaced the directory nor created the missing parent folder.
    EXPECT_TRUE(std::filesystem::is_directory(folder.file("taken.orvaneprofile")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("missing")));
}

// One import scenario: a label for the trace, a maker for the chosen path, and the expected error
// text.
struct ImportCase {
    const char* label;
    // Makes the chosen file (or not) at `path`.
    std::function<void(const std::string& path)> make;
    // Empty: the read-failed message for the path.
    std::string failure;
};

TEST_F(ProfileTransferTest, ImportsThatFailChangeNothing) {
    // The oversized case pads this text with spaces to exactly one byte past kMaximumProfileBytes,
    // so only the size check can reject it.
    const std::string bare = bareConfigurationText();
    const std::vector<ImportCase> cases{
        {"format version 2",
         [](const std::string& p) { writeFile(p, R"({"formatVersion": 2, "exportedAt": "2026-03-01T09:30:00Z", "configuration": {}})"); },
         "Profile version 2 is not supported by this build."},
        {"not a profile", [](const std::string& p) { writeFile(p, "[1, 2, 3]"); },
         "Profile file is not a valid Orvane profile."},
        {"one byte over 4 MiB",
         [bare](const std::string& p) { writeFile(p, bare + std::string(kMaximumProfileBytes + 1 - bare.size(), ' ')); }, ""},
        {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); }, ""},
        {"a named pipe", [](const std::string& p) { ::mkfifo(p.c_str(), 0600); }, ""},
        {"no file", [](const std::string&) {}, ""},
    };
    auto before = snapshot();
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets its own file name, so a folder or pipe made by one case cannot affect the
        // next.
        const std::string path = folder.file("case" + std::to_string(index++) + ".orvaneprofile");
        c.make(path);
        dialogs.answer = path;
        transfer().importProfile();
        ASSERT_FALSE(shownToasts().empty());
        EXPECT_EQ(shownToasts().back(),
                  errorToast(c.failure.empty() ? "Could not read profile file at " + path + "." : c.failure));
        // Checked after every case, so a change leaked by one failure is reported at that case.
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(ProfileTransferTest, ABareConfigurationUpToTheSizeLimitImportsWithItsCounts) {
    const std::string bare = bareConfigurationText();
    // The unpadded text and text padded with newlines to exactly kMaximumProfileBytes must both
    // import, so the limit is inclusive; one byte more fails in the test above.
    for (std::uint64_t size : {std::uint64_t(bare.size()), kMaximumProfileBytes}) {
        SCOPED_TRACE(size);
        const std::string path = folder.file("bare-" + std::to_string(size) + ".json");
        writeFile(path, bare + std::string(size - bare.size(), '\n'));
        // The remapper is switched on before each import, so the engine stopping afterwards can
        // only come from the import's sync.
        model->setRemapperEnabled(true);
        ASSERT_TRUE(model->engineRunning().get());

        dialogs.answer = path;
        transfer().importProfile();

        EXPECT_EQ(shownToasts().back(), successToast("Imported 3 behaviors (1 enabled)"));
        EXPECT_EQ(model->remapConfiguration(), OrvaneProfileDocument::decodeConfiguration(bare));
        // The stored settings are the imported configuration's JSON, not the padded text of the
        // file.
        EXPECT_EQ(storedJSON(), *model->remapConfiguration().jsonText());
        EXPECT_FALSE(model->engineRunning().get());  // synced: the imported switch is off
    }
}

}  // namespace
