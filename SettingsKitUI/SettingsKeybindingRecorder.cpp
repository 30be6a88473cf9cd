/*
 * Records a keyboard shortcut into a string binding. Clicking the KeybindingField calls
 * beginRecording. This switches the KeyEventView, a mouse-transparent child lying behind the
 * field, into recording mode and posts a focus move and a time-out on the main loop. The key view
 * turns Qt key events into RecorderKeyEvents for handleKeyEvent. Modifier changes show partial
 * text; a named key press writes the text to the binding and ends recording. Escape or the
 * time-out restore the resting text. changed() rebuilds the look after each state change or
 * environment change. It then pushes the result into the row's spacing, the field's border, its
 * accessible name and its geometry.
 */
#include "SettingsKitUI/SettingsKeybindingRecorder.h"

#include "ComponentKit/Forms/FormSupport.h"
#include "ComponentKit/Forms/QtKeyTranslation.h"
#include "ComponentKit/Painting.h"
#include "ComponentKit/Pickers/TextDrawing.h"
#include "ComponentKit/Surfaces/Fade.h"
#include "ComponentKit/Tokens.h"
#include "SettingsKitUI/KeyCodeMapping.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <array>
#include <cmath>

namespace settingskitui {

using namespace componentkit;
namespace flags = platform::eventflags;

namespace {

// Checked before the event type, so it cancels whether it arrives as a key press or as a modifier
// change.
constexpr std::uint16_t kEscapeKeyCode = 53;
// While recording, this width replaces the theme's border width.
constexpr double kRecordingBorderWidth = 2;
constexpr double kHoverBorderOpacity = 0.5;
// A theme padding of 12 gives about 8 horizontally and 4 vertically.
constexpr double kFieldPaddingH = 0.67;  // times the theme's padding
constexpr double kFieldPaddingV = 0.33;
// The border follows the pointer over this; recording changes it at once.
constexpr Animation kHoverAnimation = Animation::easeOut(0.15);

// Pairs a modifier flag with the symbol text written for it.
struct ModifierSymbol {
    platform::EventFlags flag;
    const char* symbol;
};

// Written in this order, whatever order they were pressed in.
constexpr std::array<ModifierSymbol, 4> kModifierSymbols{{
    {flags::command, "\u2318"},
    {flags::option, "\u2325"},
    {flags::shift, "\u21E7"},
    {flags::control, "\u2303"},
}};

// Gives the symbols of the set flags, separated by single spaces, in table order. Flags missing
// from the table, such as capsLock and function, add nothing.
std::string joinedSymbols(platform::EventFlags modifiers) {
    std::string text;
    for (const ModifierSymbol& m : kModifierSymbols) {
        if (!(modifiers & m.flag)) continue;
        if (!text.empty()) text += ' ';
        text += m.symbol;
    }
    return text;
}

// The flag a modifier key's press sets; Qt reports the modifiers of the moment before it.
platform::EventFlags flagOfModifierKey(std::uint16_t keyCode) {
    // Any other key code gives 0, so OR-ing it adds nothing and masking it out removes nothing.
    switch (keyCode) {
        case 54:
        case 55: return flags::command;
        case 56:
        case 60: return flags::shift;
        case 57: return flags::capsLock;
        case 58:
        case 61: return flags::option;
        case 59:
        case 62: return flags::control;
        case 63: return flags::function;
        default: return 0;
    }
}

}  // namespace

// Command and shift with the key name "K" give the command symbol, a space, the shift symbol, a
// space and "K". With no modifiers the result is just the key name.
std::string keybindingText(platform::EventFlags modifiers, const std::string& keyName) {
    std::string text = joinedSymbols(modifiers);
    if (!text.empty()) text += ' ';
    return text + keyName;
}

std::string partialKeybindingText(platform::EventFlags modifiers) {
    std::string text = joinedSymbols(modifiers);
    // The trailing " + " shows modifiers still waiting for their key. With none held the text is
    // empty, so releasing every modifier empties the field.
    return text.empty() ? text : text + " + ";
}

// Each themed colour is resolved once against the scheme, so the look holds plain colours.
KeybindingRecorderTheme KeybindingRecorderTheme::from(const SettingsTheme& theme, platform::ColorScheme scheme) {
    return {theme.spacing,
            theme.padding,
            theme.cornerRadius,
            theme.borderWidth,
            theme.titleFont,
            theme.bodyFont,
            theme.primaryText.resolve(scheme),
            theme.secondaryText.resolve(scheme),
            theme.accentColor.resolve(scheme),
            theme.borderColor.resolve(scheme),
            theme.primaryBackground.resolve(scheme)};
}

KeybindingRecorderTheme KeybindingRecorderTheme::read(EnvReader& env) {
    return from(env(SettingsThemeKey), env(env::colorScheme));
}

KeybindingRecorderLook keybindingRecorderLook(const KeybindingRecorderTheme& theme, const std::string& title,
                                              const std::string& description, const std::string& displayText,
                                              bool isRecording, bool isHovering) {
    KeybindingRecorderLook look;
    look.title = TextLook{title, theme.titleFont, theme.primaryText};
    look.description = TextLook{description, theme.bodyFont, theme.secondaryText};
    look.spacing = theme.spacing;
    look.field.cornerRadius = theme.cornerRadius;
    look.field.fill = ShapeStyle(theme.primaryBackground);
    StrokeLook stroke{theme.borderColor, theme.borderWidth};
    // Recording wins over hover and uses the accent colour at width 2. Hover keeps the theme width
    // and uses the accent at half opacity.
    if (isRecording) stroke = StrokeLook{theme.accentColor, kRecordingBorderWidth};
    else if (isHovering) stroke.color = theme.accentColor.opacity(kHoverBorderOpacity);
    look.field.stroke = stroke;
    // While recording, the prompt and the partial text are drawn in the accent colour.
    look.fieldText = TextLook{displayText, theme.bodyFont, isRecording ? theme.accentColor : theme.secondaryText};
    look.fieldPaddingH = theme.padding * kFieldPaddingH;
    look.fieldPaddingV = theme.padding * kFieldPaddingV;
    return look;
}

// --- Key view ---------------------------------------------------------------------------

KeyEventView::KeyEventView(Callback onKeyEvent, QWidget* parent) : QWidget(parent), onKeyEvent_(std::move(onKeyEvent)) {
    // Tab never reaches it and clicks pass through to the field. It gains focus only through the
    // setFocus that beginRecording posts.
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

bool KeyEventView::event(QEvent* event) {
    // While recording every key belongs to the view.
    if (recording_ && componentkit::takeRecordingKey(event, [this](QKeyEvent* key) { keyPressEvent(key); })) return true;
    return QWidget::event(event);
}

void KeyEventView::keyPressEvent(QKeyEvent* event) {
    // Outside a recording, keys go on to the base class as usual.
    if (!recording_) {
        QWidget::keyPressEvent(event);
        return;
    }
    const TranslatedKeyPress press = translateKeyPress(*event);
    RecorderKeyEvent translated{RecorderKeyEvent::Type::keyDown, press.virtualKey, press.flags};
    // A modifier press becomes a change of flags that includes its own flag, so holding shift
    // alone shows the shift symbol at once.
    if (press.isModifierKey) {
        translated.type = RecorderKeyEvent::Type::flagsChanged;
        translated.flags |= flagOfModifierKey(*press.virtualKey);
    }
    // Accepted so the press does not travel on to the parent widgets.
    event->accept();
    if (onKeyEvent_) onKeyEvent_(translated);
}

void KeyEventView::keyReleaseEvent(QKeyEvent* event) {
    const TranslatedKeyPress release = translateKeyPress(*event);
    // Only a modifier's release matters: it is a change of flags. Other releases go on.
    if (!recording_ || !release.isModifierKey || event->isAutoRepeat()) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    event->accept();
    if (onKeyEvent_) {
        // The released key's own flag is cleared, so the text keeps only the modifiers still held.
        onKeyEvent_({RecorderKeyEvent::Type::flagsChanged, release.virtualKey,
                     release.flags & ~flagOfModifierKey(*release.virtualKey)});
    }
}

// --- Field ------------------------------------------------------------------------------

class KeybindingField final : public QAbstractButton {
public:
    // The fade is owned by the field and animates the painted border.
    explicit KeybindingField(KeybindingRecorder* recorder) : recorder_(recorder), border_(this) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // The field never takes focus, so a click leaves focus to the key view.
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
    }

    QSize sizeHint() const override {
        const KeybindingRecorderLook look = recorder_->look();
        // The size follows the current display text; changed() calls updateGeometry whenever that
        // text may have changed.
        const double width = textWidth(look.fieldText.font, look.fieldText.text) + 2 * look.fieldPaddingH;
        const double height = lineHeight(look.fieldText.font) + 2 * look.fieldPaddingV;
        return QSize(ceilPoints(width), ceilPoints(height));
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Hover animates toward the new border, while settleBorder jumps to it with no animation.
    void hoverChanged() { border_.setTarget(paintedBorder(recorder_->look()), kHoverAnimation); }
    void settleBorder() { border_.settle(paintedBorder(recorder_->look())); }
    PaintedShape shownBorder() const { return border_.current(); }

protected:
    void paintEvent(QPaintEvent*) override {
        const KeybindingRecorderLook look = recorder_->look();
        const ColorContext colors = ColorContext::at(this);
        const PaintedShape target = paintedBorder(look);
        // A target the fade is not heading for is taken at once, so the border never lags a look
        // that changed without a hover.
        if (border_.target() != target) border_.settle(target);
        const PaintedShape shown = border_.current();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // Fill and stroke come from the fade's current values, which may be mid-animation, not
        // from the look itself.
        fillRoundedRect(painter, QRectF(rect()), look.field.cornerRadius, shown.fill);
        strokeInside(painter, QRectF(rect()), look.field.cornerRadius, shown.strokeWidth, shown.stroke);
        drawLine(painter, QRectF(rect()).adjusted(look.fieldPaddingH, 0, -look.fieldPaddingH, 0), look.fieldText.text,
                 look.fieldText.font, toQColor(look.fieldText.color, colors), Qt::AlignCenter);
    }
    void enterEvent(QEnterEvent* event) override {
        recorder_->setHovering(true);
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override {
        recorder_->setHovering(false);
        QAbstractButton::leaveEvent(event);
    }
    void resizeEvent(QResizeEvent* event) override {
        // The key view lies behind the field, at its size.
        recorder_->keyView()->setGeometry(rect());
        QAbstractButton::resizeEvent(event);
    }

private:
    // Dereferences the look's fill and stroke; keybindingRecorderLook sets both.
    PaintedShape paintedBorder(const KeybindingRecorderLook& look) const {
        const ColorContext colors = ColorContext::at(this);
        PaintedShape shape;
        shape.fill = toQColor(*look.field.fill, colors);
        shape.stroke = toQColor(look.field.stroke->color, colors);
        shape.strokeWidth = look.field.stroke->width;
        return shape;
    }

    KeybindingRecorder* recorder_;
    Fade<PaintedShape> border_;
};

// --- Row --------------------------------------------------------------------------------

KeybindingRecorder::KeybindingRecorder(const QString& title, const QString& description, Binding<std::string> keybinding,
                                       platform::MainLoop& loop, QWidget* parent)
    : QWidget(parent), title_(title), description_(description), keybinding_(std::move(keybinding)), loop_(loop) {
    // Shows the bound shortcut, or kIdleText when the binding is empty.
    displayText_ = restingText();
    // Any environment change reruns changed(), so theme and scheme changes reach spacing, border
    // and size.
    env_ = new EnvReader(this, [this] { changed(); });

    auto* row = new QHBoxLayout(this);
    auto* labels = new QVBoxLayout;
    // The label spacing is set once here; changed() updates only the row's spacing and margins.
    labels->setSpacing(layoutPoints(look().labelSpacing));
    // Copied to std::string so each label's closure carries its own text.
    const std::string titleText = title.toStdString();
    const std::string descriptionText = description.toStdString();
    // Each label builds its look from the environment it reads, so its font and colour follow the
    // theme.
    labels->addWidget(new FormLabel([titleText](EnvReader& env) {
        const KeybindingRecorderTheme theme = KeybindingRecorderTheme::read(env);
        return TextLook{titleText, theme.titleFont, theme.primaryText};
    }));
    labels->addWidget(new FormLabel([descriptionText](EnvReader& env) {
        const KeybindingRecorderTheme theme = KeybindingRecorderTheme::read(env);
        return TextLook{descriptionText, theme.bodyFont, theme.secondaryText};
    }));
    row->addLayout(labels);
    row->addStretch(1);
    field_ = new KeybindingField(this);
    // The key view is a child of the field; the field's resizeEvent keeps it at the field's size.
    keyView_ = new KeyEventView([this](const RecorderKeyEvent& event) { handleKeyEvent(event); }, field_);
    keyView_->lower();
    row->addWidget(field_, 0, Qt::AlignVCenter);
    connect(field_, &QAbstractButton::clicked, this, [this] { beginRecording(); });
    // The first call applies the spacing, margins, border and accessible name before the widget is
    // shown.
    changed();
}

KeybindingRecorder::~KeybindingRecorder() {
    // A pending time-out is cancelled along with the widget.
    if (timeout_) loop_.cancel(timeout_);
}

std::string KeybindingRecorder::restingText() const {
    const std::string bound = keybinding_.get();
    return bound.empty() ? kIdleText : bound;
}

KeybindingRecorderLook KeybindingRecorder::look() {
    return keybindingRecorderLook(KeybindingRecorderTheme::read(*env_), title_.toStdString(),
                                  description_.toStdString(), displayText_, recording_, hovering_);
}

void KeybindingRecorder::beginRecording() {
    recording_ = true;
    displayText_ = kRecordingText;
    keyView_->setRecording(true);
    // A click during a recording starts it over, with a time-out of its own; the earlier one
    // no longer ends anything.
    if (timeout_) loop_.cancel(timeout_);
    // The first click gives generation 1. A second click before the time-out makes it 2, so the
    // first closure, if it still runs, finds 2 ≠ 1 and does nothing.
    const std::uint64_t generation = ++generation_;
    QPointer<KeybindingRecorder> self(this);
    timeout_ = loop_.postAfter(kTimeout, [self, generation] {
        // Ends only a live recording of the same generation; the QPointer covers a widget
        // destroyed meanwhile.
        if (self && self->recording_ && self->generation_ == generation) self->cancelRecording();
    });
    // The focus moves on a later turn, once the click that started this is over.
    QPointer<KeyEventView> view(keyView_);
    // The guard skips a key view that has been destroyed or hidden by the time the post runs.
    loop_.post([view] {
        if (view && view->isVisible()) view->setFocus(Qt::OtherFocusReason);
    });
    // Applies the recording border at once, since changed() settles it rather than fading.
    changed();
}

void KeybindingRecorder::cancelRecording() { endRecording(restingText()); }

// Shared by cancelling and by success; only the text shown afterwards differs.
void KeybindingRecorder::endRecording(std::string displayText) {
    recording_ = false;
    keyView_->setRecording(false);
    displayText_ = std::move(displayText);
    if (timeout_) loop_.cancel(timeout_);
    // Cleared so later calls, and the destructor, do not cancel a handle that has already
    // finished.
    timeout_ = {};
    changed();
}

void KeybindingRecorder::handleKeyEvent(const RecorderKeyEvent& event) {
    if (!recording_) return;
    // Escape can never be recorded, whatever the modifiers or the kind of event.
    if (event.keyCode == kEscapeKeyCode) {
        cancelRecording();
        return;
    }
    switch (event.type) {
        case RecorderKeyEvent::Type::flagsChanged:
            displayText_ = partialKeybindingText(event.flags);
            changed();
            return;
        case RecorderKeyEvent::Type::keyDown: {
            // A key press without a key code is ignored and the recording goes on.
            if (!event.keyCode) return;
            const std::string name = KeyCodeMapping::displayName(*event.keyCode);
            // Keys with no display name are ignored; the recording waits for another key, Escape
            // or the time-out.
            if (name.empty()) return;
            const std::string text = keybindingText(event.flags, name);
            // The binding is written before ending, so the shown text equals the stored one.
            keybinding_.set(text);
            endRecording(text);
            return;
        }
        // Key releases never end or change a recording.
        case RecorderKeyEvent::Type::keyUp: return;
    }
}

void KeybindingRecorder::setHovering(bool hovering) {
    // Repeated hover reports with no change do not restart the fade.
    if (hovering_ == hovering) return;
    hovering_ = hovering;
    // field_ is the KeybindingField created in the constructor, which makes the cast valid.
    static_cast<KeybindingField*>(field_)->hoverChanged();
}

// Reports the border as currently painted, including mid-fade values.
std::pair<QColor, double> KeybindingRecorder::shownBorder() const {
    const PaintedShape shown = static_cast<KeybindingField*>(field_)->shownBorder();
    return {shown.stroke, shown.strokeWidth};
}

void KeybindingRecorder::changed() {
    const KeybindingRecorderLook current = look();
    // layout() is the QHBoxLayout built in the constructor; the cast only guards against finding
    // another layout.
    if (auto* row = qobject_cast<QHBoxLayout*>(layout())) {
        row->setSpacing(layoutPoints(current.spacing));
        row->setContentsMargins(0, layoutPoints(current.verticalPadding), 0, layoutPoints(current.verticalPadding));
    }
    // State changes jump straight to their border; only hover changes fade.
    static_cast<KeybindingField*>(field_)->settleBorder();
    // Screen readers hear the same text the field shows: the prompt, the partial modifiers or the
    // recorded shortcut.
    field_->setAccessibleName(QString::fromStdString(displayText_));
    // The size hint depends on the display text, so the layout is asked to measure again.
    field_->updateGeometry();
    field_->update();
}

}  // namespace settingskitui
