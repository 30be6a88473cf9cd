#include "SettingsKitUI/SettingsMenuSelector.h"

#include "ComponentKit/Accessibility/FocusRing.h"
#include "ComponentKit/ColorUtilities.h"
#include "ComponentKit/Painting.h"
#include "ComponentKit/Pickers/FramedMenu.h"
#include "ComponentKit/Pickers/TextDrawing.h"
#include "ComponentKit/SymbolRegistry.h"
#include "ComponentKit/Tokens.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace settingskitui {

using namespace componentkit;

namespace {

constexpr const char* kChevron = "chevron.up.chevron.down";
constexpr const char* kCheckmark = "checkmark";
// The menu's own text styles, which no token sets.
constexpr Font kEntryFont = Font::system(13, FontWeight::regular);
constexpr Font kEntryCaptionFont = Font::system(10, FontWeight::regular);
constexpr double kEntryLineSpacing = 2;
constexpr double kEntryPaddingH = 12;
constexpr double kEntryPaddingV = 4;
constexpr double kEntryCheckGap = 16;
constexpr double kCheckmarkSide = 12;

// Whole points, so that sizes and drawing agree.
double widthOf(const TextLook& text) { return std::ceil(textWidth(text.font, text.text)); }
double heightOf(const Font& font) { return std::ceil(lineHeight(font)); }

QString escapedForAction(const std::string& text) {
    // An action's text takes '&' as a mnemonic mark; the option's own '&' is a character.
    return QString::fromStdString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QColor menuBackground(platform::ColorScheme scheme) {
    return scheme == platform::ColorScheme::dark ? QColor(44, 44, 48) : QColor(246, 246, 247);
}

// The drawn entry of a menu: title, optional second line and the trailing checkmark. The menu
// keeps the one current entry, for the keyboard and the pointer alike (a pointer that rests
// where the menu opened moves nothing), and tells screen readers of it once: the entry itself
// never takes the focus.
class MenuEntryView final : public QWidget {
public:
    MenuEntryView(MenuSelectorEntry* action, QMenu* menu) : QWidget(menu), action_(action), menu_(menu) {
        setMouseTracking(true);
        setFocusPolicy(Qt::NoFocus);
        setAccessibleName(action->text());
        connect(menu, &QMenu::hovered, this, [this] { update(); });
    }

    QSize sizeHint() const override {
        const MenuEntryLook& look = action_->look();
        double width = widthOf(look.title);
        double height = heightOf(look.title.font);
        if (look.subtitle) {
            width = std::max(width, widthOf(*look.subtitle));
            height += look.lineSpacing + heightOf(look.subtitle->font);
        }
        // Every entry keeps room for a checkmark, so choosing does not change the menu's width.
        width += kEntryCheckGap + kCheckmarkSide;
        return QSize(int(std::ceil(width + 2 * kEntryPaddingH)), int(std::ceil(height + 2 * kEntryPaddingV)));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const MenuEntryLook& look = action_->look();
        const ColorContext colors = ColorContext::at(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Whatever the menu's style paints below, the entry stands on the scheme's background.
        painter.fillRect(rect(), menuBackground(colors.scheme));
        const bool highlighted = menu_->activeAction() == action_;
        // White on the accent reads at 4.5:1: the accent darkens as much as that takes.
        if (highlighted)
            fillRoundedRect(painter, QRectF(rect()).adjusted(4, 1, -4, -1), 4,
                            toQColor(legibleFill(Color::accent(), Color::white(), colors), colors));
        const QColor titleColor = highlighted ? QColor(Qt::white) : toQColor(look.title.color, colors);
        double y = kEntryPaddingV;
        const double textRight = width() - kEntryPaddingH - kEntryCheckGap - kCheckmarkSide;
        auto draw = [&](const TextLook& text, const QColor& color) {
            const double h = heightOf(text.font);
            drawLine(painter, QRectF(kEntryPaddingH, y, textRight - kEntryPaddingH, h), text.text, text.font, color);
            y += h + look.lineSpacing;
        };
        draw(look.title, titleColor);
        if (look.subtitle) {
            QColor caption = highlighted ? QColor(255, 255, 255, 200) : toQColor(look.subtitle->color, colors);
            draw(*look.subtitle, caption);
        }
        if (look.checked) {
            QRectF mark(width() - kEntryPaddingH - kCheckmarkSide, (height() - kCheckmarkSide) / 2, kCheckmarkSide,
                        kCheckmarkSide);
            SymbolRegistry::shared().paint(painter, mark, look.checkmark, titleColor);
        }
    }

    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) pressed_ = true;
        event->accept();
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        // Only a press that began on this entry chooses it: the release of the click that
        // opened the menu may land on an entry when the menu is shifted under the pointer.
        const bool pressedHere = std::exchange(pressed_, false);
        if (pressedHere && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) choose();
    }

    // Moves go on to the menu, which makes the entry under a moving pointer the current one.
    void mouseMoveEvent(QMouseEvent* event) override { event->ignore(); }

private:
    void choose() {
        // Close first: the choice may rebuild the menu and with it this entry.
        QPointer<QMenu> menu = qobject_cast<QMenu*>(parentWidget());
        QPointer<MenuSelectorEntry> action = action_;
        if (menu) menu->close();
        if (action) action->trigger();
    }

    MenuSelectorEntry* action_;
    QMenu* menu_;
    bool pressed_ = false;
};

}  // namespace

