// Debug lines name the keys typed. They reach the controller only once the user has said yes,
// to the desktop's authority, for that very process: no program of the user, whichever holds
// control, can turn them on by itself, by asking or by writing the app's settings.
#include "ServiceHarness.h"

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
    EXPECT_EQ(consent.asked.size(), 1u) << "asked once for this controller";
    send(app, ConfigurationMessage{enabledConfiguration(false)});
    auto before = app.all<DebugLineMessage>().size();
    typeSecret();
    EXPECT_EQ(app.all<DebugLineMessage>().size(), before);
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
    send(second, ConfigurationMessage{enabledConfiguration(true)});
    EXPECT_EQ(consent.asked.size(), 3u) << "switched on again: asked again";
}

}  // namespace
}  // namespace orvane::inputservice::testing
