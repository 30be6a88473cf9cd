/*
 * Tests keyCapLook, which sizes and tones one key cap, KeyboardKeyView, the widget that draws a
 * cap and eases its press, and physicalKeysLook with PhysicalKeysTextDisplay, which turn a hotkey
 * and recording state into a row of caps or a line of text. Widget tests write a ManualFrameClock
 * into the environment, so animation advances only when the test advances the clock.
 */
#include "ComponentKit/Tokens.h"
#include "HotkeyKit/Views/KeyboardKeyView.h"
#include "HotkeyKit/Views/PhysicalKeysDisplay.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace hotkeykit;
using namespace componentkit;
using platform::ColorScheme;
namespace flags = platform::eventflags;

TEST(KeyCap, WidthAndFontFollowTheLabelLength) {
    struct Case {
        const char* label;
        bool modifier;
        double width;
        double font;
    };
    // From the table: a key of at most one character is 30 wide, else 38; a modifier up to three
    // characters is 40, from four 48; the font is 13 up to two characters, 11 for three or four,
    // 10 from five. Counting is by character, so two-byte "é" counts once.
    const Case cases[] = {
        {"A", false, 30, 13},     {"F1", false, 38, 13},   {"", false, 30, 13},     {"delete", false, 38, 10},
        {"⌘", true, 40, 13},      {"cmd", true, 40, 11},   {"shift", true, 48, 10}, {"", true, 40, 13},
        {"ctrl", true, 48, 11},   {"esc", false, 38, 11},  {"é", false, 30, 13},  // one character, two bytes
    };
    for (const Case& c : cases) {
        // Pressing changes only the height, 32 to 30, never the width or the font.
        for (bool pressed : {false, true}) {
            const KeyCapLook look = keyCapLook(ColorScheme::dark, c.label, c.modifier, pressed);
            EXPECT_EQ(look.width, c.width) << c.label;
            EXPECT_EQ(look.label.font, Font::system(c.font, FontWeight::medium)) << c.label;
            EXPECT_EQ(look.height, pressed ? 30 : 32) << c.label;
        }
    }
}

TEST(KeyCap, PressingSinksTheCapAndTheSchemeOnlyChangesTones) {
    struct Case {
        ColorScheme scheme;
        bool pressed;
        double lower, upper, rimHighlight, rimShade, label;
    };
    // Pressing lightens the lower and upper tones and leaves the rim and label alone; the light
    // scheme raises every tone.
    const Case cases[] = {
        {ColorScheme::dark, false, 0.15, 0.22, 0.35, 0.20, 0.85},
        {ColorScheme::dark, true, 0.25, 0.30, 0.35, 0.20, 0.85},
        {ColorScheme::light, false, 0.20, 0.28, 0.45, 0.30, 0.90},
        {ColorScheme::light, true, 0.35, 0.40, 0.45, 0.30, 0.90},
    };
    for (const Case& c : cases) {
        const KeyCapLook look = keyCapLook(c.scheme, "K", false, c.pressed);
        EXPECT_EQ(look.lowerTone, Color::grey(c.lower));
        EXPECT_EQ(look.upperTone, Color::grey(c.upper));
        EXPECT_EQ(look.rimHighlight, Color::grey(c.rimHighlight, 0.6));
        EXPECT_EQ(look.rimShade, Color::grey(c.rimShade, 0.2));
        EXPECT_EQ(look.label.color, Color::grey(c.label));
        // Pressed, baseOffsetY drops from 2 to 0, the label moves down 0.5, and the shadow becomes
        // smaller and lighter.
        EXPECT_EQ(look.baseOffsetY, c.pressed ? 0 : 2);
        EXPECT_EQ(look.labelOffsetY, c.pressed ? 0.5 : 0);
        EXPECT_EQ(look.shadow, c.pressed ? (Shadow{Color::black(0.2), 1, 0, 0.5}) : (Shadow{Color::black(0.5), 3, 0, 2}));
    }
}

