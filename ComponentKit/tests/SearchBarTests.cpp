/*
 * Checks SearchBar against a bound string through the shared FormWindow and WriteLog helpers:
 * every keystroke writes the field's text to the binding, and the clear button shows as long as
 * the text is not empty. Clearing writes the empty text and keeps keyboard focus in the field. The
 * look's fill, stroke and icon colour follow focus and the environment's tint and fill tokens.
 * refresh shows a value written from outside without writing it back and without moving the cursor
 * when the text is unchanged.
 */
#include "ComponentKit/Forms/SearchBar.h"
#include "ComponentKit/Tokens.h"
#include "ControlFormsTesting.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

using namespace componentkit;
using componentkit::testing::FormWindow;
using componentkit::testing::WriteLog;

TEST(SearchBar, TypingWritesEveryEditAndTheClearButtonComesWithTheFirstCharacter) {
    WriteLog<std::string> text;
    FormWindow window;
    auto* bar = window.add(new SearchBar(text.binding(), QStringLiteral("Search apps")));
    window.activate();
    bar->field()->setFocus();
    EXPECT_TRUE(bar->clearButton()->isHidden());
    EXPECT_EQ(bar->field()->placeholderText(), QStringLiteral("Search apps"));

    // Three keystrokes give three writes, one per edit, each holding the whole text so far.
    QTest::keyClicks(bar->field(), "ab ");
    EXPECT_EQ(text.writes, (std::vector<std::string>{"a", "ab", "ab "}));
    EXPECT_FALSE(bar->clearButton()->isHidden());
    QTest::keyClick(bar->field(), Qt::Key_Backspace);
    QTest::keyClick(bar->field(), Qt::Key_Backspace);
    EXPECT_FALSE(bar->clearButton()->isHidden());  // a blank still counts as text
    // The third backspace empties the field, which is what starts hiding the clear button.
    QTest::keyClick(bar->field(), Qt::Key_Backspace);
    EXPECT_EQ(text.value, "");
    window.settle();  // the button fades out before it goes
    EXPECT_TRUE(bar->clearButton()->isHidden());
}

TEST(SearchBar, ClearingWritesTheEmptyTextAndLeavesFocusInTheField) {
    WriteLog<std::string> text;
    FormWindow window;
    text.value = "term";
    auto* bar = window.add(new SearchBar(text.binding(), QStringLiteral("Search")));
    window.activate();
    bar->field()->setFocus();
    ASSERT_TRUE(bar->field()->hasFocus());
    ASSERT_FALSE(bar->clearButton()->isHidden());
    // The clear button takes no focus, so clicking it leaves focus in the field, as the checks
    // after the click confirm.
    EXPECT_EQ(bar->clearButton()->focusPolicy(), Qt::NoFocus);

    QTest::mouseClick(bar->clearButton(), Qt::LeftButton);
    EXPECT_EQ(text.writes, (std::vector<std::string>{""}));
    EXPECT_EQ(bar->field()->text(), QString());
    EXPECT_TRUE(bar->field()->hasFocus());
    EXPECT_TRUE(bar->isFocused());
    window.settle();
    EXPECT_TRUE(bar->clearButton()->isHidden());
}

TEST(SearchBar, FocusStrengthensTheChromeAndTintsTheIcon) {
    FormWindow window;
    EnvScope::on(&window.root).write(env::tintColor, Color::rgb(1, 0, 0));
    EnvScope::on(&window.root).write(env::fillOpacity, 0.1);
    auto* bar = window.add(new SearchBar(Binding<std::string>::stored(""), QStringLiteral("Search")));
    auto* other = window.add(new QLineEdit);
    window.activate();
    other->setFocus();

    // At rest the fill is twice the fill token (0.1 becomes 0.2), the stroke is primary at 0.08
    // with width 0.8, and the icon is secondary.
    const SearchBarLook rest = bar->look();
    EXPECT_EQ(rest.chrome.fill, ShapeStyle(Color::primary().opacity(0.2)));
    EXPECT_EQ(rest.chrome.stroke, (StrokeLook{Color::primary().opacity(0.08), 0.8}));
    EXPECT_EQ(rest.iconColor, Color::secondary());
    EXPECT_EQ(rest.paddingH, 12);
    EXPECT_EQ(rest.paddingV, 8);

    bar->field()->setFocus();
    const SearchBarLook focused = bar->look();
    // Focused, the fill doubles again to 0.4, the stroke takes the red tint at 0.8 opacity with
    // twice the width (1.6), and the icon takes the tint.
    EXPECT_EQ(focused.chrome.fill, ShapeStyle(Color::primary().opacity(0.4)));
    EXPECT_EQ(focused.chrome.stroke, (StrokeLook{Color::rgb(1, 0, 0).opacity(0.8), 1.6}));
    EXPECT_EQ(focused.iconColor, Color::rgb(1, 0, 0));
    // The look read right after focusing already equals the look after every animation has
    // settled.
    window.settle();
    EXPECT_EQ(bar->look(), focused);

    other->setFocus();
    EXPECT_EQ(bar->look(), rest);
}

TEST(SearchBar, AnOutsideWriteShowsWithoutMovingTheCursorWhenTheTextIsEqual) {
    WriteLog<std::string> text;
    FormWindow window;
    text.value = "abc";
    auto* bar = window.add(new SearchBar(text.binding(), QStringLiteral("Search")));
    // The bound text is still "abc", so refresh keeps the cursor where the user left it.
    bar->field()->setCursorPosition(1);
    bar->refresh();
    EXPECT_EQ(bar->field()->cursorPosition(), 1);
    text.value = "xyz!";
    bar->refresh();
    EXPECT_EQ(bar->field()->text(), QStringLiteral("xyz!"));
    EXPECT_TRUE(text.writes.empty());  // showing a value writes nothing back
}
