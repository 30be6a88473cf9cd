/*
 * Checks how a remap configuration is exported to and imported from a profile document. FakeModel
 * counts how often the model announces a change, syncs the engine and persists text. Export
 * normalises the model's configuration and writes it back before encoding. Import must check the
 * whole document first and only then replace, sync and store, so every failure case asserts that
 * the model is untouched. documentText builds document text by hand, and importFailure turns an
 * expected throw into its error kind so each test can state which failure it wants.
 */
#include "Builders.h"

#include "Orvane/Configuration/Profile.h"
#include "Platform/Clock.h"

#include <gtest/gtest.h>

#include <functional>

using namespace orvane;
using namespace orvane::testing;
using Kind = OrvaneProfileTransferError::Kind;

namespace {

// Stands in for the application model: records announcements, syncs and what it stores.
class FakeModel final : public ConfigurationModel {
public:
    explicit FakeModel(RemapConfiguration configuration) : configuration_(std::move(configuration)) {}

    const RemapConfiguration& remapConfiguration() const override { return configuration_; }
    void setRemapConfiguration(RemapConfiguration configuration) override {
        // An announcement is counted only when the stored value really changes, so writing back a
        // configuration that is already normalised leaves announcements at 0.
        if (!(configuration == configuration_)) ++announcements;
        configuration_ = std::move(configuration);
    }
    void syncEngineState() override {
        ++syncs;
        // Snapshots what the engine would run with, so a test can check that the engine got the
        // imported configuration and not an earlier one.
        engineConfiguration = configuration_;
    }
    void persistConfiguration() override {
        // Normalises through setRemapConfiguration, so persisting can itself add an announcement;
        // storedText stays empty when jsonText yields nothing.
        setRemapConfiguration(configuration_.normalized());
        if (auto text = configuration_.jsonText()) storedText = *text;
    }

