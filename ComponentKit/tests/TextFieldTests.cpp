/*
 * Tests ControlTextField, a labelled text field bound to a string. Depending on secure and axis it
 * builds either a single-line QLineEdit or a growing multi-line editor; FormWindow hosts the
 * fields in an activated window. The tests cover which editor is built, growth capped at four
 * visible lines, a fixed width, and the focus look. They also check that outside writes and a
 * switch to secure keep the bound text without writing it back.
 */
#include "ComponentKit/Forms/ControlTextField.h"
#include "ComponentKit/Tokens.h"
#include "ControlFormsTesting.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

using namespace componentkit;
using componentkit::testing::FormWindow;
using componentkit::testing::WriteLog;

TEST(TextField, SecureAndAxisChooseTheEditor) {
    struct Case {
        const char* name;
        bool secure;
        Qt::Orientation axis;
        bool multiline;
        QLineEdit::EchoMode echo;
    };
    // Secure always forces a one-line password editor; only a non-secure vertical field gets the
    // multi-line editor.
    for (const Case& c : {Case{"one line", false, Qt::Horizontal, false, QLineEdit::Normal},
                          Case{"growing", false, Qt::Vertical, true, QLineEdit::Normal},
                          Case{"secure", true, Qt::Horizontal, false, QLineEdit::Password},
                          Case{"secure ignores the axis", true, Qt::Vertical, false, QLineEdit::Password}}) {
        SCOPED_TRACE(c.name);
        // The stored binding's text must appear in the editor at once, before any refresh.
        ControlTextField field(Binding<std::string>::stored("hidden"), QStringLiteral("Key"), c.secure, c.axis);
        EXPECT_EQ(field.textEdit() != nullptr, c.multiline);
        if (!c.multiline) {
            ASSERT_NE(field.lineEdit(), nullptr);
            EXPECT_EQ(field.lineEdit()->echoMode(), c.echo);
            EXPECT_EQ(field.lineEdit()->text(), QStringLiteral("hidden"));
        }
    }
}

TEST(TextField, TheGrowingFieldGoesFromOneLineToFourAndStops) {
    WriteLog<std::string> text;
    FormWindow window;
    auto* field = window.add(new ControlTextField(text.binding(), QStringLiteral("Notes"), false, Qt::Vertical));
    window.root.resize(300, 400);
    window.activate();
    field->textEdit()->setFocus();
    EXPECT_EQ(field->visibleLines(), 1);
    const int oneLine = field->height();

    std::vector<int> heights;
    // Each pass adds one line with a Return and an x key, so line counts 2 to 6 are measured and
    // visible lines climb 2, 3, 4 and then stay at 4.
    for (int line = 2; line <= 6; ++line) {
        QTest::keyClick(field->textEdit(), Qt::Key_Return);
        QTest::keyClicks(field->textEdit(), "x");
        // Layouts are settled after each pass so that height reads the grown size rather than the
        // previous one.
        window.settleLayouts();
        heights.push_back(field->height());
        EXPECT_EQ(field->visibleLines(), std::min(line, 4));
    }
    // heights[i] is the height at i + 2 lines, so index 2 is the four-line cap.
    EXPECT_GT(heights[0], oneLine);
    EXPECT_GT(heights[2], heights[1]);
    EXPECT_EQ(heights[3], heights[2]);  // five lines: still four high
    EXPECT_EQ(heights[4], heights[2]);
    EXPECT_EQ(text.value, "\nx\nx\nx\nx\nx");
    EXPECT_EQ(text.writes.size(), 10u);  // every edit, one per key
}

