// The simulators of the three ports the engine owns: the session event stream, the HID
// manager and the modifier-lock service.

#include "Platform/EventSession.h"
#include "Platform/HidManager.h"
#include "Platform/ModifierLockService.h"
#include "Platform/VirtualMainLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

// Drops key code 1, retypes key code 2 as key code 3, passes the rest; posts a tagged copy of
// key code 4 the first time it sees it.
class ScriptedClient final : public EventTapClient {
public:
    // Keeps the session so that the client can post events back into it; the client holds a
    // reference, so it must not outlive the session.
    explicit ScriptedClient(EventSession& session) : session_(session) {}
    // Every event is recorded before it is judged, so dropped and retyped events still show up in
    // seen; replace hands back the event as edited here, which is why it is taken by reference.
    TapAction handleTapEvent(KeyEvent& event) override {
        seen.push_back(event);
        if (event.keyCode == 1) return TapAction::drop;
        if (event.keyCode == 2) {
            event.keyCode = 3;
            return TapAction::replace;
        }
        // The posted copy comes back through this same tap carrying sourceUserData 7, so only
        // untagged events post; without this check each copy would post another one and the loop
        // would never go idle.
        if (event.keyCode == 4 && event.sourceUserData == 0) {
            auto posted = session_.createKeyboardEvent(4, true);
            posted->sourceUserData = 7;
            session_.post(*posted);
        }
        return TapAction::pass;
    }
    std::vector<KeyEvent> seen;

private:
    EventSession& session_;
};

// Flattens the delivered events to their key codes, in delivery order, so that a whole run can be
// compared at once.
std::vector<std::uint16_t> codes(const std::vector<SimulatedEventSession::Delivered>& delivered) {
    std::vector<std::uint16_t> result;
    for (const auto& event : delivered) result.push_back(event.keyCode);
    return result;
}

}  // namespace

TEST(SimulatedEventSession, TapPassesDropsOrReplacesAndPostedEventsComeBackThroughIt) {
    VirtualMainLoop loop;
    SimulatedEventSession session(loop);
    ScriptedClient client(session);
    auto tap = session.createTap(client);
    ASSERT_TRUE(tap->attach());
    // Four keys are queued: code 1 is dropped, 2 is retyped as 3, 4 passes and posts a copy, and 5
    // passes.
    for (std::uint16_t code : {1, 2, 4, 5}) session.keyDown(code);
    EXPECT_EQ(session.delivered().size(), 0u);  // nothing happens before the loop runs
    loop.runUntilIdle();
    // The posted copy of 4 is queued behind 5, so it arrives last: 3, 4, 5, then 4 again.
    EXPECT_EQ(codes(session.delivered()), (std::vector<std::uint16_t>{3, 4, 5, 4}));
    EXPECT_TRUE(session.delivered().back().tagged);
    EXPECT_EQ(client.seen.back().sourceUserData, 7);  // the posted event passed the tap too
    EXPECT_EQ(session.postedCount(), 1);
}

TEST(SimulatedEventSession, DisabledTapSeesNothingUntilEnabledAndGetsTheNotice) {
    VirtualMainLoop loop;
    SimulatedEventSession session(loop);
    ScriptedClient client(session);
    auto tap = session.createTap(client);
    tap->attach();
    session.keyDown(1);
    // Both key downs below arrive as code 1, which this client would drop, so neither passed the
    // tap; the only thing the client sees is the disabled notice, even for the key queued before
    // the tap was disabled.
    session.disableTap(KeyEventType::tapDisabledByUserInput);
    session.keyDown(1);  // queued while disabled: bypasses the tap
    loop.runUntilIdle();
    EXPECT_EQ(codes(session.delivered()), (std::vector<std::uint16_t>{1, 1}));
    ASSERT_EQ(client.seen.size(), 1u);
    EXPECT_EQ(client.seen[0].type, KeyEventType::tapDisabledByUserInput);
    // Once the tap is enabled again, code 1 is dropped, so the delivered count stays at 2.
    tap->setEnabled(true);
    session.keyDown(1);
    loop.runUntilIdle();
    EXPECT_EQ(session.delivered().size(), 2u);
}