MenuSelectorTokens MenuSelectorTokens::read(EnvReader& env) {
    return {env(env::inlineCornerRadius), env(env::borderWidth), env(env::borderOpacity),
            env(env::fillOpacity),        env(env::spacing),     env(env::typography)};
}

MenuSelectorLook menuSelectorLook(const MenuSelectorTokens& t, const std::string& title, std::optional<double> width) {
    MenuSelectorLook look;
    look.title = TextLook{title, Font::system(t.typography.labelSize, FontWeight::medium), Color::primary()};
    look.chevron = kChevron;
    look.chevronFont = Font::system(t.typography.microSize, FontWeight::semibold);
    look.chevronColor = Color::secondary();
    look.spacing = t.spacing.xs + 2;
    look.minimumGap = t.spacing.xs;
    look.paddingH = t.spacing.sm + 2;
    look.paddingV = t.spacing.xs + 2;
    look.width = width;
    look.field.cornerRadius = t.cornerRadius;
    look.field.fill = ShapeStyle(Color::primary().opacity(t.fillOpacity * 4));
    look.field.stroke = StrokeLook{Color::primary().opacity(t.borderOpacity * 1.5), t.borderWidth, StrokePlacement::inside};
    return look;
}

MenuEntryLook menuEntryLook(const std::string& title, const std::optional<std::string>& subtitle, bool checked) {
    MenuEntryLook look;
    look.title = TextLook{title, kEntryFont, Color::primary()};
    if (subtitle) look.subtitle = TextLook{*subtitle, kEntryCaptionFont, Color::secondary()};
    look.lineSpacing = kEntryLineSpacing;
    look.checked = checked;
    look.checkmark = kCheckmark;
    return look;
}

MenuSelectorEntry::MenuSelectorEntry(const std::string& option, MenuEntryLook look, QObject* parent)
    : QWidgetAction(parent), option_(option), look_(std::move(look)) {
    setText(escapedForAction(look_.title.text));
}

struct SettingsMenuSelector::Metrics {
    double titleWidth = 0;    // room the title gets
    double chevronSide = 0;
    double contentHeight = 0;
    double width = 0;
    double height = 0;
};

SettingsMenuSelector::SettingsMenuSelector(Binding<std::string> selection, std::vector<std::string> options,
                                           std::optional<double> width, TitleFunction title, SubtitleFunction subtitle,
                                           QWidget* parent)
    : QWidget(parent),
      selection_(std::move(selection)),
      options_(std::move(options)),
      width_(width),
      title_(std::move(title)),
      subtitle_(std::move(subtitle)) {
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    env_ = new EnvReader(this);
    ring_ = new FocusRing(this);
    adoptAccessibility(this);
}

MenuSelectorLook SettingsMenuSelector::look() {
    return menuSelectorLook(MenuSelectorTokens::read(*env_), title_(selection_.get()), width_);
}

