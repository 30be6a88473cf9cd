/*
 * Checks HotkeyLogger and its configuration: how the environment sets the enabled flag and the
 * level, how the threshold filters, the exact JSON line each record becomes, which unified-log
 * type it gets, and how sinks, copies and the shared instance behave. A fixed virtual clock gives
 * every record the same timestamp, so whole lines can be compared as strings.
 */
#include "HotkeyKit/HotkeyLogger.h"

#include "Platform/Json.h"

#include <gtest/gtest.h>

using namespace hotkeykit;
using platform::LogLevel;

namespace {

using Env = std::map<std::string, std::string>;

// 2024-05-01T09:30:00Z
constexpr std::int64_t kFixedWall = 1'714'555'800LL * 1'000'000'000LL;

// Each test gets a fresh log and clock. The logger starts enabled at info, so debug and trace
// calls are filtered until the configuration changes. No sink is set until installSink is called.
struct LoggerFixture : ::testing::Test {
    std::shared_ptr<platform::CapturingUnifiedLog> log = std::make_shared<platform::CapturingUnifiedLog>();
    std::shared_ptr<platform::VirtualClock> clock = std::make_shared<platform::VirtualClock>(kFixedWall);
    HotkeyLogger logger{log, clock, {true, HotkeyLogLevel::info}};
    std::vector<std::string> sunk;

    void installSink() {
        logger.setSink([this](const std::string& line) { sunk.push_back(line); });
    }
};

}  // namespace

// The level is trimmed and read without regard to case, and unknown or empty text falls back to
// info. In this table the enabled flag is false only where the level is off and the enabled text
// is not read as true. So "0" with debug is enabled, "on" with off is enabled, and "tru" with off
// is disabled. The map and the simulated process environment must give the same result.
TEST(HotkeyLoggingConfiguration, EnvironmentTable) {
    struct Case {
        Env env;
        bool enabled;
        HotkeyLogLevel level;
    };
    const Case cases[] = {
        {{}, true, HotkeyLogLevel::info},
        {{{"HOTKEYKIT_LOG_ENABLED", " YES "}}, true, HotkeyLogLevel::info},
        {{{"HOTKEYKIT_LOG_ENABLED", "0"}, {"HOTKEYKIT_LOG_LEVEL", "debug"}}, true, HotkeyLogLevel::debug},
        {{{"HOTKEYKIT_LOG_ENABLED", "1"}, {"HOTKEYKIT_LOG_LEVEL", "off"}}, true, HotkeyLogLevel::off},
        {{{"HOTKEYKIT_LOG_ENABLED", "0"}, {"HOTKEYKIT_LOG_LEVEL", "off"}}, false, HotkeyLogLevel::off},
        {{{"HOTKEYKIT_LOG_ENABLED", "tru"}, {"HOTKEYKIT_LOG_LEVEL", "OFF"}}, false, HotkeyLogLevel::off},
        {{{"HOTKEYKIT_LOG_ENABLED", "on"}, {"HOTKEYKIT_LOG_LEVEL", "off"}}, true, HotkeyLogLevel::off},
        {{{"HOTKEYKIT_LOG_LEVEL", "Trace\n"}}, true, HotkeyLogLevel::trace},
        {{{"HOTKEYKIT_LOG_LEVEL", "verbose"}}, true, HotkeyLogLevel::info},
        {{{"HOTKEYKIT_LOG_LEVEL", ""}}, true, HotkeyLogLevel::info},
    };
    for (const auto& c : cases) {
        auto configuration = HotkeyLoggingConfiguration::fromEnvironment(c.env);
        EXPECT_EQ(configuration, (HotkeyLoggingConfiguration{c.enabled, c.level}));
        platform::SimulatedProcessEnvironment simulated(c.env);
        EXPECT_EQ(HotkeyLoggingConfiguration::fromEnvironment(simulated), configuration);
    }
    EXPECT_EQ(HotkeyLoggingConfiguration{}, (HotkeyLoggingConfiguration{false, HotkeyLogLevel::info}));
}

