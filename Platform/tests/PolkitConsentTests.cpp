// Asking polkit whether typed keys may be recorded: on a private bus, against a stand-in that
// speaks polkit's Authority interface and answers as the test says.
#include "Platform/Clock.h"
#include "Platform/DesktopBus.h"
#include "Platform/KeyRecordingConsent.h"
#include "Platform/PollMainLoop.h"
#include "Platform/Testing/PrivateBus.h"
#include "Platform/UnifiedLog.h"

#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include <optional>
#include <string>
#include <vector>

using namespace platform;
using namespace std::chrono_literals;

namespace {

// What polkit is asked, and its answer; nothing as the answer keeps the call waiting, as while
// the user has the agent's dialog in front of them.
struct PolkitStandIn {
    // The fields from subjectKind to cancellationId hold the last CheckAuthorization request as
    // parsed by check; cancelled collects the ids sent to CancelCheckAuthorization.
    std::string subjectKind;
    std::uint32_t pid = 0;
    std::uint64_t startTime = 0;
    std::int32_t uid = -1;
    std::string action;
    std::vector<std::pair<std::string, std::string>> details;
    std::uint32_t flags = 0;
    std::string cancellationId;
    std::vector<std::string> cancelled;
    std::optional<bool> answer;
    // Holds the unanswered call, referenced with sd_bus_message_ref so it outlives the handler; a
    // test may answer it later through reply, and TearDown drops the reference.
    sd_bus_message* waiting = nullptr;

    // Reads the arguments in the order of the signature (sa{sv})sa{ss}us: the subject struct, then
    // the action id, the details dictionary, the flags and the cancellation id.
    static int check(sd_bus_message* m, void* data, sd_bus_error*) {
        auto* self = static_cast<PolkitStandIn*>(data);
        const char* kind = nullptr;
        sd_bus_message_enter_container(m, 'r', "sa{sv}");
        sd_bus_message_read(m, "s", &kind);
        self->subjectKind = kind;
        sd_bus_message_enter_container(m, 'a', "{sv}");
        // Takes pid, start-time and uid from the subject's dictionary by key and skips any other
        // variant, so unexpected keys do not throw the reader out of step.
        while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
            const char* key = nullptr;
            sd_bus_message_read(m, "s", &key);
            std::string name = key;
            if (name == "pid") sd_bus_message_read(m, "v", "u", &self->pid);
            else if (name == "start-time") sd_bus_message_read(m, "v", "t", &self->startTime);
            else if (name == "uid") sd_bus_message_read(m, "v", "i", &self->uid);
            else sd_bus_message_skip(m, "v");
            sd_bus_message_exit_container(m);
        }
        // These two exits leave the subject's dictionary and then the subject struct itself.
        sd_bus_message_exit_container(m);
        sd_bus_message_exit_container(m);
        const char* action = nullptr;
        sd_bus_message_read(m, "s", &action);
        self->action = action;
        // Cleared first so that a repeated request records only its own pairs.
        self->details.clear();
        sd_bus_message_enter_container(m, 'a', "{ss}");
        const char* detailKey = nullptr;
        const char* detailValue = nullptr;
        while (sd_bus_message_read(m, "{ss}", &detailKey, &detailValue) > 0) self->details.emplace_back(detailKey, detailValue);
        sd_bus_message_exit_container(m);
        const char* cancellation = nullptr;
        sd_bus_message_read(m, "us", &self->flags, &cancellation);
        self->cancellationId = cancellation;
        // Returning 1 without a reply leaves the caller waiting until reply is called on the held
        // message.
        if (!self->answer) {
            self->waiting = sd_bus_message_ref(m);
            return 1;
        }
        return reply(m, *self->answer);
    }
    // Answers with the result struct (bba{ss}): the first bool from yes, the second false and an
    // empty details array.
    static int reply(sd_bus_message* m, bool yes) {
        return sd_bus_reply_method_return(m, "(bba{ss})", int(yes), 0, 0);
    }
    // Records the cancellation id and sends an empty reply.
    static int cancel(sd_bus_message* m, void* data, sd_bus_error*) {
        const char* id = nullptr;
        sd_bus_message_read(m, "s", &id);
        static_cast<PolkitStandIn*>(data)->cancelled.push_back(id);
        return sd_bus_reply_method_return(m, "");
    }
};

