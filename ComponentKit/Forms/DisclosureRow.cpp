/*
 * Builds a row whose header button, with a title, an optional description and a chevron, opens and
 * closes a section holding the caller's content widget. The row owns the header, a clip widget and
 * a DisclosureSection that hosts the content; the section sits under the clip only while open or
 * animating and is otherwise parentless. An Animator holding 0 to 1 drives place, which sizes the
 * clip to that share of the section's height, slides the section down and fades it, and
 * heightForWidth uses the same share so surrounding layouts follow the animation. toggle flips the
 * flag, turns the chevron, attaches the section before opening and detaches it once a collapse has
 * finished.
 */
#include "ComponentKit/Forms/DisclosureRow.h"

#include "ComponentKit/Accessibility/AccessibleControl.h"
#include "ComponentKit/Accessibility/ControlKeys.h"
#include "ComponentKit/Accessibility/FocusRing.h"

#include "ComponentKit/Forms/FormSupport.h"
#include "ComponentKit/Painting.h"
#include "ComponentKit/QtFrameClock.h"
#include "ComponentKit/SymbolRegistry.h"
#include "ComponentKit/Tokens.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace componentkit {

namespace {

// The header: a plain button whose label is the whole look. Space or Enter opens and closes
// the row; screen readers hear a button that is expanded or collapsed.
class DisclosureHeader final : public QAbstractButton, public AccessibleControl {
public:
    // Strong focus lets both Tab and a click focus the header.
    DisclosureHeader(DisclosureRow* row, QWidget* parent)
        : QAbstractButton(parent), row_(row), env_(new EnvReader(this)), ring_(new FocusRing(this)) {
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // A button's role would turn its labels to the button text colour.
        setBackgroundRole(QPalette::Window);
        adoptAccessibility(this);
    }

    QAccessible::Role accessibleRole() override { return QAccessible::Button; }
    // The labels and chevron inside only draw what the name and state already say.
    bool exposesChildWidgets() override { return false; }
    // The expanded and collapsed states always mirror the row's flag, set at once, for an
    // expandable button.
    void addAccessibleStates(QAccessible::State& state) override {
        state.expandable = true;
        state.expanded = row_->isExpanded();
        state.collapsed = !row_->isExpanded();
    }
    QStringList accessibleActionNames() override { return {QAccessibleActionInterface::pressAction()}; }
    void doAccessibleAction(const QString&) override { click(); }

protected:
    // Only the focus ring is drawn here; the labels and the chevron are child widgets.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        ring_->paint(painter, QRectF(rect()), env_->read(env::inlineCornerRadius));
    }
    // Space and Select go to the base class, which handles the button's own press; any other key
    // isPressKey accepts clicks at once.
    void keyPressEvent(QKeyEvent* event) override {
        // Space is the button's own; Enter presses it too, as in a dialog's buttons.
        if (isPressKey(event) && event->key() != Qt::Key_Space && event->key() != Qt::Key_Select) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }

private:
    DisclosureRow* row_;
    EnvReader* env_;
    FocusRing* ring_;
};

// The chevron, turned by the row's rotation.
class DisclosureChevron final : public QWidget {
public:
    // Mouse events pass through to the header so a click on the chevron still toggles the row.
    DisclosureChevron(DisclosureRow* row, QWidget* parent)
        : QWidget(parent), row_(row), env_(new EnvReader(this)), rotation_(frameClockFor(this)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        rotation_.setOnChange([this](double) { update(); });
    }

    // The angle is in degrees; the open row uses 90 and the closed one 0.
    void turn(double degrees, bool animated) {
        rotation_.setClock(frameClockFor(this));
        if (animated) {
            rotation_.animateTo(degrees, DisclosureRow::kChevronAnimation);
        } else {
            rotation_.jumpTo(degrees);
        }
    }
    double rotation() const { return rotation_.value(); }