// Levels rank error, warning, info, debug, trace from highest to lowest, and a threshold passes
// its own level and every level above it. off passes nothing, whether it is the message level or
// the threshold. A disabled configuration passes nothing, even at trace.
TEST(HotkeyLoggingConfiguration, ThresholdIsACeilingAndOffNeverPasses) {
    using L = HotkeyLogLevel;
    HotkeyLoggingConfiguration info{true, L::info};
    EXPECT_TRUE(info.shouldLog(L::error));
    EXPECT_TRUE(info.shouldLog(L::warning));
    EXPECT_TRUE(info.shouldLog(L::info));
    EXPECT_FALSE(info.shouldLog(L::debug));
    EXPECT_FALSE(info.shouldLog(L::trace));
    for (auto threshold : allHotkeyLogLevels()) EXPECT_FALSE((HotkeyLoggingConfiguration{true, threshold}.shouldLog(L::off)));
    for (auto level : allHotkeyLogLevels()) {
        EXPECT_FALSE((HotkeyLoggingConfiguration{true, L::off}.shouldLog(level)));
        EXPECT_FALSE((HotkeyLoggingConfiguration{false, L::trace}.shouldLog(level)));
    }
    EXPECT_TRUE((HotkeyLoggingConfiguration{true, L::trace}.shouldLog(L::trace)));
}

// Raw values are the case names, matched with case. Decoding an unknown JSON string throws a
// DecodingError of kind dataCorrupted; it does not fall back to a default.
TEST(HotkeyLogEnums, RawValuesAreExactAndCaseSensitive) {
    EXPECT_EQ(rawValue(HotkeyLogCategory::keyEvent), "keyEvent");
    EXPECT_EQ(hotkeyLogCategoryFromRaw("keyevent"), std::nullopt);
    EXPECT_EQ(hotkeyLogCategoryFromRaw("monitor"), HotkeyLogCategory::monitor);
    EXPECT_EQ(hotkeyLogLevelFromRaw("Info"), std::nullopt);
    EXPECT_EQ(hotkeyLogLevelFromRaw("warning"), HotkeyLogLevel::warning);
    EXPECT_EQ(decodeHotkeyLogLevel(platform::json::Json("trace"), {}), HotkeyLogLevel::trace);
    EXPECT_EQ(encodeHotkeyLogCategory(HotkeyLogCategory::ui), platform::json::Json("ui"));
    try {
        decodeHotkeyLogLevel(platform::json::Json("verbose"), {});
        ADD_FAILURE();
    } catch (const platform::json::DecodingError& e) {
        EXPECT_EQ(e.kind(), platform::json::DecodingError::Kind::dataCorrupted);
    }
}

// Keys come out sorted with no spaces. Inside strings a slash is escaped as \/ and a quote as \",
// and non-ASCII text such as ⌘ is written as it is. The category is both a JSON field and the
// unified-log category, and the sink gets the same line that went to the log.
TEST_F(LoggerFixture, WritesOneSortedCompactJsonLineToLogThenSink) {
    installSink();
    logger.log(HotkeyLogLevel::info, HotkeyLogCategory::registration, "Registered \"a/b\" \u2318K",
               {{"zeta", "1"}, {"alpha", "x/y"}});
    const std::string expected =
        R"({"category":"registration","level":"info","message":"Registered \"a\/b\" )"
        "\u2318K"
        R"(","metadata":{"alpha":"x\/y","zeta":"1"},"subsystem":"com.vondrel.hotkey-kit","timestamp":"2024-05-01T09:30:00Z"})";
    ASSERT_EQ(log->records().size(), 1u);
    EXPECT_EQ(log->records()[0], (platform::LogRecord{"com.vondrel.hotkey-kit", "registration", LogLevel::info, expected}));
    EXPECT_EQ(sunk, std::vector<std::string>{expected});
}

TEST_F(LoggerFixture, EmptyMetadataIsAnEmptyObject) {
    logger.log(HotkeyLogLevel::error, HotkeyLogCategory::error, "boom");
    EXPECT_EQ(log->messages(),
              std::vector<std::string>{R"({"category":"error","level":"error","message":"boom","metadata":{},)"
                                       R"("subsystem":"com.vondrel.hotkey-kit","timestamp":"2024-05-01T09:30:00Z"})"});
}

// With the threshold at trace every level but off writes one record, so five come out. error stays
// error, warning becomes fault, info stays info, and debug and trace both become debug.
TEST_F(LoggerFixture, LevelsMapToUnifiedLogTypesWithWarningAsFault) {
    logger.updateConfiguration({true, HotkeyLogLevel::trace});
    for (auto level : allHotkeyLogLevels()) logger.log(level, HotkeyLogCategory::general, "m");
    std::vector<LogLevel> types;
    for (const auto& record : log->records()) types.push_back(record.level);
    EXPECT_EQ(types, (std::vector{LogLevel::error, LogLevel::fault, LogLevel::info, LogLevel::debug, LogLevel::debug}));
}

