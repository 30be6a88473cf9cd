/*
 * Tests LaunchAtLoginManager over the simulated login-item service. The tests cover how each
 * service status, including values outside the enum's names, maps to the app's status, and which
 * register or unregister call setEnabled makes from each starting status. They also check that a
 * successful change is read back from the service.
 */
#include "Orvane/Application/LaunchAtLoginManager.h"

#include <gtest/gtest.h>

using namespace orvane;
using platform::LoginItemStatus;

TEST(LaunchAtLoginManager, MapsEveryServiceStatusAndUnknownAsDisabled) {
    platform::SimulatedLoginItems service;
    LaunchAtLoginManager manager(service);
    const std::pair<LoginItemStatus, LaunchAtLoginStatus> table[] = {
        {LoginItemStatus::notRegistered, LaunchAtLoginStatus::disabled},
        {LoginItemStatus::enabled, LaunchAtLoginStatus::enabled},
        {LoginItemStatus::requiresApproval, LaunchAtLoginStatus::requiresApproval},
        {LoginItemStatus::notFound, LaunchAtLoginStatus::notFound},
        {static_cast<LoginItemStatus>(7), LaunchAtLoginStatus::disabled},
        {static_cast<LoginItemStatus>(-1), LaunchAtLoginStatus::disabled},
    };
    for (auto [raw, expected] : table) {
        service.currentStatus = raw;
        EXPECT_EQ(manager.status(), expected) << int(raw);
    }
}

// Each case gets a fresh service whose register and unregister both fail with "refused". Any call
// made therefore surfaces as that error, and a case that makes no call returns no error. For
// example, enabling while already enabled calls nothing, and disabling from the unknown status 9
// also calls nothing.
TEST(LaunchAtLoginManager, CallMatrix) {
    struct Case {
        LoginItemStatus status;
        bool enable;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {LoginItemStatus::enabled, true, {}},
        {LoginItemStatus::notRegistered, true, {"register"}},
        {LoginItemStatus::requiresApproval, true, {"register"}},
        {LoginItemStatus::notFound, true, {"register"}},
        {static_cast<LoginItemStatus>(9), true, {"register"}},
        {LoginItemStatus::enabled, false, {"unregister"}},
        {LoginItemStatus::requiresApproval, false, {"unregister"}},
        {LoginItemStatus::notFound, false, {"unregister"}},
        {LoginItemStatus::notRegistered, false, {}},
        {static_cast<LoginItemStatus>(9), false, {}},
    };
    for (const auto& c : cases) {
        platform::SimulatedLoginItems service;
        service.currentStatus = c.status;
        service.registerError = service.unregisterError = platform::LoginItemError{"refused"};
        LaunchAtLoginManager manager(service);
        auto error = manager.setEnabled(c.enable);
        EXPECT_EQ(service.calls, c.calls) << int(c.status) << " enable=" << c.enable;
        EXPECT_EQ(error.has_value(), !c.calls.empty()) << "the service's error reaches the caller unchanged";
        if (error) {
            EXPECT_EQ(error->localizedDescription, "refused");
        }
    }
}

// setEnabled returns no error on success, and status then reports what the simulated service now
// holds.
TEST(LaunchAtLoginManager, SuccessfulChangeIsReadBackFromTheService) {
    platform::SimulatedLoginItems service;
    LaunchAtLoginManager manager(service);
    EXPECT_FALSE(manager.setEnabled(true));
    EXPECT_EQ(manager.status(), LaunchAtLoginStatus::enabled);
    EXPECT_FALSE(manager.setEnabled(false));
    EXPECT_EQ(manager.status(), LaunchAtLoginStatus::disabled);
}
