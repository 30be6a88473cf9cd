/*
 * Implements a search field: a frameless QLineEdit between a painted search symbol and an animated
 * clear button, all laid out in one row inside painted chrome. The field writes user edits into
 * the text binding, and refresh copies the binding back into the field only when they differ.
 * Every text change, typed or set, drives the clear button's presence animation, and focus changes
 * seen through an event filter on the field drive the chrome and icon tint animation. Environment
 * changes re-apply margins, spacing, font and palette through applyTokens.
 */
#include "ComponentKit/Forms/SearchBar.h"

#include "ComponentKit/ColorUtilities.h"
#include "ComponentKit/Forms/FormSupport.h"
#include "ComponentKit/Painting.h"
#include "ComponentKit/QtFrameClock.h"
#include "ComponentKit/SymbolRegistry.h"
#include "ComponentKit/Tokens.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>

#include <cmath>

namespace componentkit {

namespace {

constexpr double kSymbolPoints = 13;
// The box a 13-point symbol is drawn in.
constexpr int kSymbolBox = 15;

}  // namespace

// Scales from 0.75 and fades in as it arrives, the reverse as it leaves; never takes focus.
class SearchClearButton final : public QAbstractButton {
public:
    // The button reads clearPresence_ and look() from its bar on every paint, so it keeps no
    // animation state of its own.
    explicit SearchClearButton(SearchBar* bar) : QAbstractButton(bar), bar_(bar) {
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
        setFixedSize(kSymbolBox, kSymbolBox);
        // A reader's press empties the field, as a click does.
        setAccessibleName(tr("Clear Search"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const double presence = bar_->clearPresence_.value();
        // At zero presence nothing is drawn, though the button may still be shown until the bar
        // hides it.
        if (presence <= 0) return;
        SearchBarLook look = bar_->look();
        QPainter painter(this);
        painter.setOpacity(presence);
        QRectF box(0, 0, kSymbolPoints, kSymbolPoints);
        box.moveCenter(QRectF(rect()).center());
        // Presence 0.5 gives half opacity and a scale of 0.875; the translate, scale, translate
        // sequence scales about the symbol's centre, not the corner.
        const double scale = 0.75 + 0.25 * presence;
        painter.translate(box.center());
        painter.scale(scale, scale);
        painter.translate(-box.center());
        SymbolRegistry::shared().paint(painter, box, kClearSymbol, toQColor(look.clearColor, ColorContext::at(this)));
    }

private:
    SearchBar* bar_;
};

SearchBarTokens SearchBarTokens::read(EnvReader& env) {
    SearchBarTokens t;
    t.chrome = {env(env::cornerRadius), env(env::fillOpacity), env(env::borderOpacity), env(env::borderWidth),
                env(env::tintColor)};
    t.paddingH = env(env::controlPaddingH);
    t.paddingV = env(env::controlPaddingV);
    t.spacing = env(env::spacing);
    t.animation = env(env::motionInteractive);
    t.fastAnimation = env(env::motionFast);
    return t;
}

// Pure function of tokens, focus and text, so paintEvent can build the focused and unfocused looks
// side by side.
SearchBarLook searchBarLook(const SearchBarTokens& tokens, bool focused, const std::string& text) {
    SearchBarLook look;
    look.chrome = fieldChromeLook(kSearchBarChrome, tokens.chrome, focused);
    look.paddingH = tokens.paddingH + 2;
    look.paddingV = tokens.paddingV + 2;
    look.spacing = tokens.spacing.sm;
    look.iconColor = focused ? tokens.chrome.tint : Color::secondary();
    look.iconFont = Font::system(kSymbolPoints, FontWeight::medium);
    look.textFont = Font::system(13, FontWeight::regular);
    // Emptiness, not blankness: a text of spaces can be cleared too.
    look.showsClearButton = !text.empty();
    look.clearColor = Color::foreground(Color::Level::tertiary);
    look.clearFont = Font::system(kSymbolPoints, FontWeight::regular);
    return look;
}

// The field is filled from the binding before the clear button's visibility and presence are set,
// so the first frame shows the right state with no animation.
SearchBar::SearchBar(Binding<std::string> text, const QString& placeholder, QWidget* parent)
    : QWidget(parent),
      text_(std::move(text)),
      chromeMotion_(this),
      clearPresence_(frameClockFor(this)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    icon_ = new QWidget(this);
    icon_->setFixedSize(kSymbolBox, kSymbolBox);
    // The icon box is an empty placeholder that only reserves layout space; the bar paints the
    // symbol into its geometry.
    icon_->setAttribute(Qt::WA_TransparentForMouseEvents);
    field_ = new QLineEdit(this);
    field_->setFrame(false);
    field_->setPlaceholderText(placeholder);
    // The placeholder is all a reader would have to go by; it names the field.
    field_->setAccessibleName(placeholder);
    field_->setText(toQString(text_.get()));
    field_->installEventFilter(this);
    clear_ = new SearchClearButton(this);
    layout->addWidget(icon_);
    layout->addWidget(field_, 1);
    layout->addWidget(clear_);
    clear_->setVisible(!field_->text().isEmpty());
    clearPresence_.jumpTo(field_->text().isEmpty() ? 0 : 1);
    // The button hides only once presence reaches zero while heading for zero, so a fade-in that
    // starts at zero is not hidden.
    clearPresence_.setOnChange([this](double presence) {
        clear_->update();
        if (presence <= 0 && clearPresence_.target() <= 0) clear_->hide();
    });

    // textEdited fires for user edits only, so text put into the field from the binding is never
    // written back into it.
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& edited) { text_.set(edited.toStdString()); });
    // textChanged fires for both typed and programmatic changes, so the clear button follows every
    // change.
    connect(field_, &QLineEdit::textChanged, this, [this] { textShown(); });
    connect(clear_, &QAbstractButton::clicked, this, [this] { clear(); });

