/*
 * Checks shortcutDisplayString, which lists the modifier names Ctrl, Alt, Shift and Super in that
 * fixed order, each followed by a plus, then the key in upper case. It also checks ShortcutPill,
 * whose look doubles the fill token and multiplies the border token by one and a half.
 */
#include "ComponentKit/Forms/ShortcutPill.h"
#include "ComponentKit/Tokens.h"
#include "Platform/EventFlags.h"
#include "Platform/ShortcutText.h"

#include <gtest/gtest.h>

#include <QWidget>

using namespace componentkit;
using platform::shortcutDisplayString;
namespace flags = platform::eventflags;

TEST(Shortcut, TextListsModifierGlyphsInFixedOrderThenTheUpperCasedKey) {
    struct Case {
        const char* key;
        platform::EventFlags modifiers;
        const char* text;
    };
    // Option shows as Alt and command as Super. The function, caps lock and left-command flags add
    // nothing, "ß" upper-cases to "SS", and an empty key still keeps its modifier and plus.
    const std::vector<Case> cases{
        {"k", flags::command, "Super+K"},
        {"a", flags::shift | flags::control, "Ctrl+Shift+A"},
        {"k", flags::option | flags::control, "Ctrl+Alt+K"},
        {"Return", flags::command | flags::shift | flags::option | flags::control, "Ctrl+Alt+Shift+Super+RETURN"},
        {"a", 0, "A"},
        {"f5", 0, "F5"},
        {"", flags::command, "Super+"},
        {"", 0, ""},
        {"f", flags::function, "F"},
        {"f", flags::capsLock | flags::function | flags::leftCommandDown, "F"},
        {"ß", flags::option, "Alt+SS"},
        {"space", 0, "SPACE"},
    };
    for (const Case& c : cases) EXPECT_EQ(shortcutDisplayString(c.key, c.modifiers), c.text) << c.key;
}

TEST(Shortcut, ThePillShowsItsTextAsGivenWithTwiceTheFillAndOneAndAHalfTheBorder) {
    // Given a plain string, the pill shows it as is; given flags and a key, it builds its text
    // with the display string.
    EXPECT_EQ(ShortcutPill("cmd+shift+k").shortcut(), "cmd+shift+k");
    EXPECT_EQ(ShortcutPill(flags::command | flags::control, "k").shortcut(), "Ctrl+Super+K");

    QWidget root;
    EnvScope::on(&root).write(env::fillOpacity, 0.035);
    EnvScope::on(&root).write(env::borderOpacity, 0.15);
    auto* pill = new ShortcutPill("", &root);
    const ShortcutPillLook look = pill->look();
    // With fill 0.035 and border 0.15, the pill's fill is 0.07 and its stroke 0.225, at width 0.8.
    EXPECT_EQ(look.shape.fill, ShapeStyle(Color::primary().opacity(0.035 * 2)));
    EXPECT_EQ(look.shape.stroke, (StrokeLook{Color::primary().opacity(0.15 * 1.5), 0.8}));
    EXPECT_EQ(look.paddingH, 10);
    EXPECT_EQ(look.paddingV, 6);
    // An empty text still takes its paddings.
    EXPECT_GE(pill->sizeHint().width(), 20);
    // The minimums are twice the paddings: 2 × 10 wide and 2 × 6 high.
    EXPECT_GE(pill->sizeHint().height(), 12);
}
