/*
 * Implements a click-to-record shortcut field: a click toggles recording, which installs a key
 * handler on the shared LocalKeyMonitor and posts a time-out on the main loop, both tracked by
 * tokens. The next key-down that carries a recorded modifier is formatted into the binding, and
 * Escape, the time-out, a second click or hiding end recording without writing. Every state change
 * goes through refresh, which re-derives the look from the environment tokens, the recording flag
 * and the bound text. Painting asks for both the idle and the recording look so the field chrome
 * can animate its border between them.
 */
#include "ComponentKit/Forms/KeybindingRecorder.h"

#include "ComponentKit/Forms/FormSupport.h"
#include "ComponentKit/Painting.h"
#include "ComponentKit/Tokens.h"
#include "Platform/ShortcutText.h"
#include "Platform/Text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>

#include <cmath>

namespace componentkit {

namespace {

// Matches the virtual key that the key table gives Qt::Key_Escape, so it compares directly against
// KeyDown::virtualKey.
constexpr std::uint16_t kEscape = 53;
constexpr platform::EventFlags kRecordedModifiers = platform::eventflags::shift | platform::eventflags::control |
                                                    platform::eventflags::option | platform::eventflags::command;
// The platform's body text style.
constexpr double kBodySize = 13;

}  // namespace

// Only the four recorded modifiers reach the display string, so stray flag bits never show.
std::string formatKeybinding(platform::EventFlags modifiers, std::string_view characters) {
    // An empty key text, which arrows and function keys give, is shown as "?" rather than a bare
    // modifier list.
    const bool noKey = platform::text::uppercased(characters).empty();
    return platform::shortcutDisplayString(noKey ? std::string_view("?") : characters, modifiers & kRecordedModifiers);
}

KeybindingRecorderTokens KeybindingRecorderTokens::read(EnvReader& env) {
    return {env(env::inlineCornerRadius), env(env::tintColor),      env(env::borderWidth),
            env(env::borderOpacity),      env(env::fillOpacity),    env(env::controlPaddingH),
            env(env::controlPaddingV),    env(env::motionFast),     env(env::spacing)};
}

// Pure function of tokens, state and text; the widget and its tests both call it, so the look
// never depends on widget state.
KeybindingRecorderLook keybindingRecorderLook(const KeybindingRecorderTokens& tokens, bool recording,
                                              const std::string& keybinding) {
    KeybindingRecorderLook look;
    look.shape.cornerRadius = tokens.cornerRadius;
    look.shape.fill = Color::primary().opacity(tokens.fillOpacity);
    // With a border width of 0.8 the recording stroke is 1.2 wide and tinted at 0.7 opacity; idle
    // it keeps 0.8 and uses the primary color at one and a half times the border opacity.
    look.shape.stroke = recording
                            ? StrokeLook{tokens.tint.opacity(0.7), tokens.borderWidth * 1.5}
                            : StrokeLook{Color::primary().opacity(tokens.borderOpacity * 1.5), tokens.borderWidth};
    // The dot and the gap share one size: with spacing.xs of 4 both are 6 points.
    look.gap = tokens.spacing.xs + 2;
    look.paddingH = tokens.paddingH;
    look.paddingV = tokens.paddingV;
    if (recording) {
        look.dot = tokens.tint;
        look.dotSize = tokens.spacing.xs + 2;
        // The hint text keeps the body font, and only a recorded binding switches to the
        // monospaced design.
        look.text = {localized(QStringLiteral("Press shortcut…")).toStdString(), Font::system(kBodySize, FontWeight::regular),
                     Color::secondary()};
    } else if (keybinding.empty()) {
        look.text = {localized(QStringLiteral("Click to record")).toStdString(), Font::system(kBodySize, FontWeight::regular),
                     Color::secondary()};
    } else {
        look.text = {keybinding, Font::system(kBodySize, FontWeight::regular, FontDesign::monospaced), Color::primary()};
    }
    return look;
}

KeybindingRecorder::KeybindingRecorder(Binding<std::string> keybinding, LocalKeyMonitor& monitor,
                                       platform::MainLoop& loop, QWidget* parent)
    : QAbstractButton(parent), keybinding_(std::move(keybinding)), monitor_(monitor), loop_(loop), chrome_(this) {
    // Recording listens to the keys of whatever has focus; the field itself never takes it.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Must exist before refresh, which reads the tokens through it.
    env_ = new EnvReader(this);
    refresh();
    // A click while recording cancels without writing anything.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (recording_) {
            stopRecording();
        } else {
            startRecording();
        }
    });
}

KeybindingRecorder::~KeybindingRecorder() {
    // Both are cancelled so neither the time-out nor the key handler can call into a destroyed
    // recorder.
    if (timeout_) loop_.cancel(timeout_);
    if (monitorToken_) monitor_.remove(monitorToken_);
}