TEST(SimulatedEventSession, KnowsPhysicalKeyStateAndRefusesOnRequest) {
    VirtualMainLoop loop;
    SimulatedEventSession session(loop);
    session.keyDown(12);
    // A flags change with down set counts as a physical key down for key 56, just as keyDown does
    // for 12.
    session.flagsChanged(56, eventflags::shift | eventflags::leftShiftDown, true);
    EXPECT_TRUE(session.isKeyDown(12));
    EXPECT_TRUE(session.isKeyDown(56));
    session.keyUp(12);
    EXPECT_FALSE(session.isKeyDown(12));

    ScriptedClient client(session);
    session.refuseTaps = true;
    EXPECT_EQ(session.createTap(client), nullptr);
    session.refuseTaps = false;
    // A tap is created here but fails to attach, and it leaves no live tap behind.
    session.refuseAttach = true;
    EXPECT_FALSE(session.createTap(client)->attach());
    EXPECT_EQ(session.liveTaps(), 0);
    session.refuseEventCreation = true;
    EXPECT_EQ(session.createKeyboardEvent(0, true), std::nullopt);
}

// Values reach an open manager only when the loop runs, whichever device they came from; close and
// refuseOpen are checked against that queue.
TEST(SimulatedHidService, DeliversEveryKeyboardsValuesToOpenManagersThroughTheLoop) {
    VirtualMainLoop loop;
    SimulatedHidService hid(loop);
    std::vector<HidValue> received;
    auto manager = hid.createManager();
    ASSERT_EQ(manager->open([&](const HidValue& value) { received.push_back(value); }), kHidSuccess);
    int second = hid.addDevice();
    // Device 1 and the device added just above each report key 0x39, once down and once up.
    hid.keyValue(1, 0x39, true);
    hid.keyValue(second, 0x39, false);
    EXPECT_TRUE(received.empty());
    loop.runUntilIdle();
    EXPECT_EQ(received, (std::vector<HidValue>{{7, 0x39, 1}, {7, 0x39, 0}}));

    hid.keyValue(1, 0x04, true);
    manager->close();  // a value queued for a closed manager is not delivered
    loop.runUntilIdle();
    EXPECT_EQ(received.size(), 2u);

    // After refuseOpen, open returns that failure status and does not count the manager among the
    // open ones.
    hid.refuseOpen();
    EXPECT_EQ(hid.createManager()->open([](const HidValue&) {}), static_cast<HidStatus>(0xE00002E2u));
    EXPECT_EQ(hid.openManagers(), 0);
}

TEST(SimulatedHidService, PhysicalKeyReachesBothStreamsInTheChosenOrder) {
    VirtualMainLoop loop;
    SimulatedHidService hid(loop);
    SimulatedEventSession session(loop);
    std::vector<std::string> order;
    auto manager = hid.createManager();
    manager->open([&](const HidValue&) { order.push_back("hid"); });
    class Recorder final : public EventTapClient {
    public:
        explicit Recorder(std::vector<std::string>& order) : order_(order) {}
        TapAction handleTapEvent(KeyEvent&) override {
            order_.push_back("event");
            return TapAction::pass;
        }

    private:
        std::vector<std::string>& order_;
    } recorder(order);
    auto tap = session.createTap(recorder);
    tap->attach();
    // The same key-down for code 48 is given to both calls; the session records it as a held key.
    KeyEvent event{KeyEventType::keyDown, 48, 0, 0, false};
    simulatePhysicalKey(hid, session, 1, 0x2B, true, event, PhysicalReportOrder::eventFirst);
    simulatePhysicalKey(hid, session, 1, 0x2B, true, event, PhysicalReportOrder::hidFirst);
    loop.runUntilIdle();
    // eventFirst reports the tap event before the HID value, and hidFirst the reverse, so the two
    // calls give event, hid, hid, event.
    EXPECT_EQ(order, (std::vector<std::string>{"event", "hid", "hid", "event"}));
    EXPECT_TRUE(session.isKeyDown(48));
}

// The three steps are finding the service, opening a connection and making the call; each one is
// switched off on its own.
TEST(SimulatedModifierLockService, EachOfTheThreeStepsCanFail) {
    SimulatedModifierLockService service;
    service.serviceExists = false;
    EXPECT_EQ(service.connect(), nullptr);
    service.serviceExists = true;
    service.openSucceeds = false;
    EXPECT_EQ(service.connect(), nullptr);
    service.openSucceeds = true;
    auto connection = service.connect();
    ASSERT_NE(connection, nullptr);
    service.capsLockOn = true;
    // A failed call leaves the lock as it was, so the connection still reads it as on.
    service.callStatus = kModifierLockFailedStatus;
    EXPECT_EQ(connection->setCapsLockState(false), kModifierLockFailedStatus);
    EXPECT_TRUE(connection->capsLockState());
    service.callStatus = kModifierLockSuccess;
    EXPECT_EQ(connection->setCapsLockState(false), kModifierLockSuccess);
    EXPECT_FALSE(service.capsLockOn);
    // openConnections counts live connections, and destroying one brings the count back down.
    EXPECT_EQ(service.openConnections, 1);
    connection.reset();
    EXPECT_EQ(service.openConnections, 0);
}