    // Builds a look from empty tokens only to read the fixed chevron font size; the widget is a
    // square of that size rounded up.
    QSize sizeHint() const override {
        // The chevron's font is fixed; no token sizes it.
        const int side = ceilPoints(disclosureRowLook({}, {}, std::nullopt, false).chevronFont.size);
        return QSize(side, side);
    }

protected:
    // Rotates about the widget's centre by translating there, rotating and translating back, then
    // draws the symbol in a square the font size wide centred on it.
    void paintEvent(QPaintEvent*) override {
        const DisclosureRowLook look = row_->look();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF centre = QRectF(rect()).center();
        painter.translate(centre);
        painter.rotate(rotation_.value());
        painter.translate(-centre);
        QRectF glyph(0, 0, look.chevronFont.size, look.chevronFont.size);
        glyph.moveCenter(centre);
        SymbolRegistry::shared().paint(painter, glyph, look.chevronSymbol,
                                       toQColor(look.chevronColor, ColorContext::read(*env_)));
    }

private:
    DisclosureRow* row_;
    EnvReader* env_;
    Animator rotation_;
};

}  // namespace

namespace {

// The size a widget asks for, within the limits set on it.
QSize naturalSize(const QWidget* widget) {
    // A negative hint is raised to 0, then to the minimum size hint and minimum size, then capped
    // by the maximum. Example: a hint of −1 × −1 and a minimum size hint of 20 × 10 give 20 × 10.
    const QSize hint = widget->sizeHint().expandedTo(QSize(0, 0));
    return hint.expandedTo(widget->minimumSizeHint()).expandedTo(widget->minimumSize()).boundedTo(widget->maximumSize());
}

}  // namespace

// The hairline over the content, and the faint fill behind the content's own frame.
class DisclosureSection final : public QWidget {
public:
    // Starts without a parent; the row decides when it joins the clip. On an environment change
    // the row is re-placed and relaid out, since the hairline height may differ.
    explicit DisclosureSection(DisclosureRow* row) : QWidget(nullptr), row_(row), env_(new EnvReader(this, [this] {
                                                                                  row_->place();
                                                                                  row_->updateGeometry();
                                                                                  update();
                                                                              })) {}

    int hairline() const { return ceilPoints(env_->read(env::borderWidth)); }

    // Content that expands horizontally takes the full width; other content keeps its natural
    // width, held within the row and its own maximum. It is centred and placed below the hairline.
    // Example: width 300 and fixed content 200 wide give x 50.
    QRect contentRect(int width) const {
        QWidget* content = row_->content_;
        const QSize hint = naturalSize(content);
        int contentWidth = (content->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag) ? width : hint.width();
        contentWidth = std::clamp(contentWidth, 0, std::max(width, 0));
        contentWidth = std::min(contentWidth, content->maximumWidth());
        const int contentHeight =
            content->hasHeightForWidth() ? content->heightForWidth(contentWidth) : hint.height();
        return QRect((width - contentWidth) / 2, hairline(), contentWidth, std::max(contentHeight, 0));
    }

    // The hairline plus the content's height; example: hairline 1 and content 40 give 41.
    int heightFor(int width) const { return contentRect(width).bottom() + 1; }

    void place() { row_->content_->setGeometry(contentRect(width())); }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }
    // The hairline is as tall as the look's border width, and the fill covers exactly the
    // content's frame.
    void paintEvent(QPaintEvent*) override {
        const DisclosureRowLook look = row_->look();
        ColorContext colors = ColorContext::read(*env_);
        QPainter painter(this);
        painter.fillRect(QRectF(0, 0, width(), look.hairlineHeight), toQColor(look.hairline, colors));
        painter.fillRect(row_->content_->geometry(), toQColor(look.contentFill, colors));
    }

private:
    DisclosureRow* row_;
    EnvReader* env_;
};

// Aggregate initialisation, so these must stay in the order of DisclosureRowTokens' fields.
DisclosureRowTokens DisclosureRowTokens::read(EnvReader& env) {
    return {env(env::minControlHeight), env(env::horizontalPadding), env(env::borderOpacity),
            env(env::borderWidth),      env(env::fillOpacity),       env(env::spacing)};
}

