/*
 * Checks platform::x11KeysymForVirtualKey for every KeyCode: each key except function maps to its
 * own nonzero keysym, and function, like the listed codes that name no key, maps to 0.
 */
#include "HotkeyKit/KeyCode.h"
#include "Platform/X11KeySymbols.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace hotkeykit;

TEST(X11KeySymbols, EveryKeyButFnHasAKeysymOfItsOwn) {
    std::set<std::uint32_t> seen;
    for (KeyCode key : allKeyCodes()) {
        auto symbol = platform::x11KeysymForVirtualKey(carbonKeyCode(key));
        if (key == KeyCode::function) {
            EXPECT_EQ(symbol, 0u) << "Fn never reaches the X server";
            continue;
        }
        EXPECT_NE(symbol, 0u) << name(key);
        EXPECT_TRUE(seen.insert(symbol).second) << name(key) << " shares its keysym";
    }
    // Codes that name no key have none.
    for (std::uint32_t code : {10u, 52u, 66u, 127u, 0xFFFFu}) EXPECT_EQ(platform::x11KeysymForVirtualKey(code), 0u);
}

}  // namespace