// A level below the threshold, the off level and a disabled logger all reach neither the log nor
// the sink.
TEST_F(LoggerFixture, FilteredCallsReachNeitherLogNorSink) {
    installSink();
    logger.log(HotkeyLogLevel::debug, HotkeyLogCategory::general, "too verbose");
    logger.log(HotkeyLogLevel::off, HotkeyLogCategory::general, "never");
    logger.updateConfiguration({false, HotkeyLogLevel::trace});
    logger.log(HotkeyLogLevel::error, HotkeyLogCategory::monitor, "switched off");
    EXPECT_TRUE(log->records().empty());
    EXPECT_TRUE(sunk.empty());
}

// Copies share configuration and sink: a change made through the copy shows through the original,
// and the original's sink sees the copy's record. Setting an empty sink removes it, but records
// still reach the log, which ends with two.
TEST_F(LoggerFixture, CopiesShareStateAndSinkCanBeRemoved) {
    HotkeyLogger copy = logger;
    installSink();
    copy.updateConfiguration({true, HotkeyLogLevel::debug});
    EXPECT_EQ(logger.configuration(), (HotkeyLoggingConfiguration{true, HotkeyLogLevel::debug}));
    copy.log(HotkeyLogLevel::debug, HotkeyLogCategory::ui, "via copy");
    EXPECT_EQ(sunk.size(), 1u);
    logger.setSink({});
    logger.log(HotkeyLogLevel::info, HotkeyLogCategory::ui, "no sink");
    EXPECT_EQ(sunk.size(), 1u);
    EXPECT_EQ(log->records().size(), 2u);
}

// The depth counter lets the sink act only on its first call. The record written from inside the
// sink calls the sink again, and that call returns at once. Both records reach the log, and the
// test finishing at all shows the sink may call back into the logger.
TEST_F(LoggerFixture, SinkMayLogAndChangeTheLoggerWithoutDeadlock) {
    int depth = 0;
    logger.setSink([&](const std::string&) {
        if (depth++ > 0) return;
        logger.log(HotkeyLogLevel::info, HotkeyLogCategory::general, "from sink");
        logger.setSink({});
    });
    logger.log(HotkeyLogLevel::info, HotkeyLogCategory::general, "outer");
    EXPECT_EQ(log->records().size(), 2u);
}

// Text that is not valid UTF-8 gets a fallback line with only level, category and message, in that
// order. The bad byte becomes U+FFFD and the quotes are escaped. Parsing the line gives exactly
// three keys with level still warning, so the embedded "level":"error" text stays inside the
// message.
TEST_F(LoggerFixture, InvalidTextFallsBackToAnEscapedLineThatCannotForgeARecord) {
    logger.log(HotkeyLogLevel::warning, HotkeyLogCategory::keyEvent, "bad \xFF\",\"level\":\"error");
    ASSERT_EQ(log->records().size(), 1u);
    const auto line = log->records()[0].message;
    EXPECT_EQ(line, "{\"level\":\"warning\",\"category\":\"keyEvent\",\"message\":\"bad \uFFFD\\\",\\\"level\\\":\\\"error\"}");
    auto parsed = platform::json::parse(line);
    EXPECT_EQ(parsed.size(), 3u);
    EXPECT_EQ(parsed["level"], "warning");
}

// resetShared with a logger makes that logger the shared one. After the plain reset, shared() is a
// different logger, here switched off, and the captured log stays at one record.
TEST(HotkeyLoggerShared, ResetInstallsAReplacementThatCopiesShare) {
    auto log = std::make_shared<platform::CapturingUnifiedLog>();
    auto clock = std::make_shared<platform::VirtualClock>(kFixedWall);
    HotkeyLogger::resetShared(HotkeyLogger(log, clock, {true, HotkeyLogLevel::info}));
    HotkeyLogger::shared().log(HotkeyLogLevel::info, HotkeyLogCategory::system, "shared");
    EXPECT_EQ(log->records().size(), 1u);
    EXPECT_EQ(HotkeyLogger::shared().subsystem(), "com.vondrel.hotkey-kit");
    HotkeyLogger::resetShared();
    HotkeyLogger::shared().updateConfiguration({false, HotkeyLogLevel::info});
    HotkeyLogger::shared().log(HotkeyLogLevel::error, HotkeyLogCategory::system, "host, but off");
    EXPECT_EQ(log->records().size(), 1u);
}