DisclosureRowLook disclosureRowLook(const DisclosureRowTokens& tokens, const std::string& title,
                                    const std::optional<std::string>& description, bool expanded) {
    DisclosureRowLook look;
    look.title = {title, Font::system(12, FontWeight::medium), Color::primary().opacity(0.9)};
    if (description) look.description = TextLook{*description, Font::system(11, FontWeight::regular), Color::secondary()};
    // The stack's spacing on both sides of a spacer that is itself at least one step long.
    look.minimumGap = 3 * tokens.spacing.sm;
    look.hPadding = tokens.hPadding;
    // A description makes the header taller by the spacing scale's md step.
    look.minimumHeaderHeight = description ? tokens.minHeight + tokens.spacing.md : tokens.minHeight;
    look.chevronSymbol = "chevron.right";
    look.chevronFont = Font::system(10, FontWeight::semibold);
    look.chevronColor = Color::secondary();
    look.chevronRotation = expanded ? 90 : 0;
    look.hairline = Color::primary().opacity(tokens.borderOpacity);
    look.hairlineHeight = tokens.borderWidth;
    look.contentFill = Color::primary().opacity(tokens.fillOpacity);
    return look;
}

// The expansion starts at 1 or 0 without animating, matching the initial flag.
DisclosureRow::DisclosureRow(std::string title, std::optional<std::string> description, bool isExpanded,
                             QWidget* content, QWidget* parent)
    : QWidget(parent),
      title_(std::move(title)),
      description_(std::move(description)),
      expanded_(isExpanded),
      env_(new EnvReader(this)),
      content_(content),
      expansion_(frameClockFor(this), isExpanded ? 1 : 0) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    header_ = new DisclosureHeader(this, this);
    header_->setAccessibleName(QString::fromStdString(title_));
    if (description_) header_->setAccessibleDescription(QString::fromStdString(*description_));
    // The text block ignores the mouse so clicks land on the header button.
    auto* text = new QWidget(header_);
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* textLayout = new QVBoxLayout(text);
    textLayout->setContentsMargins(0, 0, 0, 0);
    textLayout->setSpacing(2);
    // The labels keep their own copies of the texts: they may be asked for a look while the
    // row is being torn down.
    textLayout->addWidget(new FormLabel([title = title_, description = description_](EnvReader& env) {
        return disclosureRowLook(DisclosureRowTokens::read(env), title, description, false).title;
    }));
    if (description_) {
        textLayout->addWidget(new FormLabel([title = title_, description = description_](EnvReader& env) {
            return *disclosureRowLook(DisclosureRowTokens::read(env), title, description, false).description;
        }));
    }
    auto* headerLayout = new QHBoxLayout(header_);
    headerLayout->setSpacing(0);
    headerLayout->addWidget(text, 0, Qt::AlignVCenter);
    // The spacer expands; its minimum width is set from the tokens in applyTokens.
    auto* gap = new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
    headerLayout->addSpacerItem(gap);
    auto* chevron = new DisclosureChevron(this, header_);
    chevron_ = chevron;
    headerLayout->addWidget(chevron, 0, Qt::AlignVCenter);
    // The chevron starts at its angle without animating.
    chevron->turn(expanded_ ? 90 : 0, false);

    // Reruns on each environment change. It calls place, which returns early here because clip_
    // does not exist yet; the constructor calls place again at its end.
    auto applyTokens = [this, headerLayout, gap] {
        const DisclosureRowLook current = look();
        const int padding = layoutPoints(current.hPadding);
        headerLayout->setContentsMargins(padding, 0, padding, 0);
        gap->changeSize(layoutPoints(current.minimumGap), 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
        headerLayout->invalidate();
        header_->setMinimumHeight(ceilPoints(current.minimumHeaderHeight));
        place();
        updateGeometry();
    };
    env_->setCallback(applyTokens);
    applyTokens();

    clip_ = new QWidget(this);
    section_ = new DisclosureSection(this);
    // The content now belongs to the section and moves with it between the clip and no parent.
    content_->setParent(section_);
    connect(header_, &QAbstractButton::clicked, this, &DisclosureRow::toggle);
    // On each animation step the section is placed and sized again, and detached once a collapse
    // has fully finished.
    expansion_.setOnChange([this](double) {
        place();
        updateGeometry();
        detachSectionWhenCollapsed();
    });
    if (expanded_) attachSection();
    place();
}