    int announcements = 0;
    int syncs = 0;
    std::optional<RemapConfiguration> engineConfiguration;
    std::optional<std::string> storedText;

private:
    RemapConfiguration configuration_;
};

// Runs an import that is expected to throw and returns the error's kind. If the import returns
// normally, the test is marked failed and readFailed is returned, a kind no caller expects, so the
// caller's own comparison fails as well.
OrvaneProfileTransferError::Kind importFailure(FakeModel& model, std::string_view bytes) {
    try {
        importProfile(model, bytes);
    } catch (const OrvaneProfileTransferError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "import succeeded: " << bytes;
    return Kind::readFailed;
}

// Differs from the defaults in a new leading rule group, the hold mode and the threshold, and is
// normalised so it compares equal to what a round trip produces.
RemapConfiguration customConfiguration() {
    auto configuration = RemapConfiguration::defaultConfiguration();
    configuration.behaviors.insert(configuration.behaviors.begin(), group("Work / Tools", 4, 2));
    configuration.holdMode = OrvaneHoldMode::activateLayer;
    configuration.dualRoleThresholdMs = 250;
    return configuration.normalized();
}

// Callers pass any version, including 0 or negative, and any date text, so the same helper builds
// both valid and broken documents.
std::string documentText(std::int64_t version, const Json& configuration,
                         std::string_view exportedAt = "2026-03-01T09:30:00Z") {
    Json document = Json::object();
    document["formatVersion"] = version;
    document["exportedAt"] = exportedAt;
    document["configuration"] = configuration;
    return platform::json::dump(document);
}

}  // namespace

// what() and description() are fixed sentences that embed the path or the version number verbatim.
TEST(ProfileTransferError, DescriptionsWordForWord) {
    EXPECT_STREQ(OrvaneProfileTransferError::readFailed("/tmp/a.json").what(),
                 "Could not read profile file at /tmp/a.json.");
    EXPECT_EQ(OrvaneProfileTransferError::writeFailed("/tmp/b.json").description(),
              "Could not write profile file at /tmp/b.json.");
    EXPECT_EQ(OrvaneProfileTransferError::unsupportedProfileVersion(2).description(),
              "Profile version 2 is not supported by this build.");
    EXPECT_EQ(OrvaneProfileTransferError::encodingFailed().description(), "Failed to encode profile data.");
    EXPECT_EQ(OrvaneProfileTransferError::invalidProfileFormat().description(),
              "Profile file is not a valid Orvane profile.");
}

TEST(ProfileExport, WritesSortedPrettyDocumentWithDateAndNormalisesTheModel) {
    auto unnormalised = customConfiguration();
    // The threshold is set to a value that normalized() changes, so the write-back during export
    // shows up as exactly one announcement.
    unnormalised.dualRoleThresholdMs = 9000;
    FakeModel model(unnormalised);
    // The clock value includes a sub-second part, which must not appear in exportedAt because the
    // expected text holds whole seconds only.
    platform::VirtualClock clock(1772357400LL * 1'000'000'000LL + 123'000'000);  // 2026-03-01T09:30:00.123Z

    auto text = exportProfile(model, clock);

    // Export writes the normalised configuration back into the model but neither syncs the engine
    // nor persists anything.
    EXPECT_EQ(model.remapConfiguration(), unnormalised.normalized());
    EXPECT_EQ(model.announcements, 1);
    EXPECT_EQ(model.syncs, 0);
    EXPECT_FALSE(model.storedText);

    // Pretty output starts with a brace and a newline, a slash inside a string is escaped, and
    // top-level keys come out in alphabetical order.
    EXPECT_EQ(text.rfind("{\n", 0), 0u);
    EXPECT_NE(text.find("\"exportedAt\": \"2026-03-01T09:30:00Z\""), std::string::npos);
    EXPECT_NE(text.find("Work \\/ Tools"), std::string::npos);
    EXPECT_LT(text.find("\"configuration\""), text.find("\"exportedAt\""));
    EXPECT_LT(text.find("\"exportedAt\""), text.find("\"formatVersion\": 1"));

    // Every object at every depth lists its keys in ascending order.
    auto parsed = platform::json::parse(text);
    // Depth-first walk with an explicit stack. Arrays are walked only to reach nested objects;
    // only object keys are compared, and they must be strictly ascending, so a duplicate key would
    // fail.
    std::vector<const Json*> pending{&parsed};
    while (!pending.empty()) {
        const Json* value = pending.back();
        pending.pop_back();
        std::string previous;
        for (auto it = value->begin(); it != value->end(); ++it) {
            if (value->is_object()) {
                EXPECT_LT(previous, it.key());
                previous = it.key();
            }
            if (it->is_structured()) pending.push_back(&*it);
        }
    }
}

TEST(ProfileExport, TextThatCannotBeEncodedFailsAfterTheWriteBack) {
    auto configuration = customConfiguration();
    // A name holding a byte that is not UTF-8 cannot be encoded.
    configuration.behaviors[1].ruleGroup()->rules[0].name = "bad \xff";
    FakeModel model(configuration);
    platform::VirtualClock clock;
    try {
        exportProfile(model, clock);
        FAIL() << "export succeeded";
    } catch (const OrvaneProfileTransferError& error) {
        EXPECT_EQ(error.kind(), Kind::encodingFailed);
    }
    // The model already holds the normalised configuration, so the write-back happens before
    // encoding is attempted and is not undone by the failure.
    EXPECT_EQ(model.remapConfiguration(), configuration.normalized());
}

TEST(ProfileImport, ExportThenImportGivesAnEqualConfiguration) {
    FakeModel source(customConfiguration());
    platform::VirtualClock clock;
    auto text = exportProfile(source, clock);

    // The target starts from the defaults, so the import has something to replace.
    FakeModel target(RemapConfiguration::defaultConfiguration().normalized());
    auto summary = importProfile(target, text);

    EXPECT_EQ(target.remapConfiguration(), source.remapConfiguration());
    EXPECT_EQ(summary, (ProfileImportSummary{4, 2}));
    // Import syncs the engine exactly once and persists text that decodes back to the source
    // configuration.
    EXPECT_EQ(target.syncs, 1);
    EXPECT_EQ(target.engineConfiguration, source.remapConfiguration());
    ASSERT_TRUE(target.storedText);
    EXPECT_EQ(RemapConfiguration::fromJsonText(*target.storedText), source.remapConfiguration());
}

TEST(ProfileImport, AcceptsABareConfigurationAndOldOrZeroVersions) {
    auto configuration = customConfiguration();
    // Covers a bare configuration with no document wrapper, documents at version 0 and below, a
    // date with an offset instead of Z, and a bare object holding only holdMode, whose other
    // members take their defaults.
    for (const auto& text : {*configuration.jsonText(), documentText(0, configuration.encode()),
                             documentText(-3, configuration.encode()),
                             documentText(1, configuration.encode(), "2026-03-01T10:30:00+01:00"),
                             std::string(R"({"holdMode":"activateLayer"})")}) {
        FakeModel model(RemapConfiguration::defaultConfiguration().normalized());
        EXPECT_NO_THROW(importProfile(model, text)) << text;
        EXPECT_EQ(model.remapConfiguration().holdMode, OrvaneHoldMode::activateLayer);
    }
}

TEST(ProfileImport, KeepsTheCurrentDebugLoggingSwitch) {
    auto loud = customConfiguration();
    loud.debugLoggingEnabled = true;
    auto quietModel = FakeModel(RemapConfiguration::defaultConfiguration().normalized());
    // Logging is on in the imported configuration and off in the model, and it stays off after the
    // import.
    importProfile(quietModel, *loud.jsonText());
    EXPECT_FALSE(quietModel.remapConfiguration().debugLoggingEnabled);

    auto loudCurrent = RemapConfiguration::defaultConfiguration().normalized();
    loudCurrent.debugLoggingEnabled = true;
    FakeModel loudModel(loudCurrent);
    // The reverse case: the model has logging on and the imported configuration has it off, and
    // the model keeps it on.
    importProfile(loudModel, *customConfiguration().jsonText());
    EXPECT_TRUE(loudModel.remapConfiguration().debugLoggingEnabled);
}

TEST(ProfileImport, RejectsWhatIsNotAProfileAndChangesNothing) {
    auto valid = customConfiguration().encode();
    auto badRule = valid;
    // Rule decoding rejects this source value, so the document fails even though its wrapper is
    // valid.
    badRule["behaviors"][0]["ruleGroup"]["rules"][0]["source"] = 10;
    auto noDate = platform::json::parse(documentText(1, valid));
    // The date member is removed after parsing, so the document is otherwise well formed.
    noDate.erase("exportedAt");
    // Each case is unparseable text, something not shaped like a configuration or document, or a
    // document whose date, version or content fails a check. A document must carry exportedAt in
    // whole seconds, with a possible offset, within the span these cases bound.
    const std::vector<std::pair<const char*, std::string>> cases{
        {"empty object", "{}"},
        {"unrelated object", R"({"foo":1})"},
        {"array", "[]"},
        {"not JSON", "hello"},
        {"truncated", documentText(1, valid).substr(0, 100)},
        {"invalid UTF-8", "{\"triggerKeyName\":\"\xc3\x28\"}"},
        {"deep nesting", std::string(50000, '[')},
        {"number past 64 bits", R"({"dualRoleThresholdMs":99999999999999999999999})"},
        {"document with a bad date", documentText(1, valid).replace(documentText(1, valid).find("2026"), 4, "20x6")},
        {"document without a date", platform::json::dump(noDate)},
        {"document with fractional seconds", documentText(1, valid, "2026-03-01T09:30:00.5Z")},
        {"document with an impossible offset", documentText(1, valid, "2026-03-01T09:30:00+24:00")},
        {"document with a bad rule", documentText(1, badRule)},
        {"document with a fractional version", documentText(1, valid).replace(17, 1, "0.5")},
        {"configuration key with a bad value", R"({"remapperEnabled":1})"},
        {"configuration keys that hold only null", R"({"behaviors":null,"schemaVersion":null,"foo":1})"},
        {"behaviors of null", R"({"behaviors":null})"},
        {"bytes after a NUL byte", std::string(R"({"remapperEnabled":false})") + '\0' + "]]]] garbage"},
        {"document dated before 1677", documentText(1, valid, "1600-01-01T00:00:00Z")},
        {"document dated after 2262", documentText(1, valid, "9999-12-31T23:59:59Z")},
    };
    const auto before = customConfiguration();
    // Every failure must leave the configuration, both counters and the stored text unchanged, so
    // import has to validate the whole input before it touches the model.
    for (const auto& [what, text] : cases) {
        FakeModel model(before);
        EXPECT_EQ(importFailure(model, text), Kind::invalidProfileFormat) << what;
        EXPECT_EQ(model.remapConfiguration(), before) << what;
        EXPECT_EQ(model.announcements + model.syncs, 0) << what;
        EXPECT_FALSE(model.storedText) << what;
    }
}

TEST(ProfileImport, AFileLargerThanFourMebibytesIsRefusedUnread) {
    const auto custom = customConfiguration();
    auto text = documentText(1, custom.encode());
    // Pads the document with spaces, which JSON ignores, to exactly kMaxBytes. That size still
    // imports, while one byte more is refused with profileTooLarge and the model keeps its
    // previous value.
    auto atLimit = text + std::string(OrvaneProfileDocument::kMaxBytes - text.size(), ' ');
    FakeModel model(RemapConfiguration::defaultConfiguration());
    EXPECT_NO_THROW(importProfile(model, atLimit));
    EXPECT_EQ(model.remapConfiguration(), custom);

    const auto before = RemapConfiguration::defaultConfiguration();
    FakeModel untouched(before);
    EXPECT_EQ(importFailure(untouched, atLimit + " "), Kind::profileTooLarge);
    EXPECT_EQ(untouched.remapConfiguration(), before);
    EXPECT_FALSE(untouched.storedText);
    EXPECT_EQ(OrvaneProfileTransferError::profileTooLarge().description(),
              "Profile file is larger than 4 MB, the most a profile may hold.");
}

// Every integer field read from a profile holds the whole signed 64-bit range and nothing past
// either end.
TEST(ProfileImport, IntegerFieldsHoldExactlySixtyFourBits) {
    auto configuration = RemapConfiguration::defaultConfiguration();
    configuration.behaviors.push_back(group("Extra", 7));
    const auto valid = configuration.encode();
    // Returns the index of the first behaviour of the given kind. If there is none it records a
    // failure and falls back to index 0.
    auto behaviorOf = [&](std::string_view kind) {
        for (std::size_t i = 0; i < valid["behaviors"].size(); ++i)
            if (valid["behaviors"][i]["kind"] == kind) return i;
        ADD_FAILURE() << "no behaviour " << kind;
        return std::size_t(0);
    };
    // Each field is set to a marker string that the number's text then replaces.
    const std::vector<std::pair<std::string, std::function<std::string(const std::string&)>>> fields{
        {"formatVersion", [&](auto& number) {
             auto text = documentText(1, valid);
             // formatVersion is edited in the text directly: the first '1' character of the
             // document is replaced by the number. The other fields are set to the string "@@",
             // and the loop below swaps its quoted form for the bare number.
             return text.replace(text.find("1"), 1, number);
         }},
        {"schemaVersion", [&](auto&) { return documentText(1, withMember(valid, "schemaVersion", "@@")); }},
        {"dualRoleThresholdMs",
         [&](auto&) { return documentText(1, withMember(valid, "dualRoleThresholdMs", "@@")); }},
        {"ruleGroup priority", [&](auto&) {
             auto edited = valid;
             // The behaviour is looked up by kind rather than by a fixed index.
             edited["behaviors"][behaviorOf("ruleGroup")]["ruleGroup"]["priority"] = "@@";
             return documentText(1, edited);
         }},
        {"shiftHolds priority", [&](auto&) {
             auto edited = valid;
             edited["behaviors"][behaviorOf("shiftHolds")]["shiftHolds"]["priority"] = "@@";
             return documentText(1, edited);
         }},
        {"symbolHolds priority", [&](auto&) {
             auto edited = valid;
             edited["behaviors"][behaviorOf("symbolHolds")]["symbolHolds"]["priority"] = "@@";
             return documentText(1, edited);
         }},
    };
    // Both ends of the signed 64-bit range must import; one past either end, or a fraction, must
    // fail.
    const std::vector<std::pair<std::string, bool>> numbers{
        {"-9223372036854775808", true}, {"9223372036854775807", true},
        {"-9223372036854775809", false}, {"9223372036854775808", false},
        {"-9223372036854775808.5", false},
    };
    const auto before = customConfiguration();
    for (const auto& [field, make] : fields) {
        for (const auto& [number, fits] : numbers) {
            auto text = make(number);
            // The marker is quoted in the JSON text, so all four characters are replaced, which
            // leaves an unquoted number.
            if (auto marker = text.find("\"@@\""); marker != std::string::npos) text.replace(marker, 4, number);
            FakeModel model(before);
            try {
                importProfile(model, text);
                // Reaching this line means the import succeeded, which is allowed only for numbers
                // that fit.
                EXPECT_TRUE(fits) << field << " = " << number;
            } catch (const OrvaneProfileTransferError& error) {
                // Any version above this build's is newer, however large.
                bool newer = field == "formatVersion" && number[0] != '-';
                // A non-negative formatVersion counts as newer, so it fails with
                // unsupportedProfileVersion even when it fits, e.g. 9223372036854775807. fits is
                // checked only for the other failures; for example, a schemaVersion of
                // 9223372036854775808 must give invalidProfileFormat.
                EXPECT_EQ(error.kind(), newer ? Kind::unsupportedProfileVersion : Kind::invalidProfileFormat)
                    << field << " = " << number;
                if (!newer) {
                    EXPECT_FALSE(fits) << field << " = " << number;
                }
                EXPECT_EQ(model.remapConfiguration(), before) << field << " = " << number;
            }
        }
    }
}

TEST(ProfileImport, NewerFormatVersionFailsWhateverElseTheDocumentHolds) {
    auto valid = customConfiguration().encode();
    auto badRule = valid;
    badRule["behaviors"][0]["ruleGroup"]["rules"][0]["source"] = 10;
    // Version 2 must be reported even when the configuration is bad or missing altogether, so the
    // version check has to come before any content check.
    const std::vector<std::string> texts{documentText(2, valid), documentText(2, badRule),
                                         R"({"formatVersion":2})"};
    for (const auto& text : texts) {
        FakeModel model(customConfiguration());
        const auto before = model.remapConfiguration();
        try {
            importProfile(model, text);
            ADD_FAILURE() << "import succeeded: " << text;
        } catch (const OrvaneProfileTransferError& error) {
            EXPECT_EQ(error.kind(), Kind::unsupportedProfileVersion);
            EXPECT_EQ(error.version(), 2);
            EXPECT_EQ(error.description(), "Profile version 2 is not supported by this build.");
        }
        EXPECT_EQ(model.remapConfiguration(), before);
        EXPECT_FALSE(model.storedText);
    }
}

TEST(ProfileImport, AnyNumberAboveTheFormatVersionIsANewerVersion) {
    const auto valid = customConfiguration().encode();
    const struct {
        const char* written;
        std::int64_t version;
        const char* description;
    } cases[] = {
        {"2.5", 2, "Profile version 2.5 is not supported by this build."},
        {"1.0000001", 1, "Profile version 1.0000001 is not supported by this build."},
        {"1e30", std::numeric_limits<std::int64_t>::max(), "Profile version 1e+30 is not supported by this build."},
        {"18446744073709551615", std::numeric_limits<std::int64_t>::max(),
         "Profile version 18446744073709551615 is not supported by this build."},
        {"3", 3, "Profile version 3 is not supported by this build."},
    };
    // The reported version is the integer part of the written number, clamped to the int64
    // maximum, e.g. 2.5 gives 2 and 1e30 gives the maximum. The description carries the number as
    // it is re-serialised, so 1e30 reads 1e+30.
    for (const auto& c : cases) {
        auto text = documentText(1, valid);
        auto at = text.find("\"formatVersion\"");
        ASSERT_NE(at, std::string::npos);
        // documentText was given version 1, so the first '1' after the key is the version's digit.
        auto number = text.find('1', at);
        text.replace(number, 1, c.written);
        FakeModel model(customConfiguration());
        try {
            importProfile(model, text);
            ADD_FAILURE() << "import succeeded: " << c.written;
        } catch (const OrvaneProfileTransferError& error) {
            EXPECT_EQ(error.kind(), Kind::unsupportedProfileVersion) << c.written;
            EXPECT_EQ(error.version(), c.version) << c.written;
            EXPECT_EQ(error.description(), c.description) << c.written;
        }
    }
    // Fractions at or below this build's version are no newer format, and not an integer either.
    for (const char* written : {"0.5", "-3.5"}) {
        auto text = documentText(1, valid);
        auto number = text.find('1', text.find("\"formatVersion\""));
        text.replace(number, 1, written);
        FakeModel model(customConfiguration());
        try {
            importProfile(model, text);
            ADD_FAILURE() << "import succeeded: " << written;
        } catch (const OrvaneProfileTransferError& error) {
            EXPECT_EQ(error.kind(), Kind::invalidProfileFormat) << written;
        }
    }
}

TEST(ProfileDocument, DecodedConfigurationIsNormalised) {
    auto configuration = customConfiguration();
    configuration.dualRoleThresholdMs = 1;
    configuration.schemaVersion = 9;
    // decodeConfiguration reads a whole document and returns the configuration already normalised,
    // so schema version 9 and threshold 1 come back as normalized() makes them.
    auto decoded = OrvaneProfileDocument::decodeConfiguration(documentText(1, configuration.encode()));
    EXPECT_EQ(decoded, configuration.normalized());
}
