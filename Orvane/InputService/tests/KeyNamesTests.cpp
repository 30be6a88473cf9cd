// Debug lines name the keys typed. They reach the controller only once the user has said yes,
// to the desktop's authority, for that very process: no program of the user, whichever holds
// control, can turn them on by itself, by asking or by writing the app's settings.
#include "ServiceHarness.h"

#include "Platform/ProcessIdentity.h"

#include <unistd.h>

namespace orvane::inputservice::testing {
namespace {

using Answer = platform::KeyRecordingConsent::Answer;

class KeyNamesTest : public ServiceHarness {
protected:
    void typeSecret() {
        for (auto key : {KEY_S, KEY_E, KEY_C, KEY_R, KEY_E, KEY_T}) tap(key);
    }
    static platform::ProcessIdentity identityOf(const Peer& peer, uid_t user) {
        return {peer.pid, user, std::uint64_t(peer.pid) * 7};
    }
};

TEST_F(KeyNamesTest, AProgramThatTakesControlWhileTheAppIsAwayHearsNoKeyName) {
    enum class Away { beforeTheAppConnects, afterTheAppQuits, afterTheSeatComesBack };
    for (auto away : {Away::beforeTheAppConnects, Away::afterTheAppQuits, Away::afterTheSeatComesBack}) {
        SCOPED_TRACE(int(away));
        Peer* app = nullptr;
        if (away != Away::beforeTheAppConnects) {
            app = &connect(kAlice);
            startRemapping(*app);
        }
        if (away == Away::afterTheAppQuits) hangUp(*app);
        if (away == Away::afterTheSeatComesBack) {
            seats.activate(kBob);
            pump();
            seats.activate(kAlice);
            pump();
        }
        auto& program = connect(kAlice);
        startRemapping(program, /*debugLogging=*/true);
        ASSERT_TRUE(program.last<StatusMessage>()->controlling);
        typeSecret();
        EXPECT_TRUE(program.all<DebugLineMessage>().empty());
        EXPECT_EQ(program.last<StatusMessage>()->keyNames, KeyNames::refused);
        EXPECT_FALSE(program.last<StatusMessage>()->debugLogging);
        EXPECT_FALSE(service->engineConfiguration().debugLoggingEnabled);
        ASSERT_FALSE(consent.asked.empty());
        EXPECT_EQ(consent.asked.back(), identityOf(program, kAlice)) << "the user is asked about this very process";
        for (const auto& line : log.messages()) EXPECT_EQ(line.find("keyCode"), std::string::npos) << line;
        hangUp(program);
        if (app && app->fd >= 0) hangUp(*app);
        loop.advanceBy(InputService::kConsentPause);
    }
}

TEST_F(KeyNamesTest, KeyLinesComeOnlyAfterTheUserSaysYesAndOnlyToTheProcessAskedAbout) {
    consent.standing.reset();
    auto& app = connect(kAlice);
    auto& other = connect(kAlice);
    startRemapping(app, /*debugLogging=*/true);
    EXPECT_EQ(app.last<StatusMessage>()->keyNames, KeyNames::asking);
    typeSecret();
    EXPECT_TRUE(app.all<DebugLineMessage>().empty()) << "nothing while the user has not answered";

    consent.answer(Answer::granted);
    pump();
    EXPECT_EQ(app.last<StatusMessage>()->keyNames, KeyNames::allowed);
    EXPECT_TRUE(app.last<StatusMessage>()->debugLogging);
    typeSecret();
    std::string heard;
    for (const auto& line : app.all<DebugLineMessage>()) heard += line.line + "\n";
    EXPECT_NE(heard.find("key=s"), std::string::npos) << heard;
    EXPECT_TRUE(other.all<DebugLineMessage>().empty());

    // A configuration sent later keeps the yes; switching debug logging off stops the lines.
    send(app, ConfigurationMessage{enabledConfiguration(true)});
    EXPECT_EQ(app.last<StatusMessage>()->keyNames, KeyNames::allowed);
    EXPECT_EQ(consent.asked.size(), 1u) << "asked once while debug logging stays on";
    send(app, ConfigurationMessage{enabledConfiguration(false)});
    auto before = app.all<DebugLineMessage>().size();
    typeSecret();
    EXPECT_EQ(app.all<DebugLineMessage>().size(), before);

    // Switched on again, even at once, polkit is asked again: a yes lasts as long as polkit
    // keeps it (then it answers without a prompt), not as long as the connection.
    send(app, ConfigurationMessage{enabledConfiguration(true)});
    EXPECT_EQ(consent.asked.size(), 2u);
    EXPECT_EQ(app.last<StatusMessage>()->keyNames, KeyNames::asking);
    typeSecret();
    EXPECT_EQ(app.all<DebugLineMessage>().size(), before) << "no key named before the new answer";
}

TEST_F(KeyNamesTest, AQuestionIsWithdrawnWhenItsControllerGoesAndANoIsAskedAgainOnlyWhenWantedAgain) {
    consent.standing.reset();
    auto& first = connect(kAlice);
    startRemapping(first, /*debugLogging=*/true);
    ASSERT_EQ(consent.open(), 1u);
    hangUp(first);
    EXPECT_EQ(consent.open(), 0u) << "the agent's dialog goes with the program that asked";
    consent.answer(Answer::granted);

    auto& second = connect(kAlice);
    loop.advanceBy(InputService::kConsentPause);
    startRemapping(second, /*debugLogging=*/true);
    ASSERT_EQ(consent.asked.size(), 2u);
    EXPECT_EQ(consent.asked.back(), identityOf(second, kAlice));
    consent.answer(Answer::refused);
    pump();
    EXPECT_EQ(second.last<StatusMessage>()->keyNames, KeyNames::refused);
    send(second, ConfigurationMessage{enabledConfiguration(true)});
    EXPECT_EQ(consent.asked.size(), 2u) << "a no is not asked again with every configuration";
    send(second, ConfigurationMessage{enabledConfiguration(false)});
    EXPECT_EQ(second.last<StatusMessage>()->keyNames, KeyNames::off);
    loop.advanceBy(InputService::kConsentPause);
    send(second, ConfigurationMessage{enabledConfiguration(true)});
    EXPECT_EQ(consent.asked.size(), 3u) << "switched on again after the pause: asked again";
}

// Switching debug logging on and off as fast as it can, a controller puts one question to the
// user in a pause, and the next only after it; the user's no holds through the pause too.
TEST_F(KeyNamesTest, QuestionsComeOneAtATimeWithAPauseAfterANoOrAWithdrawal) {
    consent.standing.reset();
    auto& program = connect(kAlice);
    startRemapping(program);
    for (int i = 0; i < 100; ++i) {
        send(program, ConfigurationMessage{enabledConfiguration(true)});
        send(program, ConfigurationMessage{enabledConfiguration(false)});
    }
    EXPECT_EQ(consent.asked.size(), 1u);
    send(program, ConfigurationMessage{enabledConfiguration(true)});
    EXPECT_EQ(program.last<StatusMessage>()->keyNames, KeyNames::refused) << "unasked, in the pause";
    EXPECT_EQ(consent.open(), 0u);

    send(program, ConfigurationMessage{enabledConfiguration(false)});
    loop.advanceBy(InputService::kConsentPause);
    send(program, ConfigurationMessage{enabledConfiguration(true)});
    ASSERT_EQ(consent.asked.size(), 2u);
    EXPECT_EQ(consent.open(), 1u) << "one question at a time";
    consent.answer(Answer::refused);
    pump();
    send(program, ConfigurationMessage{enabledConfiguration(false)});
    send(program, ConfigurationMessage{enabledConfiguration(true)});
    EXPECT_EQ(consent.asked.size(), 2u) << "a no is followed by the pause as well";

    // Going away with a question open withdraws it too: reconnecting in a loop asks no more.
    hangUp(program);
    loop.advanceBy(InputService::kConsentPause);
    for (int i = 0; i < 10; ++i) {
        auto& again = connect(kAlice);
        startRemapping(again, /*debugLogging=*/true);
        hangUp(again);
    }
    EXPECT_EQ(consent.asked.size(), 3u);
}

// polkit would take a start time of 0 as "whatever process has this id now": a controller whose
// process could not be identified as it connected is never asked about, and hears no key name.
TEST_F(KeyNamesTest, AProcessThatCouldNotBeIdentifiedIsNeverAskedAbout) {
    consent.standing = Answer::granted;
    auto& program = connect(kAlice, PeerCredentials{kAlice, 4321, 0});
    startRemapping(program, /*debugLogging=*/true);
    ASSERT_TRUE(program.last<StatusMessage>()->controlling);
    EXPECT_TRUE(consent.asked.empty());
    EXPECT_EQ(program.last<StatusMessage>()->keyNames, KeyNames::refused);
    typeSecret();
    EXPECT_TRUE(program.all<DebugLineMessage>().empty());
}

// The question names the program that asks, so the prompt says who wants to hear the keys.
TEST_F(KeyNamesTest, TheQuestionNamesTheProgramThatAsks) {
    // This test's own process, as a peer: its executable can be read.
    const pid_t self = ::getpid();
    auto& program = connect(kAlice, PeerCredentials{kAlice, self, *platform::processStartTime(self)});
    startRemapping(program, /*debugLogging=*/true);
    ASSERT_EQ(consent.programs.size(), 1u);
    EXPECT_EQ(consent.programs[0], *platform::processExecutable({self, ::getuid(), *platform::processStartTime(self)}));
}

// Another user connecting in a loop fills the connection lines' allowance; the lines of the
// user's consent are still all written, and none names a key.
TEST_F(KeyNamesTest, ConsentLinesSurviveAFloodOfConnectionLines) {
    consent.standing = Answer::granted;
    for (int i = 0; i < 3 * int(InputService::kConnectionLinesPerWindow); ++i) hangUp(connect(kBob));
    auto& app = connect(kAlice);
    startRemapping(app, /*debugLogging=*/true);
    send(app, ConfigurationMessage{enabledConfiguration(false)});
    consent.standing.reset();
    send(app, ConfigurationMessage{enabledConfiguration(true)});
    send(app, ConfigurationMessage{enabledConfiguration(false)});
    typeSecret();
    std::vector<std::string> consentLines;
    for (const auto& line : log.messages())
        if (line.find("typed keys") != std::string::npos || line.find("withdrawn") != std::string::npos)
            consentLines.push_back(line);
    ASSERT_EQ(consentLines.size(), 4u) << "asked, allowed, asked again, withdrawn";
    EXPECT_NE(consentLines[1].find("may be recorded"), std::string::npos) << consentLines[1];
    EXPECT_NE(consentLines[3].find("withdrawn"), std::string::npos) << consentLines[3];
    for (const auto& line : log.messages()) EXPECT_EQ(line.find("key="), std::string::npos) << line;
}

}  // namespace
}  // namespace orvane::inputservice::testing