// While attached the section is deleted by Qt with the clip; detached, it has no owner but the
// row.
DisclosureRow::~DisclosureRow() {
    if (!section_->parent()) delete section_;
}

DisclosureRowLook DisclosureRow::look() {
    return disclosureRowLook(DisclosureRowTokens::read(*env_), title_, description_, expanded_);
}

// The chevron's current, possibly animating, angle rather than its target.
double DisclosureRow::chevronRotation() const { return static_cast<DisclosureChevron*>(chevron_)->rotation(); }

// Both expanded and collapsed are flagged as changed because one turns on as the other turns off.
// The section is attached before the opening animation so it is visible from its first frame; when
// collapsing, the detach waits for the animation's end.
void DisclosureRow::toggle() {
    expanded_ = !expanded_;
    QAccessible::State changed;
    changed.expanded = true;
    changed.collapsed = true;
    notifyAccessibleState(header_, changed);
    static_cast<DisclosureChevron*>(chevron_)->turn(look().chevronRotation, true);
    if (expanded_) attachSection();
    expansion_.setClock(frameClockFor(this));
    expansion_.animateTo(expanded_ ? 1 : 0, kExpandAnimation);
    detachSectionWhenCollapsed();
}

// Calling it again while attached does nothing.
void DisclosureRow::attachSection() {
    if (section_->parent() == clip_) return;
    section_->setParent(clip_);
    section_->show();
    place();
}

// Detaches only when collapsed, no longer animating and still under the clip.
void DisclosureRow::detachSectionWhenCollapsed() {
    if (expanded_ || expansion_.isAnimating() || section_->parent() != clip_) return;
    section_->hide();
    section_->setParent(nullptr);
}

int DisclosureRow::sectionHeight(int width) const {
    return static_cast<const DisclosureSection*>(section_)->heightFor(width);
}

namespace {

// The header's natural height, but never below the minimum set from the tokens.
int headerHeight(const QWidget* header, int width) {
    const int natural = header->hasHeightForWidth() ? header->heightForWidth(width) : header->sizeHint().height();
    return std::max(natural, header->minimumHeight());
}

}  // namespace

// Example: a header 28 tall, a section 101 tall and an expansion of 0.5 give 28 + lround(50.5) =
// 79.
int DisclosureRow::heightForWidth(int width) const {
    const double shown = std::clamp(expansion_.value(), 0.0, 1.0);
    return headerHeight(header_, width) + int(std::lround(shown * sectionHeight(width)));
}

// Wide enough for both the header and the content's natural width.
QSize DisclosureRow::sizeHint() const {
    const QSize header = header_->sizeHint();
    const int contentWidth = naturalSize(content_).width();
    const int width = std::max(header.width(), contentWidth);
    return QSize(width, heightForWidth(width));
}

// Uses the current width once the row has one, so the minimum height matches how the content wraps
// now.
QSize DisclosureRow::minimumSizeHint() const {
    return QSize(header_->minimumSizeHint().width(), heightForWidth(width() > 0 ? width() : sizeHint().width()));
}

void DisclosureRow::resizeEvent(QResizeEvent*) { place(); }

// Returns early while the constructor has not yet made the header or the clip.
void DisclosureRow::place() {
    if (!header_ || !clip_) return;
    const int w = width();
    const int top = headerHeight(header_, w);
    header_->setGeometry(0, 0, w, top);
    const int full = sectionHeight(w);
    const double shown = std::clamp(expansion_.value(), 0.0, 1.0);
    clip_->setGeometry(0, top, w, int(std::lround(shown * full)));
    // The section comes down from under the header as it fades in.
    section_->setGeometry(0, int(std::lround(-(1 - shown) * full)), w, full);
    // The opacity effect is made only while partly shown and removed at 0 and 1, so a settled row
    // draws without it.
    const bool fading = shown > 0 && shown < 1;
    if (fading) {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(clip_->graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(clip_);
            clip_->setGraphicsEffect(effect);
        }
        effect->setOpacity(shown);
    } else if (clip_->graphicsEffect()) {
        clip_->setGraphicsEffect(nullptr);
    }
}

}  // namespace componentkit