TEST(KeyCap, TheWidgetAnimatesItsPressAndReadsTheScheme) {
    ManualFrameClock clock;
    QWidget root;
    // The clock and scheme are written into root's environment, where the child cap finds them.
    EnvScope::on(&root).write(env::frameClock, static_cast<FrameClock*>(&clock));
    EnvScope::on(&root).write(env::colorScheme, ColorScheme::dark);
    auto* cap = new KeyboardKeyView(QStringLiteral("⌘"), true, false, &root);
    EXPECT_EQ(cap->sizeHint(), QSize(40, 32));
    cap->resize(40, 48);  // a row taller than the cap
    cap->setPressed(true);
    EXPECT_EQ(cap->sizeHint(), QSize(40, 32)) << "the layout keeps the room; the cap eases inside it";
    EXPECT_EQ(cap->capFrame(), QRectF(0, 8, 40, 32)) << "nothing moved at once";
    // Progress 0.5 at 0.05 s means the press takes 0.1 s; the height is at 31 and the top at 8.5,
    // since (48 − 31) / 2 keeps the cap centred in the 48-point row.
    clock.advance(0.05);
    EXPECT_NEAR(cap->capFrame().height(), 31, 1e-6);
    EXPECT_NEAR(cap->capFrame().top(), 8.5, 1e-6);
    EXPECT_NEAR(cap->pressProgress(), 0.5, 1e-6);  // ease in and out: halfway at half time
    clock.advance(0.025);
    EXPECT_GT(cap->pressProgress(), 0.75);
    clock.advance(0.05);
    // By 0.125 s the press is complete: 30 high at top 9, again centred, and the lower tone is the
    // pressed dark grey.
    EXPECT_EQ(cap->pressProgress(), 1);
    EXPECT_EQ(cap->capFrame(), QRectF(0, 9, 40, 30));
    EXPECT_EQ(cap->look().lowerTone, Color::grey(0.25));
}

TEST(KeyCap, TheCapIsDrawnInTheMiddleOfTheHeightItIsGiven) {
    for (int height : {32, 40, 48}) {
        SCOPED_TRACE(height);
        QWidget root;
        auto* cap = new KeyboardKeyView(QStringLiteral("K"), false, false, &root);
        cap->resize(cap->sizeHint().width(), height);
        QImage image(cap->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // Renders onto a transparent image so the opaque rows can be measured down the middle
        // column.
        cap->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // The opaque cap (face and the base's lower edge) spans 32 points: as much room above as below.
        int top = -1, bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            // Pixels with alpha below 250 count as background, so translucent edges do not widen
            // the measured span.
            if (qAlpha(image.pixel(image.width() / 2, y)) < 250) continue;
            if (top < 0) top = y;
            bottom = y;
        }
        ASSERT_GE(top, 0);
        EXPECT_NEAR(bottom - top + 1, 32, 1);
        // Margins equal within a pixel above and below show the cap centred at each height.
        EXPECT_NEAR(top, height - 1 - bottom, 1);
    }
}

namespace {

// Each case gives caps and text for both label styles, since every state is checked in glyph and
// word style.
struct DisplayCase {
    const char* name;
    std::optional<Hotkey> hotkey;
    bool recording;
    platform::EventFlags held;
    std::vector<KeyInfo> glyphCaps;
    std::vector<KeyInfo> wordCaps;
    // The line shown instead of caps, or the "+" after them ("" for none), per style.
    const char* glyphText;
    const char* wordText;
};

const Hotkey kShiftCommandK{KeyCode::k, {ModifierSet::shift, ModifierSet::command}};
// Pairs F1 with a modifier set that the display case expects to show as all four modifier caps.
const Hotkey kAllF1{KeyCode::f1, ModifierSet{31}};

}  // namespace

