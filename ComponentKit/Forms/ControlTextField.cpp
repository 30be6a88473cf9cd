/*
 * Builds a bordered text field whose editor is either a frameless QLineEdit, for one line or a
 * password, or a QPlainTextEdit that grows with its wrapped lines, and keeps it in step with a
 * string binding. The constructor sets the width rules and an EnvReader whose callback reapplies
 * the tokens, then buildEditor makes the editor; setSecure makes a new one. User edits reach the
 * binding through the editor's signals, and refresh pushes the binding back, with showing_ keeping
 * that write from echoing. Focus events caught by the event filter drive focused_ and the chrome
 * motion that paintEvent draws behind the editor.
 */
#include "ComponentKit/Forms/ControlTextField.h"

#include "ComponentKit/Forms/FormSupport.h"
#include "ComponentKit/Painting.h"
#include "ComponentKit/Tokens.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace componentkit {

namespace {

// Clears the base colour so the chrome painted by the field shows through the editor, and sets the
// text and placeholder colours in the same palette.
void makeTransparent(QWidget* widget, const QColor& text, const QColor& placeholder) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::PlaceholderText, placeholder);
    widget->setPalette(palette);
}

}  // namespace

// Reads every token from the environment on each call, so a look built from it reflects the
// environment as it is now.
ControlTextFieldTokens ControlTextFieldTokens::read(EnvReader& env) {
    ControlTextFieldTokens t;
    t.chrome = {env(env::inlineCornerRadius), env(env::fillOpacity), env(env::borderOpacity), env(env::borderWidth),
                env(env::tintColor)};
    t.paddingH = env(env::controlPaddingH);
    t.spacing = env(env::spacing);
    t.animation = env(env::motionInteractive);
    t.typography = env(env::typography);
    return t;
}

// Vertical padding is the spacing scale's sm step; only the chrome depends on focus.
ControlTextFieldLook controlTextFieldLook(const ControlTextFieldTokens& tokens, bool focused) {
    ControlTextFieldLook look;
    look.chrome = fieldChromeLook(kTextFieldChrome, tokens.chrome, focused);
    look.paddingH = tokens.paddingH;
    look.paddingV = tokens.spacing.sm;
    look.font = tokens.typography.bodyFont();
    look.textColor = Color::primary();
    return look;
}