// Method table for polkit's Authority interface, with the signatures that check and cancel parse;
// the unprivileged flag lets any client on the bus call them.
const sd_bus_vtable kAuthority[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("CheckAuthorization", "(sa{sv})sa{ss}us", "(bba{ss})", PolkitStandIn::check, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("CancelCheckAuthorization", "s", "", PolkitStandIn::cancel, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

class PolkitConsentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip message shows that the address is empty when dbus-daemon is missing, so the
        // test is skipped rather than failed.
        if (bus.address().empty()) GTEST_SKIP() << "dbus-daemon is not installed";
        polkitBus = DesktopBus::open(loop, bus.address());
        ASSERT_NE(polkitBus, nullptr);
        // Claims polkit's well-known name on the private bus so requests from PolkitConsent reach
        // this object.
        ASSERT_GE(sd_bus_request_name(polkitBus->handle(), "org.freedesktop.PolicyKit1", 0), 0);
        // Serves the table at polkit's Authority path and interface with &polkit as userdata for
        // the handlers; the slot is kept so TearDown can remove the object.
        sd_bus_add_object_vtable(polkitBus->handle(), &slot, "/org/freedesktop/PolicyKit1/Authority",
                                 "org.freedesktop.PolicyKit1.Authority", kAuthority, &polkit);
    }
    void TearDown() override {
        if (polkit.waiting) sd_bus_message_unref(polkit.waiting);
        sd_bus_slot_unref(slot);
    }
    // Turns the loop in steps of up to 20ms until the condition holds or ten seconds pass, then
    // returns the condition's final value so a timeout fails the ASSERT.
    template <typename Condition>
    bool turnUntil(Condition condition) {
        auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!condition() && std::chrono::steady_clock::now() < deadline) loop.runOnce(20ms);
        return condition();
    }

    testkit::PrivateBus bus;
    PollMainLoop loop{SystemClock::shared()};
    CapturingUnifiedLog log;
    std::unique_ptr<DesktopBus> polkitBus;
    sd_bus_slot* slot = nullptr;
    PolkitStandIn polkit;
    // The first test expects pid 4242, uid 1000 and start time 987654 from this identity.
    const ProcessIdentity who{4242, 1000, 987654};
};

TEST_F(PolkitConsentTest, AsksAboutTheProcessByIdStartTimeAndUserAndObeysTheAnswer) {
    // One pass where polkit grants and one where it refuses, each with a fresh PolkitConsent.
    for (bool yes : {true, false}) {
        SCOPED_TRACE(yes);
        polkit.answer = yes;
        PolkitConsent consent(loop, log, bus.address());
        std::optional<KeyRecordingConsent::Answer> answer;
        // question is held until the pass ends, since the next test shows that releasing it
        // withdraws the request.
        auto question = consent.ask(who, "/usr/bin/keylogger", [&](KeyRecordingConsent::Answer a) { answer = a; });
        EXPECT_FALSE(answer) << "never inside the call";
        ASSERT_TRUE(turnUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(*answer, yes ? KeyRecordingConsent::Answer::granted : KeyRecordingConsent::Answer::refused);
        EXPECT_EQ(polkit.subjectKind, "unix-process");
        EXPECT_EQ(polkit.pid, 4242u);
        EXPECT_EQ(polkit.startTime, 987654u);
        EXPECT_EQ(polkit.uid, 1000);
        EXPECT_EQ(polkit.action, "com.plexwyn.Orvane.record-keys");
        EXPECT_EQ(polkit.flags, 1u) << "the agent may ask the user";
        // The action's message names the program that asks.
        EXPECT_EQ(polkit.details, (std::vector<std::pair<std::string, std::string>>{{"program", "/usr/bin/keylogger"}}));
    }
}

// The call is held unanswered and the question is released. PolkitConsent must then cancel at
// polkit with the cancellation id it sent, and a reply arriving afterwards must not reach the
// callback.
TEST_F(PolkitConsentTest, AWithdrawnQuestionIsCancelledAtPolkitAndNeverAnswered) {
    PolkitConsent consent(loop, log, bus.address());
    bool answered = false;
    auto question = consent.ask(who, "/usr/bin/keylogger", [&](KeyRecordingConsent::Answer) { answered = true; });
    ASSERT_TRUE(turnUntil([&] { return polkit.waiting != nullptr; }));
    question.reset();
    ASSERT_TRUE(turnUntil([&] { return !polkit.cancelled.empty(); }));
    EXPECT_EQ(polkit.cancelled, std::vector<std::string>{polkit.cancellationId}) << "the agent's dialog goes";
    // Answers the held call after the cancel; one turn of up to 50ms gives that reply time to
    // arrive.
    PolkitStandIn::reply(polkit.waiting, true);
    loop.runOnce(50ms);
    EXPECT_FALSE(answered);
}

// Covers two ways polkit can be absent: its name released on a live bus, and a bus address that
// cannot be reached. Both must end in refused.
TEST_F(PolkitConsentTest, WithoutPolkitOnTheBusTheAnswerIsNo) {
    sd_bus_release_name(polkitBus->handle(), "org.freedesktop.PolicyKit1");
    polkitBus->serve();
    PolkitConsent consent(loop, log, bus.address());
    std::optional<KeyRecordingConsent::Answer> answer;
    auto question = consent.ask(who, "/usr/bin/keylogger", [&](KeyRecordingConsent::Answer a) { answer = a; });
    ASSERT_TRUE(turnUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, KeyRecordingConsent::Answer::refused);

    PolkitConsent unreachable(loop, log, "unix:path=/nonexistent/bus");
    answer.reset();
    auto again = unreachable.ask(who, "/usr/bin/keylogger", [&](KeyRecordingConsent::Answer a) { answer = a; });
    ASSERT_TRUE(turnUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, KeyRecordingConsent::Answer::refused);
}

}  // namespace