TEST(TextField, AFixedWidthHoldsAtAnyTextLength) {
    FormWindow window;
    // 200 w characters are far wider than 200 px, so any growth driven by content would show
    // against the pinned width.
    auto* fixed = window.add(new ControlTextField(Binding<std::string>::stored(std::string(200, 'w')),
                                                  QStringLiteral("Name"), false, Qt::Horizontal, 200.0));
    auto* free = window.add(new ControlTextField(Binding<std::string>::stored("w"), QStringLiteral("Name")));
    window.root.resize(600, 200);
    window.activate();
    EXPECT_EQ(fixed->width(), 200);
    EXPECT_EQ(fixed->minimumWidth(), fixed->maximumWidth());
    // The free field is not pinned, so its minimum and maximum differ and the 600 px window
    // stretches it beyond 200.
    EXPECT_NE(free->minimumWidth(), free->maximumWidth());
    EXPECT_GT(free->width(), 200);
}

TEST(TextField, FocusRaisesTheFillAndTintsAndThickensTheBorder) {
    FormWindow window;
    EnvScope::on(&window.root).write(env::tintColor, Color::rgb(0, 0, 1));
    EnvScope::on(&window.root).write(env::borderOpacity, 0.1);
    auto* field = window.add(new ControlTextField(Binding<std::string>::stored(""), QStringLiteral("Name")));
    auto* other = window.add(new QLineEdit);
    window.activate();
    // Focus goes to another widget first, so the rest look is taken with the field unfocused.
    other->setFocus();
    const ControlTextFieldLook rest = field->look();
    EXPECT_EQ(rest.chrome.cornerRadius, 6);
    // The rest fill is three steps of 0.05 and focus raises it to five. The border goes from
    // primary at 0.2 and 0.8 wide to the tint at 0.9 and twice the width, 1.6.
    EXPECT_EQ(rest.chrome.fill, ShapeStyle(Color::primary().opacity(0.05 * 3)));
    EXPECT_EQ(rest.chrome.stroke, (StrokeLook{Color::primary().opacity(0.2), 0.8}));
    field->lineEdit()->setFocus();
    EXPECT_TRUE(field->isFocused());
    const ControlTextFieldLook focused = field->look();
    EXPECT_EQ(focused.chrome.fill, ShapeStyle(Color::primary().opacity(0.05 * 5)));
    EXPECT_EQ(focused.chrome.stroke, (StrokeLook{Color::rgb(0, 0, 1).opacity(0.9), 1.6}));
    EXPECT_EQ(focused.font, rest.font);  // typing or focus never changes the text's look
}

TEST(TextField, OutsideWritesAndSwitchingSecureKeepTheBoundText) {
    for (Qt::Orientation axis : {Qt::Horizontal, Qt::Vertical}) {
        SCOPED_TRACE(axis == Qt::Horizontal ? "one line" : "growing");
        WriteLog<std::string> text;
        FormWindow window;
        text.value = "abc";
        auto* field = window.add(new ControlTextField(text.binding(), QStringLiteral("Name"), false, axis));
        auto cursor = [field] {
            return field->lineEdit() ? field->lineEdit()->cursorPosition() : field->textEdit()->textCursor().position();
        };
        // The cursor is moved before a refresh with unchanged text, so the check can show that
        // such a refresh leaves it where it was.
        if (field->lineEdit()) field->lineEdit()->setCursorPosition(1);
        else {
            QTextCursor moved = field->textEdit()->textCursor();
            moved.setPosition(1);
            field->textEdit()->setTextCursor(moved);
        }
        field->refresh();
        EXPECT_EQ(cursor(), 1);
        text.value = "changed";
        field->refresh();
        const QString shown = field->lineEdit() ? field->lineEdit()->text() : field->textEdit()->toPlainText();
        EXPECT_EQ(shown, QStringLiteral("changed"));
        // Switching to secure leaves a one-line field even for the vertical axis, carrying the
        // text over without any write to the binding.
        field->setSecure(true);
        ASSERT_NE(field->lineEdit(), nullptr);
        EXPECT_EQ(field->lineEdit()->text(), QStringLiteral("changed"));
        EXPECT_TRUE(text.writes.empty());
    }
}