SettingsMenuSelector::Metrics SettingsMenuSelector::measure(const MenuSelectorLook& look) const {
    Metrics m;
    m.chevronSide = look.chevronFont.size;
    m.contentHeight = std::max(heightOf(look.title.font), m.chevronSide);
    const double chrome = 2 * look.paddingH + 2 * look.spacing + look.minimumGap + m.chevronSide;
    if (look.width) {
        m.width = *look.width;
        m.titleWidth = std::max(*look.width - chrome, 0.0);
    } else {
        m.titleWidth = widthOf(look.title);
        m.width = m.titleWidth + chrome;
    }
    m.height = m.contentHeight + 2 * look.paddingV;
    return m;
}

QString SettingsMenuSelector::shownTitle() {
    const MenuSelectorLook current = look();
    const Metrics m = measure(current);
    const QString title = QString::fromStdString(current.title.text);
    if (!current.width) return title;  // as wide as it needs: never cut
    return QFontMetricsF(toQFont(current.title.font)).elidedText(title, Qt::ElideRight, m.titleWidth);
}

QSize SettingsMenuSelector::sizeHint() const {
    const Metrics m = measure(const_cast<SettingsMenuSelector*>(this)->look());
    return QSize(int(std::ceil(std::max(m.width, 0.0))), int(std::ceil(m.height)));
}

QMenu* SettingsMenuSelector::menu() {
    if (menu_) menu_->deleteLater();
    auto* menu = new componentkit::FramedMenu(this);
    menu_ = menu;
    // The entries draw in the scheme's colours, so the menu takes the scheme's background.
    const QColor background = menuBackground(env_->read(env::colorScheme));
    QPalette palette = menu->palette();
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button}) palette.setColor(role, background);
    menu->setPalette(palette);
    const std::string chosen = selection_.get();
    for (const std::string& option : options_) {
        std::optional<std::string> subtitle;
        if (subtitle_) subtitle = subtitle_(option);
        auto* entry = new MenuSelectorEntry(option, menuEntryLook(title_(option), subtitle, option == chosen), menu);
        entry->setDefaultWidget(new MenuEntryView(entry, menu));
        connect(entry, &QAction::triggered, this, [this, option] {
            selection_.set(option);
            refresh();
        });
        menu->addAction(entry);
    }
    // The menu itself tells screen readers of each entry that becomes current, as its item.
    return menu;
}

void SettingsMenuSelector::refresh() {
    updateGeometry();
    update();
    notifyAccessibleValue(this);
}

void SettingsMenuSelector::openMenu() {
    QMenu* shown = menu();
    shown->popup(mapToGlobal(QPoint(0, height() + 2)));
    // The chosen entry is current when the menu opens, for the keyboard and for a reader.
    for (QAction* action : shown->actions()) {
        if (auto* entry = qobject_cast<MenuSelectorEntry*>(action); entry && entry->look().checked) shown->setActiveAction(entry);
    }
}

void SettingsMenuSelector::paintEvent(QPaintEvent*) {
    const MenuSelectorLook current = look();
    const Metrics m = measure(current);
    const ColorContext colors = ColorContext::read(*env_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF field(0, (height() - m.height) / 2, width(), m.height);
    paintShape(painter, field, current.field, colors);
    ring_->paint(painter, field, current.field.cornerRadius);
    const double middle = field.center().y();
    const QRectF title(current.paddingH, middle - m.contentHeight / 2, m.titleWidth, m.contentHeight);
    drawLine(painter, title, current.title.text, current.title.font, toQColor(current.title.color, colors));
    const QRectF chevron(field.right() - current.paddingH - m.chevronSide, middle - m.chevronSide / 2, m.chevronSide,
                         m.chevronSide);
    drawSymbol(painter, chevron, current.chevron, current.chevronFont, toQColor(current.chevronColor, colors));
}

void SettingsMenuSelector::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    openMenu();
}

void SettingsMenuSelector::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Down: openMenu(); return;
        default: QWidget::keyPressEvent(event);
    }
}

}  // namespace settingskitui