    // Created after the child widgets because applyTokens, run now and on each environment change,
    // configures them.
    env_ = new EnvReader(this, [this] { applyTokens(); });
    applyTokens();
}

SearchBarLook SearchBar::look() { return searchBarLook(SearchBarTokens::read(*env_), focused_, text_.get()); }

void SearchBar::refresh() {
    const QString bound = toQString(text_.get());
    // Skipping an equal text keeps the cursor and selection from being reset and avoids a needless
    // textChanged.
    if (bound != field_->text()) field_->setText(bound);
}

void SearchBar::clear() {
    text_.set(std::string());
    // Clearing goes through the binding and then refresh, so the emptied field triggers
    // textChanged and the clear button fades out.
    refresh();
}

void SearchBar::textShown() {
    const bool present = !field_->text().isEmpty();
    // Nothing happens while the target already matches, so typing more characters does not restart
    // the fade-in.
    if (present == (clearPresence_.target() > 0)) return;
    clearPresence_.setClock(frameClockFor(this));
    // Shown before animating in so the fade is visible from its first frame.
    if (present) clear_->show();
    clearPresence_.animateTo(present ? 1 : 0, env_->read(env::motionFast));
    // If presence is already zero no change callback will come, so the button is hidden here
    // directly.
    if (!present && clearPresence_.value() <= 0) clear_->hide();
}

void SearchBar::setFocusedFlag(bool focused) {
    // Repeated focus events with no change do not restart the chrome animation.
    if (focused == focused_) return;
    focused_ = focused;
    chromeMotion_.setFocused(focused, env_->read(env::motionInteractive));
    update();
}

bool SearchBar::eventFilter(QObject* watched, QEvent* event) {
    // The line edit, not the bar, takes focus, so the bar learns of focus changes through this
    // filter.
    if (watched == field_) {
        if (event->type() == QEvent::FocusIn) setFocusedFlag(true);
        if (event->type() == QEvent::FocusOut) setFocusedFlag(false);
    }
    // Never consumes the event; the field still handles its own focus.
    return QWidget::eventFilter(watched, event);
}

void SearchBar::applyTokens() {
    SearchBarLook current = look();
    auto* box = static_cast<QHBoxLayout*>(layout());
    box->setContentsMargins(layoutPoints(current.paddingH), layoutPoints(current.paddingV), layoutPoints(current.paddingH),
                            layoutPoints(current.paddingV));
    box->setSpacing(layoutPoints(current.spacing));
    ColorContext colors = ColorContext::read(*env_);
    field_->setFont(toQFont(current.textFont));
    QPalette palette = field_->palette();
    // A transparent base lets the chrome painted by the bar show behind the line edit.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, toQColor(Color::primary(), colors));
    // The placeholder is text a reader of the screen reads too: at 4.5:1, not a faint hint.
    palette.setColor(QPalette::PlaceholderText,
                     toQColor(legibleText(Color::foreground(Color::Level::tertiary), Color::clear(), colors), colors));
    field_->setPalette(palette);
    updateGeometry();
    update();
}

void SearchBar::paintEvent(QPaintEvent*) {
    const SearchBarTokens tokens = SearchBarTokens::read(*env_);
    const std::string text = text_.get();
    const SearchBarLook rest = searchBarLook(tokens, false, text);
    const SearchBarLook focused = searchBarLook(tokens, true, text);
    ColorContext colors = ColorContext::read(*env_);
    QPainter painter(this);
    chromeMotion_.paint(painter, QRectF(rect()), rest.chrome, focused.chrome, colors);
    QRectF iconBox(0, 0, kSymbolPoints, kSymbolPoints);
    // The symbol is centred in the area the layout gave the icon placeholder, which follows the
    // margins and spacing set in applyTokens.
    iconBox.moveCenter(QRectF(icon_->geometry()).center());
    QColor iconColor =
        mixColors(toQColor(rest.iconColor, colors), toQColor(focused.iconColor, colors), chromeMotion_.progress());
    SymbolRegistry::shared().paint(painter, iconBox, kSearchSymbol, iconColor);
}

}  // namespace componentkit