TEST(PhysicalKeys, CapsLabelsAndThePlusRule) {
    // A line replaces the caps when nothing is stored or only fn is held; a "+" follows the held
    // Alt cap in word style and the stored caps during recording in glyph style.
    const DisplayCase cases[] = {
        {"placeholder", std::nullopt, false, 0, {}, {}, "Click to set", "Click to set"},
        {"recording, nothing held", std::nullopt, true, 0, {}, {}, "Press keys...", "Press keys..."},
        {"stored", kShiftCommandK, false, 0,
         {{"Shift", true}, {"Super", true}, {"K", false}}, {{"shift", true}, {"super", true}, {"k", false}}, "", ""},
        {"all modifiers, no fn cap", kAllF1, false, 0,
         {{"Ctrl", true}, {"Alt", true}, {"Shift", true}, {"Super", true}, {"F1", false}},
         {{"ctrl", true}, {"alt", true}, {"shift", true}, {"super", true}, {"F1", false}}, "", ""},
        {"modifier key alone", Hotkey(KeyCode::command, ModifierSet::empty), false, 0, {{"Super", false}}, {{"super", false}}, "", ""},
        {"option held", kShiftCommandK, true, flags::option, {{"Alt", true}}, {{"alt", true}}, "", "+"},
        {"recording over a stored key", kShiftCommandK, true, 0,
         {{"Shift", true}, {"Super", true}, {"K", false}}, {{"shift", true}, {"super", true}, {"k", false}}, "+", ""},
        {"fn only held", kShiftCommandK, true, flags::function, {}, {}, "Press keys...", "Press keys..."},
    };
    for (const DisplayCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (KeyLabelStyle style : {KeyLabelStyle::glyphs, KeyLabelStyle::words}) {
            const bool glyphs = style == KeyLabelStyle::glyphs;
            const PhysicalKeysLook look = physicalKeysLook(style, c.hotkey, "Click to set", c.recording, c.held);
            EXPECT_EQ(look.keys, glyphs ? c.glyphCaps : c.wordCaps);
            const std::string expected = glyphs ? c.glyphText : c.wordText;
            // Takes the line if there is one, else the plus, else empty, the same order the
            // expected strings use.
            const std::string shown = look.line ? look.line->text : look.plus ? look.plus->text : "";
            EXPECT_EQ(shown, expected);
            // Caps appear pressed exactly when recording, whatever is held.
            EXPECT_EQ(look.capsPressed, c.recording);
            if (look.line) { EXPECT_EQ(look.line->color, c.recording ? Color::accent() : Color::secondary()); }
            if (look.plus) { EXPECT_EQ(look.plus->font, Font::system(14, FontWeight::medium)); }
            // Glyph style spaces caps 4 apart with 2 around the plus; word style uses 6 and 4.
            EXPECT_EQ(look.spacing, glyphs ? 4 : 6);
            EXPECT_EQ(look.plusPadding, glyphs ? 2 : 4);
        }
    }
}

TEST(PhysicalKeys, WordLabels) {
    const std::pair<KeyCode, const char*> cases[] = {
        {KeyCode::escape, "esc"},   {KeyCode::forwardDelete, "delete"}, {KeyCode::deleteKey, "backspace"},
        {KeyCode::a, "a"},          {KeyCode::keypadClear, "clear"}, {KeyCode::f5, "F5"},
        {KeyCode::command, "super"}, {KeyCode::upArrow, "up"},        {KeyCode::returnKey, "enter"},
        {KeyCode::function, "fn"}, {KeyCode::capsLock, "caps"},    {KeyCode::space, "space"},
    };
    // Word labels are lowercase except F-keys, and some rename the key: escape to esc, forward
    // delete to delete, delete to backspace, return to enter, command to super.
    for (const auto& [key, label] : cases) EXPECT_EQ(wordKeyLabel(key), label) << name(key);
}

TEST(PhysicalKeys, TheWidgetKeepsCapsByPositionAndPressesThemWhileRecording) {
    QWidget root;
    // Not recording, so the three caps show shift, super and k at rest, and no text.
    auto* display = new PhysicalKeysTextDisplay(kShiftCommandK, QStringLiteral("Click to set"), false, 0, &root);
    ASSERT_EQ(display->caps().size(), 3u);
    KeyboardKeyView* first = display->caps()[0];
    EXPECT_EQ(first->label(), QStringLiteral("shift"));
    EXPECT_EQ(first->sizeHint().width(), 48);
    EXPECT_EQ(display->caps()[2]->sizeHint().width(), 30);
    EXPECT_EQ(display->shownText(), QString());

    // Caps are kept by position: after this only the first cap remains in caps().
    display->setState(kShiftCommandK, QStringLiteral("Click to set"), true, flags::option);
    ASSERT_EQ(display->caps().size(), 1u);
    EXPECT_EQ(display->caps()[0], first);  // the same cap, relabelled and pressed
    EXPECT_EQ(first->label(), QStringLiteral("alt"));
    EXPECT_TRUE(first->isPressed());
    EXPECT_EQ(display->shownText(), QStringLiteral("+"));

    // With no hotkey and no recording, caps() empties and the placeholder is the text shown.
    display->setState(std::nullopt, QStringLiteral("Click to set"), false, 0);
    EXPECT_TRUE(display->caps().empty());
    EXPECT_EQ(display->shownText(), QStringLiteral("Click to set"));
}