void KeybindingRecorder::startRecording() {
    // Guards against a second start leaking the first time-out and monitor registration.
    if (recording_) return;
    recording_ = true;
    // A time-out from an earlier recording that still fires after a stop and a new start sees
    // another generation and does nothing.
    const std::uint64_t generation = ++generation_;
    QPointer<KeybindingRecorder> self(this);
    // The QPointer lets a late callback find the widget gone and skip it.
    timeout_ = loop_.postAfter(kTimeout, [self, generation] {
        if (self && self->recording_ && self->generation_ == generation) self->stopRecording();
    });
    // If the monitor installs nothing the token stays empty, and recording then ends only by
    // time-out, click or hiding.
    monitorToken_ = monitor_.add([self](const KeyDown& key) {
        // A handler outliving the recorder lets every key through.
        return self ? self->keyDown(key) : KeyDisposition::deliver;
    });
    chrome_.setFocused(true, KeybindingRecorderTokens::read(*env_).animation);
    refresh();
}

// Callable when not recording; resetting both tokens keeps a later stop or the destructor from
// cancelling or removing them twice.
void KeybindingRecorder::stopRecording() {
    recording_ = false;
    if (timeout_) loop_.cancel(timeout_);
    timeout_ = {};
    if (monitorToken_) monitor_.remove(monitorToken_);
    monitorToken_ = {};
    chrome_.setFocused(false, KeybindingRecorderTokens::read(*env_).animation);
    refresh();
}

KeyDisposition KeybindingRecorder::keyDown(const KeyDown& key) {
    if (!recording_) return KeyDisposition::deliver;
    // Escape cancels with any modifiers held, and is swallowed so it does not reach the focus
    // widget.
    if (key.virtualKey == kEscape) {
        stopRecording();
        return KeyDisposition::swallow;
    }
    const platform::EventFlags modifiers = key.flags & kRecordedModifiers;
    // A plain key goes on to the focused widget and recording continues, so typing elsewhere is
    // not captured.
    if (!modifiers) return KeyDisposition::deliver;
    // Written before the stop so the refresh inside stopRecording already shows the new text; for
    // Control with characters "k" the binding gets formatKeybinding(control, "k").
    keybinding_.set(formatKeybinding(modifiers, key.characters));
    stopRecording();
    return KeyDisposition::swallow;
}

void KeybindingRecorder::hideEvent(QHideEvent* event) {
    // A hidden field would otherwise keep capturing keys until its time-out.
    if (recording_) stopRecording();
    QAbstractButton::hideEvent(event);
}

KeybindingRecorderLook KeybindingRecorder::look() {
    return keybindingRecorderLook(KeybindingRecorderTokens::read(*env_), recording_, keybinding_.get());
}

void KeybindingRecorder::refresh() {
    // The accessible name follows the visible text, so a reader hears the same hint or binding.
    setAccessibleName(toQString(look().text.text));
    // The text's width sets the size hint, so a change of text must re-run layout.
    updateGeometry();
    update();
}

QSize KeybindingRecorder::sizeHint() const {
    // look is non-const only because it reads the environment; sizeHint changes nothing.
    const KeybindingRecorderLook current = const_cast<KeybindingRecorder*>(this)->look();
    QFontMetricsF metrics(toQFont(current.text.font));
    double width = metrics.horizontalAdvance(toQString(current.text.text));
    double height = metrics.height();
    if (current.dot) {
        width += current.dotSize + current.gap;
        height = std::max(height, current.dotSize);
    }
    // For text 100 points wide, dot and gap 6 each and paddingH 10 the width is 100 + 12 + 20 =
    // 132.
    return QSize(ceilPoints(width + 2 * current.paddingH), ceilPoints(height + 2 * current.paddingV));
}

void KeybindingRecorder::paintEvent(QPaintEvent*) {
    const KeybindingRecorderTokens tokens = KeybindingRecorderTokens::read(*env_);
    const KeybindingRecorderLook current = keybindingRecorderLook(tokens, recording_, keybinding_.get());
    // Both end looks are built each paint so the chrome can blend between them as its focus
    // animation advances.
    const KeybindingRecorderLook idle = keybindingRecorderLook(tokens, false, keybinding_.get());
    const KeybindingRecorderLook recording = keybindingRecorderLook(tokens, true, keybinding_.get());
    ColorContext colors = ColorContext::read(*env_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the border follows the recording state with an animation.
    chrome_.paint(painter, QRectF(rect()), idle.shape, recording.shape, colors);

    const QFont font = toQFont(current.text.font);
    const QString text = toQString(current.text.text);
    QFontMetricsF metrics(font);
    const double textWidth = metrics.horizontalAdvance(text);
    const double contentWidth = textWidth + (current.dot ? current.dotSize + current.gap : 0);
    // The dot and text together are centred horizontally; the dot is also centred vertically on
    // its own.
    double x = (width() - contentWidth) / 2;
    if (current.dot) {
        QRectF dot(x, (height() - current.dotSize) / 2, current.dotSize, current.dotSize);
        painter.setPen(Qt::NoPen);
        painter.setBrush(toQColor(*current.dot, colors));
        painter.drawEllipse(dot);
        x += current.dotSize + current.gap;
    }
    painter.setFont(font);
    painter.setPen(toQColor(current.text.color, colors));
    painter.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

}  // namespace componentkit