// A given width is fixed, in points converted by layoutPoints. Otherwise the field stretches
// sideways but keeps a fixed height, which fitLines sets for a growing field.
ControlTextField::ControlTextField(Binding<std::string> text, const QString& placeholder, bool isSecure,
                                   Qt::Orientation axis, std::optional<double> width, QWidget* parent)
    : QWidget(parent),
      text_(std::move(text)),
      placeholder_(localized(placeholder)),
      secure_(isSecure),
      axis_(axis),
      width_(width),
      chromeMotion_(this) {
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    if (width_) {
        setFixedWidth(layoutPoints(*width_));
    } else {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    env_ = new EnvReader(this, [this] { applyTokens(); });
    buildEditor();
}

// After buildEditor exactly one of line_ and multi_ is set, so this returns whichever exists.
QWidget* ControlTextField::editor() const {
    if (line_) return line_;
    return multi_;
}

void ControlTextField::setSecure(bool isSecure) {
    if (isSecure == secure_) return;
    secure_ = isSecure;
    buildEditor();
}

// Focus is read before the old editor is deleted so the new one can take it back. Secure wins over
// a vertical axis, so a password field is always a QLineEdit.
void ControlTextField::buildEditor() {
    bool hadFocus = editor() && editor()->hasFocus();
    delete line_;
    delete multi_;
    line_ = nullptr;
    multi_ = nullptr;
    if (secure_ || axis_ == Qt::Horizontal) {
        line_ = new QLineEdit(this);
        line_->setFrame(false);
        line_->setEchoMode(secure_ ? QLineEdit::Password : QLineEdit::Normal);
        line_->setPlaceholderText(placeholder_);
        line_->setText(toQString(text_.get()));
        // textEdited fires only for user edits, not for setText, so refresh writing the line edit
        // never writes the binding back.
        connect(line_, &QLineEdit::textEdited, this, [this](const QString& edited) { text_.set(edited.toStdString()); });
    } else {
        multi_ = new QPlainTextEdit(this);
        multi_->setFrameShape(QFrame::NoFrame);
        multi_->document()->setDocumentMargin(0);
        multi_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        multi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        multi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        multi_->setTabChangesFocus(true);
        multi_->setPlaceholderText(placeholder_);
        multi_->viewport()->setAutoFillBackground(false);
        // showing_ marks this programmatic load so the textChanged handler below does not treat it
        // as an edit.
        showing_ = true;
        multi_->setPlainText(toQString(text_.get()));
        showing_ = false;
        shownText_ = multi_->toPlainText();
        // The document also reports changes of format alone; only a changed text is an edit.
        connect(multi_, &QPlainTextEdit::textChanged, this, [this] {
            QString now = multi_->toPlainText();
            if (now != shownText_) {
                shownText_ = now;
                if (!showing_) text_.set(now.toStdString());
            }
            fitLines();
        });
        // Refits when wrapping changes the line count without any change of text, for example
        // after the field is resized.
        connect(multi_->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                [this] { fitLines(); });
    }
    // The filter only watches focus in and out; see eventFilter.
    editor()->installEventFilter(this);
    layout()->addWidget(editor());
    applyTokens();
    if (hadFocus) editor()->setFocus();
    // Resyncs the flag with the editor's actual focus once the new editor is styled and possibly
    // focused.
    focused_ = editor()->hasFocus();
}

// Example: a document 2.3 lines tall gives 3; one 7 lines tall is held at kTextFieldMaxLines, 4;
// an empty one still counts as 1.
int ControlTextField::visibleLines() const {
    if (!multi_) return 1;
    // The plain-text layout measures its height in lines, wrapped ones included.
    const double lines = multi_->document()->documentLayout()->documentSize().height();
    return std::clamp(int(std::ceil(lines)), 1, kTextFieldMaxLines);
}

// Example: 3 lines with a line spacing of 17 and no frame give a height of 51.
void ControlTextField::fitLines() {
    if (!multi_) return;
    const int lines = visibleLines();
    const int height = lines * multi_->fontMetrics().lineSpacing() + 2 * multi_->frameWidth();
    // Up to the last line the field grows instead of scrolling.
    multi_->setVerticalScrollBarPolicy(lines < kTextFieldMaxLines ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    // Resizes only on a real change, avoiding a layout pass on every keystroke that keeps the same
    // line count.
    if (multi_->height() != height || multi_->minimumHeight() != height) {
        multi_->setFixedHeight(height);
        updateGeometry();
    }
}

// The line edit is written only when its text differs, since setText would move the cursor.
void ControlTextField::refresh() {
    const QString bound = toQString(text_.get());
    if (line_) {
        if (bound != line_->text()) line_->setText(bound);
        return;
    }
    if (bound == multi_->toPlainText()) return;
    // Guarded like the load in buildEditor, so the binding is not written back; the cursor then
    // goes to the end of the new text.
    showing_ = true;
    multi_->setPlainText(bound);
    multi_->moveCursor(QTextCursor::End);
    showing_ = false;
}

ControlTextFieldLook ControlTextField::look() {
    return controlTextFieldLook(ControlTextFieldTokens::read(*env_), focused_);
}

// Ignores repeats, then starts the chrome's focus animation with the interactive motion token.
void ControlTextField::setFocusedFlag(bool focused) {
    if (focused == focused_) return;
    focused_ = focused;
    chromeMotion_.setFocused(focused, env_->read(env::motionInteractive));
    update();
}

// Never consumes an event; it only notes focus changes of the current editor and passes everything
// on.
bool ControlTextField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor()) {
        if (event->type() == QEvent::FocusIn) setFocusedFlag(true);
        if (event->type() == QEvent::FocusOut) setFocusedFlag(false);
    }
    return QWidget::eventFilter(watched, event);
}

// Reapplies margins, font and colours to whichever editor exists now. The plain text edit's
// viewport gets the same palette because it paints the text area, and a font change alters line
// spacing, so fitLines follows.
void ControlTextField::applyTokens() {
    const ControlTextFieldLook current = look();
    layout()->setContentsMargins(layoutPoints(current.paddingH), layoutPoints(current.paddingV), layoutPoints(current.paddingH),
                                 layoutPoints(current.paddingV));
    ColorContext colors = ColorContext::read(*env_);
    QWidget* field = editor();
    field->setFont(toQFont(current.font));
    makeTransparent(field, toQColor(current.textColor, colors),
                    toQColor(Color::foreground(Color::Level::tertiary), colors));
    if (multi_) {
        makeTransparent(multi_->viewport(), toQColor(current.textColor, colors),
                        toQColor(Color::foreground(Color::Level::tertiary), colors));
        fitLines();
    }
    updateGeometry();
    update();
}

// Both the unfocused and the focused chrome are passed, so chromeMotion_, driven by
// setFocusedFlag, can draw whichever state its focus animation has reached.
void ControlTextField::paintEvent(QPaintEvent*) {
    const ControlTextFieldTokens tokens = ControlTextFieldTokens::read(*env_);
    QPainter painter(this);
    chromeMotion_.paint(painter, QRectF(rect()), controlTextFieldLook(tokens, false).chrome,
                        controlTextFieldLook(tokens, true).chrome, ColorContext::read(*env_));
}

}  // namespace componentkit
