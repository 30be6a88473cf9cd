/*
 * Turns Qt key presses and releases into HotkeyKeyEvent values; handleKeyEvent decides whether a
 * combination is taken, and accept writes it to the binding, then shows what the binding holds on
 * a later loop turn. Every change of recording, hover, enabled state, display text or problem ends
 * in sync(), which pushes the current look to the child display, announces a changed value and
 * sets the accessible description. A recording is bounded by a time-out posted on the main loop; a
 * generation number and a weak lifetime token keep a stale or orphaned callback from acting.
 * Painting recomputes the look from the colour scheme and blends the border by the hover
 * animation.
 */
#include "HotkeyKit/Views/HotkeyRecorder.h"

#include "ComponentKit/Accessibility/ControlKeys.h"
#include "ComponentKit/Accessibility/FocusRing.h"
#include "ComponentKit/Forms/QtKeyTranslation.h"
#include "ComponentKit/Painting.h"
#include "ComponentKit/SymbolRegistry.h"
#include "ComponentKit/Tokens.h"
#include "HotkeyKit/Views/PhysicalKeysDisplay.h"
#include "HotkeyKit/Views/ViewSupport.h"
#include "Platform/ShortcutText.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <array>

namespace hotkeykit {

using namespace componentkit;

namespace {

// Raw key codes compared with HotkeyKeyEvent::keyCode: the first cancels a recording whatever the
// event type, the second is taken alone on its release in the flagsChanged branch.
constexpr std::uint16_t kEscapeCode = 53;
constexpr std::uint16_t kFnCode = 63;
// Shift, Control, Option, Command: Caps Lock and Fn never count as modifiers of a hotkey.
constexpr platform::EventFlags kModifierMask = 0x1E0000;
constexpr Animation kHoverAnimation = Animation::easeInOut(0.25);
constexpr double kWaveformSize = 12;
// Shown from the moment a recording starts until a modifier or a key changes the text.
const char* const kPressKeys = "Press keys...";
// A key alone could spell text; only function keys may stand alone.
const char* const kAddModifier = "Hold Ctrl, Alt or Super with the key";

// The flag a modifier key's press sets.
platform::EventFlags flagOfModifierKey(std::uint16_t keyCode) {
    // The code of each modifier key maps to the flag its press sets, and several codes may share
    // one flag. Any other code gives 0, so in keyReleaseEvent the mask ~0 removes nothing.
    switch (keyCode) {
        case 54:
        case 55: return platform::eventflags::command;
        case 56:
        case 60: return platform::eventflags::shift;
        case 57: return platform::eventflags::capsLock;
        case 58:
        case 61: return platform::eventflags::option;
        case 59:
        case 62: return platform::eventflags::control;
        case 63: return platform::eventflags::function;
        default: return 0;
    }
}

// The text of a field at rest: the hotkey's desktop string, or the placeholder when the binding
// holds nothing.
std::string spacedOrPlaceholder(const std::optional<Hotkey>& hotkey, const QString& placeholder) {
    return hotkey ? hotkey->desktopString() : placeholder.toStdString();
}

// Paints one registry symbol at a fixed square size; mouse events pass through it, so a click on
// the mark reaches the recorder and still starts a recording.
class SymbolItem final : public QWidget {
public:
    SymbolItem(const char* symbol, QWidget* parent) : QWidget(parent), symbol_(symbol) {
        env_ = new EnvReader(this);
        setFixedSize(layoutPoints(kWaveformSize), layoutPoints(kWaveformSize));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        SymbolRegistry::shared().paint(painter, QRectF(rect()), symbol_, toQColor(Color::accent(), ColorContext::read(*env_)));
    }

private:
    const char* symbol_;
    EnvReader* env_;
};

}  // namespace

// The "+" is appended only when some modifier is named, so releasing every modifier leaves an
// empty text, not a lone "+".
std::string liveModifierText(platform::EventFlags modifiers) {
    const std::string names = platform::modifierText(modifiers);
    return names.empty() ? names : names + "+";
}

// Built from state alone, with no widget. The border is 2 wide in the accent colour while
// recording, a half-opacity accent when hovering, else a faded secondary; recording is tested
// first, so hovering is ignored during it. Only the symbols mode gets a text look and, while
// recording, a waveform colour; the text mode stretches with no text look; physicalKeys does
// neither.
HotkeyRecorderLook hotkeyRecorderLook(platform::ColorScheme scheme, HotkeyDisplayMode mode, bool isRecording,
                                      bool hovering, const std::string& displayText) {
    HotkeyRecorderLook look;
    look.field.cornerRadius = 6;
    look.field.fill = controlBackground(scheme);
    if (isRecording) {
        look.field.stroke = StrokeLook{Color::accent(), 2};
    } else if (hovering) {
        look.field.stroke = StrokeLook{Color::accent().opacity(0.5), 1};
    } else {
        look.field.stroke = StrokeLook{Color::secondary().opacity(0.3), 1};
    }
    switch (mode) {
        case HotkeyDisplayMode::symbols:
            look.text = TextLook{displayText, Font::system(kBodyFont.size, kBodyFont.weight, FontDesign::monospaced),
                                 isRecording ? Color::accent() : Color::secondary()};
            look.stretches = true;
            if (isRecording) look.waveform = Color::accent();
            break;
        case HotkeyDisplayMode::physicalKeys: break;
        case HotkeyDisplayMode::text: look.stretches = true; break;
    }
    return look;
}

HotkeyRecorder::HotkeyRecorder(Binding<std::optional<Hotkey>> hotkey, QString placeholder, bool isEnabled,
                               HotkeyDisplayMode displayMode, platform::MainLoop& loop, QWidget* parent)
    : QWidget(parent),
      hotkey_(std::move(hotkey)),
      placeholder_(std::move(placeholder)),
      isEnabled_(isEnabled),
      displayMode_(displayMode),
      loop_(loop),
      hover_(this) {
    env_ = new EnvReader(this);
    // Remembered so that takeBindingValue can tell a write made elsewhere from the value already
    // shown.
    seen_ = hotkey_.get();
    displayText_ = spacedOrPlaceholder(seen_, placeholder_);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    ring_ = new componentkit::FocusRing(this);

    // Read once only for padding, spacing and stretching; these depend on the display mode alone,
    // so the scheme and flags passed here do not change them.
    const HotkeyRecorderLook initial = hotkeyRecorderLook(platform::ColorScheme::light, displayMode_, false, false, "");
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(layoutPoints(initial.paddingH), layoutPoints(initial.paddingV),
                             layoutPoints(initial.paddingH), layoutPoints(initial.paddingV));
    row_->setSpacing(layoutPoints(initial.spacing));
    // One display is built per mode and never replaced: text_ in symbols mode, keys_ otherwise;
    // sync updates whichever pointer is set.
    switch (displayMode_) {
        case HotkeyDisplayMode::symbols:
            text_ = new TextItem(this);
            row_->addWidget(text_, 0, Qt::AlignVCenter);
            break;
        case HotkeyDisplayMode::physicalKeys:
            keys_ = new PhysicalKeysDisplay(seen_, placeholder_, false, 0, this);
            row_->addWidget(keys_, 0, Qt::AlignVCenter);
            break;
        case HotkeyDisplayMode::text:
            keys_ = new PhysicalKeysTextDisplay(seen_, placeholder_, false, 0, this);
            row_->addWidget(keys_, 0, Qt::AlignVCenter);
            break;
    }
    // The stretch sits between the display and the waveform, pushing the mark to the trailing
    // edge.
    if (initial.stretches) row_->addStretch(1);
    if (displayMode_ == HotkeyDisplayMode::symbols) {
        waveform_ = new SymbolItem("waveform", this);
        row_->addWidget(waveform_, 0, Qt::AlignVCenter);
    }
    setSizePolicy(initial.stretches ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    sync();
    componentkit::adoptAccessibility(this);
}

HotkeyRecorder::~HotkeyRecorder() {
    // A pending time-out is cancelled here; the callback posted by accept is instead guarded by
    // lifetime_, which dies with the field.
    if (timeout_) loop_.cancel(timeout_);
}

void HotkeyRecorder::setFieldEnabled(bool isEnabled) {
    isEnabled_ = isEnabled;
    if (!isEnabled) setHovering(false);
    sync();
}

void HotkeyRecorder::startRecording() {
    if (!isEnabled_) return;
    isRecording_ = true;
    displayText_ = kPressKeys;
    recordingModifiers_ = 0;
    // Each call, a re-arm during a recording included, takes a new number, so a time-out posted
    // earlier that still runs finds a different generation and does nothing.
    const std::uint64_t generation = ++generation_;
    if (timeout_) loop_.cancel(timeout_);
    // The callback holds a raw this; the weak pointer expires when lifetime_ is destroyed with the
    // field, so a late run returns before touching any member.
    std::weak_ptr<int> alive = lifetime_;
    timeout_ = loop_.postAfter(kTimeout, [this, alive, generation] {
        if (alive.expired() || generation != generation_) return;
        timeout_ = {};
        // accept and cancelRecording leave the timer running, so it can fire after a recording has
        // ended; this check makes that a no-op.
        if (isRecording_) cancelRecording();
    });
    // A recording started from the keyboard keeps the keyboard's ring.
    if (!hasFocus()) setFocus(Qt::MouseFocusReason);
    sync();
}

QStringList HotkeyRecorder::accessibleActionNames() {
    // The press action is offered only when it would start a recording.
    if (!isEnabled_ || isRecording_) return {};
    return {QAccessibleActionInterface::pressAction()};
}

void HotkeyRecorder::cancelRecording() {
    isRecording_ = false;
    // Read from the binding rather than seen_, so a cancel shows the current value even when it
    // was written elsewhere.
    displayText_ = spacedOrPlaceholder(hotkey_.get(), placeholder_);
    recordingModifiers_ = 0;
    sync();
}

void HotkeyRecorder::handleKeyEvent(const HotkeyKeyEvent& event) {
    if (!isRecording_) return;
    if (event.keyCode == kEscapeCode) {
        cancelRecording();
        return;
    }
    switch (event.type) {
        case HotkeyKeyEvent::Type::flagsChanged:
            // Any modifier other than Fn rewrites the live text from the masked flags; releasing
            // the last modifier leaves the text empty.
            if (event.keyCode != kFnCode) {
                recordingModifiers_ = event.flags & kModifierMask;
                displayText_ = liveModifierText(recordingModifiers_);
                sync();
            } else if (!(event.flags & platform::eventflags::function)) {
                // Fn is taken on its release, alone: modifiers held with it do not count.
                accept(KeyCode::function, ModifierSet::empty, "fn");
            }
            return;
        case HotkeyKeyEvent::Type::keyDown: {
            const std::optional<KeyCode> key = keyCodeFromRaw(event.keyCode);
            if (!key) return;
            // The mask drops Caps Lock and Fn, so a key held with only Caps Lock counts as having
            // no modifier.
            const ModifierSet modifiers = ModifierSet::fromModifierFlags(event.flags & kModifierMask);
            // A key for which mayStandAlone is false, pressed with no modifier, only shows the
            // hint and keeps waiting.
            if (modifiers.isEmpty() && !mayStandAlone(*key)) {
                // Still recording; the field says what it waits for.
                displayText_ = kAddModifier;
                sync();
                return;
            }
            accept(*key, modifiers, Hotkey(*key, modifiers).desktopString());
            return;
        }
        case HotkeyKeyEvent::Type::keyUp: return;
    }
}

void HotkeyRecorder::accept(KeyCode key, ModifierSet modifiers, std::string compactText) {
    // Clearing the problem lets the description return to the shortcut; an owner that refuses the
    // value can set a new one.
    problem_.clear();
    // Stored with the tap behaviour. The binding's setter may keep the old value, which is why the
    // stored value is shown again on a later turn.
    hotkey_.set(Hotkey(key, modifiers, HotkeyBehavior::tap()));
    displayText_ = std::move(compactText);
    isRecording_ = false;
    recordingModifiers_ = 0;
    sync();
    // What was stored shows on a later turn: the shortcut, or the one kept if it was refused.
    std::weak_ptr<int> alive = lifetime_;
    // Skipped when a new recording has started meanwhile, so the press-keys prompt is not
    // overwritten.
    loop_.post([this, alive] {
        if (!alive.expired() && !isRecording_) showBindingValue();
    });
}

void HotkeyRecorder::refresh() { takeBindingValue(); }

void HotkeyRecorder::setProblem(std::string problem) {
    problem_ = std::move(problem);
    sync();
}

void HotkeyRecorder::takeBindingValue() {
    // Equal to seen_ means nothing new, and the display text is left alone.
    if (hotkey_.get() != seen_) showBindingValue();
}

void HotkeyRecorder::showBindingValue() {
    seen_ = hotkey_.get();
    displayText_ = spacedOrPlaceholder(seen_, placeholder_);
    sync();
}

HotkeyRecorderLook HotkeyRecorder::look() {
    return hotkeyRecorderLook((*env_)(env::colorScheme), displayMode_, isRecording_, isHovering_, displayText_);
}

void HotkeyRecorder::setHovering(bool hovering) {
    // A disabled field never hovers; after it is enabled again, hover returns only with the next
    // enter event.
    const bool value = hovering && isEnabled_;
    if (value == isHovering_) return;
    isHovering_ = value;
    hover_.follow(value ? 1 : 0, kHoverAnimation);
}

void HotkeyRecorder::sync() {
    const HotkeyRecorderLook current = look();
    // text_ exists only in symbols mode, the one mode whose look carries a text, so the
    // dereference holds.
    if (text_) text_->setLook(*current.text);
    // The key caps show the binding's value and the live modifiers, not displayText_.
    if (keys_) keys_->setState(hotkey_.get(), placeholder_, isRecording_, recordingModifiers_);
    if (waveform_) waveform_->setVisible(current.waveform.has_value());
    // The value is announced only when it changes, so repeated syncs do not repeat the
    // notification.
    if (announced_ != displayText_) {
        announced_ = displayText_;
        componentkit::notifyAccessibleValue(this);
    }
    // A reader says a button's name and description, not its value: the shortcut (or that none
    // is set) is said as the description too, unless there is a refusal to say.
    const QString description = QString::fromStdString(problem_.empty() ? displayText_ : problem_);
    if (accessibleDescription() != description) setAccessibleDescription(description);
    // The text may change its length, and with it the row's size hint.
    updateGeometry();
    update();
}

QSize HotkeyRecorder::sizeHint() const {
    QSize hint = QWidget::sizeHint();
    if (row_) hint = row_->sizeHint();
    return hint;
}

bool HotkeyRecorder::event(QEvent* event) {
    // While recording every key belongs to the view.
    if (isRecording_ && componentkit::takeRecordingKey(event, [this](QKeyEvent* key) { keyPressEvent(key); })) return true;
    return QWidget::event(event);
}

void HotkeyRecorder::keyPressEvent(QKeyEvent* event) {
    if (!isRecording_) {
        // Only the first press, not its auto-repeats, starts a recording.
        if (componentkit::isPressKey(event) && !event->isAutoRepeat()) {
            startRecording();
            return;
        }
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    const TranslatedKeyPress press = translateKeyPress(*event);
    if (!press.virtualKey) return;
    const std::uint16_t code = *press.virtualKey;
    // Caps Lock and Fn bits are carried over from heldFlags_ and merged with the press's own
    // flags.
    const platform::EventFlags keep = heldFlags_ & (platform::eventflags::capsLock | platform::eventflags::function);
    if (press.isModifierKey) {
        // A modifier press adds its own flag, so the event reports the key just pressed along with
        // those already held.
        heldFlags_ = press.flags | keep | flagOfModifierKey(code);
        handleKeyEvent({HotkeyKeyEvent::Type::flagsChanged, code, heldFlags_});
    } else {
        handleKeyEvent({HotkeyKeyEvent::Type::keyDown, code, press.flags | keep});
    }
}

void HotkeyRecorder::keyReleaseEvent(QKeyEvent* event) {
    const TranslatedKeyPress press = translateKeyPress(*event);
    if (!press.virtualKey || !press.isModifierKey || event->isAutoRepeat()) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    const platform::EventFlags keep = heldFlags_ & (platform::eventflags::capsLock | platform::eventflags::function);
    // The released key's flag is cleared even when no recording runs, so the next recording starts
    // from what the keyboard really holds; releasing Fn clears the function flag, which makes
    // handleKeyEvent accept Fn.
    heldFlags_ = (press.flags | keep) & ~flagOfModifierKey(*press.virtualKey);
    if (!isRecording_) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    event->accept();
    handleKeyEvent({HotkeyKeyEvent::Type::flagsChanged, *press.virtualKey, heldFlags_});
}

void HotkeyRecorder::mousePressEvent(QMouseEvent* event) {
    // Only a left press is remembered; the click is judged on release.
    pressedInside_ = event->button() == Qt::LeftButton;
    event->accept();
}

void HotkeyRecorder::mouseReleaseEvent(QMouseEvent* event) {
    // Both press and release must be left-button and the release inside the field, so dragging out
    // before releasing starts nothing.
    const bool click = pressedInside_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressedInside_ = false;
    event->accept();
    if (click) startRecording();
}

void HotkeyRecorder::enterEvent(QEnterEvent* event) {
    setHovering(true);
    QWidget::enterEvent(event);
}

void HotkeyRecorder::leaveEvent(QEvent* event) {
    setHovering(false);
    QWidget::leaveEvent(event);
}

void HotkeyRecorder::showEvent(QShowEvent* event) {
    // Catches writes made elsewhere while the field was hidden.
    takeBindingValue();
    QWidget::showEvent(event);
}

void HotkeyRecorder::paintEvent(QPaintEvent*) {
    const platform::ColorScheme scheme = (*env_)(env::colorScheme);
    const ColorContext colors = ColorContext::read(*env_);
    // Taken with hovering off; the hover look is blended in below by the animation value instead
    // of switched.
    ShapeLook shape = hotkeyRecorderLook(scheme, displayMode_, isRecording_, false, displayText_).field;
    if (!isRecording_) {
        // Hover fades the border between its rest and hover colours.
        const ShapeLook hovered = hotkeyRecorderLook(scheme, displayMode_, false, true, displayText_).field;
        const QColor rest = toQColor(shape.stroke->color, colors);
        const QColor over = toQColor(hovered.stroke->color, colors);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds(rect());
        fillRoundedRect(painter, bounds, shape.cornerRadius, toQColor(*shape.fill, colors));
        strokeInside(painter, bounds, shape.cornerRadius, shape.stroke->width, mixColors(rest, over, hover_.value()));
        ring_->paint(painter, bounds, shape.cornerRadius);
        return;
    }
    // While recording, the accent border is drawn as is, with no hover blend.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintShape(painter, QRectF(rect()), shape, colors);
    ring_->paint(painter, QRectF(rect()), shape.cornerRadius);
}

}  // namespace hotkeykit
