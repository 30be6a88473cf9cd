#include "ComponentKit/Forms/QtKeyTranslation.h"
#include "Platform/LinuxKeyTable.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

#include <set>

using namespace componentkit;
namespace flags = platform::eventflags;

// The Qt table names the same keys of the key set as the Linux one, both ways. Fn has no Qt
// key, and Qt tells right Shift and right Control from the left ones only by scan code. Keys
// beyond the key set (ISO, JIS, Print Screen ...) are no shortcut keys, so Qt names none.
TEST(QtKeyTranslation, NamesEveryKeyOfTheSystemBothWays) {
    std::set<std::uint16_t> systemKeys;
    for (const auto& entry : platform::linuxinput::keyTable())
        if (!platform::isUnnamedKeyCode(entry.virtualKey)) systemKeys.insert(entry.virtualKey);
    for (const QtKeyEntry& entry : qtKeyTable()) {
        EXPECT_TRUE(systemKeys.count(entry.virtualKey)) << "Qt key " << std::hex << entry.qtKey;
    }
    for (std::uint16_t key : systemKeys) {
        if (key == 63 || key == 60 || key == 62) continue;
        auto qt = qtKeyForVirtualKey(key);
        ASSERT_TRUE(qt) << "virtual key " << key;
        EXPECT_EQ(virtualKeyForQtKey(qt->first, qt->second), key) << "virtual key " << key;
    }
}

TEST(QtKeyTranslation, KeyPresses) {
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        std::optional<std::uint16_t> virtualKey;
        platform::EventFlags flags;
        std::string characters;
        bool modifierKey = false;
    };
    const std::vector<Case> cases{
        {"control K", Qt::Key_K, Qt::ControlModifier, "\x0b", 40, flags::control, "k"},
        {"shift A keeps its case", Qt::Key_A, Qt::ShiftModifier, "A", 0, flags::shift, "A"},
        {"shifted digit names the digit key", Qt::Key_Exclam, Qt::ShiftModifier, "!", 18, flags::shift, "!"},
        {"Meta is Command, Alt is Option", Qt::Key_J, Qt::MetaModifier | Qt::AltModifier, "", 38,
         flags::command | flags::option, "j"},
        {"keypad digit", Qt::Key_5, Qt::KeypadModifier, "5", 87, 0, "5"},
        {"keypad without its own row", Qt::Key_Home, Qt::KeypadModifier, "", 115, 0, ""},
        {"return reports its control text", Qt::Key_Return, Qt::NoModifier, "\r", 36, 0, "\r"},
        {"an arrow has no characters", Qt::Key_Left, Qt::ControlModifier, "", 123, flags::control, ""},
        {"sharp s", Qt::Key_ssharp, Qt::ControlModifier, "", std::nullopt, flags::control, "ß"},
        {"escape", Qt::Key_Escape, Qt::MetaModifier, "\x1b", 53, flags::command, "\x1b"},
        // Qt counts the pressed modifier in its own event.
        {"a modifier press is a flag change", Qt::Key_Control, Qt::ShiftModifier, "", 59, flags::shift | flags::control,
         "", true},
        {"caps lock too", Qt::Key_CapsLock, Qt::NoModifier, "", 57, 0, "", true},
        {"an unknown key", Qt::Key_Launch0, Qt::NoModifier, "", std::nullopt, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, c.text);
        const TranslatedKeyPress press = translateKeyPress(event);
        EXPECT_EQ(press.virtualKey, c.virtualKey);
        EXPECT_EQ(press.flags, c.flags);
        EXPECT_EQ(press.characters, c.characters);
        EXPECT_EQ(press.isModifierKey, c.modifierKey);
    }
    const platform::EventFlags all = flags::shift | flags::control | flags::option | flags::command;
    EXPECT_EQ(flagsForQtModifiers(qtModifiersForFlags(all | flags::capsLock)), all);
}
