/*
 * Builds a settings window's content: a sidebar, a detail pane (header, hairline, and a scroll
 * area around a content host), window buttons, and an outline widget stacked over all of them.
 * Tokens read from the environment feed settingsViewLook, which layout and painting call anew each
 * time, and readEnvironment reapplies sidebar metrics, padding and divider height whenever the
 * environment changes. Showing a section deletes the old content, asks the builder for new content
 * and, when animated, fades it in through an opacity effect driven by an animator.
 * updateWindowShape tracks whether the view fills a frameless window, and switches the chrome to
 * square corners and the window to opaque.
 */
#include "SettingsKitUI/SettingsView.h"

#include "ComponentKit/Accessibility/AccessibleControl.h"
#include "ComponentKit/Display/DisplayPainting.h"
#include "ComponentKit/Painting.h"
#include "ComponentKit/QtFrameClock.h"
#include "ComponentKit/SymbolRegistry.h"
#include "ComponentKit/TokenWrites.h"
#include "ComponentKit/Transaction.h"
#include "SettingsKitUI/SettingsSidebar.h"

#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QShowEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace settingskitui {

using namespace componentkit;
using settingskit::SettingsSection;

// Called on every layout and paint, so a token change shows once readEnvironment has stored the
// new tokens. The corner radius comes from the configuration, not the tokens; the dividers take
// the borderOpacity token, while the outline and header colours use fixed opacities of the primary
// colour.
SettingsViewLook settingsViewLook(const SettingsViewTokens& tokens, double windowCornerRadius) {
    const Color primary = Color::primary();
    SettingsViewLook look;
    look.cornerRadius = windowCornerRadius;
    look.outline = StrokeLook{primary.opacity(0.12), tokens.borderWidth, StrokePlacement::inside};
    look.trafficLightsLeft = tokens.horizontalPadding;
    look.sidebarWidth = SettingsSidebar::kWidth;
    look.sidebarTopInset = SettingsSidebar::kTopInset;
    look.sidebarPadding = tokens.horizontalPadding;
    look.rowGap = tokens.spacing.xs;
    look.dividerColor = primary.opacity(tokens.borderOpacity);
    look.dividerWidth = tokens.borderWidth;
    look.headerTile = ShapeLook{tokens.inlineCornerRadius, ShapeStyle(primary.opacity(0.12)),
                                StrokeLook{primary.opacity(0.14), tokens.borderWidth, StrokePlacement::inside}};
    // The symbol is drawn in a square as wide as this font's size, centred in the 20-point tile.
    look.headerSymbolFont = Font::system(tokens.typography.microSize, FontWeight::semibold);
    look.headerSymbolColor = primary.opacity(0.95);
    look.headerTitleFont = Font::system(tokens.typography.titleSize, FontWeight::semibold);
    look.headerTitleColor = primary.opacity(0.96);
    look.headerGap = tokens.spacing.sm;
    look.headerPaddingH = tokens.spacing.xl;
    look.headerPaddingV = tokens.spacing.lg;
    look.contentPadding = tokens.spacing.xl;
    look.selectionAnimation = tokens.motionFast;
    return look;
}

TrafficLights* makeSettingsTrafficLights(const SettingsWindowServices& services, QWidget* parent) {
    return new TrafficLights(services.windows, services.loop, TrafficLights::Actions{}, parent);
}

EnvChain settingsStyleWrites(const Color& tint) {
    return EnvChain().write(env::tintColor, tint).then(componentkit::writes::componentPreset(ComponentPreset::settings));
}

TransparentWindowModifier* transparentSettingsWindow(QWidget* content, WindowLocator& locator, platform::MainLoop& loop) {
    return transparentWindow(content, locator, loop);
}

namespace {

// The shown section's icon tile and title: the page's heading to a screen reader.
class SectionHeader final : public QWidget, public componentkit::AccessibleControl {
public:
    // The header stays as tall as its size hint and takes whatever width the detail pane gives it.
    explicit SectionHeader(const SettingsView& view, QWidget* parent) : QWidget(parent), view_(view) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        componentkit::adoptAccessibility(this);
    }
    QAccessible::Role accessibleRole() override { return QAccessible::Heading; }

    // updateGeometry is needed because the size hint depends on the title's width.
    void setSection(std::string title, std::string icon) {
        title_ = QString::fromStdString(title);
        icon_ = std::move(icon);
        setAccessibleName(title_);
        updateGeometry();
        update();
    }
    const QString& title() const { return title_; }

    QSize sizeHint() const override {
        const SettingsViewLook look = view_.look();
        QFontMetricsF metrics(toQFont(look.headerTitleFont));
        const double height = std::max(SettingsViewLook::kHeaderTileSize, metrics.height()) + 2 * look.headerPaddingV;
        const double width = 2 * look.headerPaddingH + SettingsViewLook::kHeaderTileSize + look.headerGap +
                             metrics.horizontalAdvance(title_);
        return QSize(ceilExtent(width), ceilExtent(height));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const SettingsViewLook look = view_.look();
        const ColorContext colors = ColorContext::at(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        constexpr double tileSize = SettingsViewLook::kHeaderTileSize;
        // The tile is centred vertically, whatever height the layout gives the header.
        const QRectF tile(look.headerPaddingH, height() / 2.0 - tileSize / 2, tileSize, tileSize);
        paintShape(painter, tile, look.headerTile, colors);
        const double glyph = look.headerSymbolFont.size;
        SymbolRegistry::shared().paint(painter,
                                       QRectF(tile.center().x() - glyph / 2, tile.center().y() - glyph / 2, glyph, glyph),
                                       icon_, toQColor(look.headerSymbolColor, colors));
        const double left = tile.right() + look.headerGap;
        // The title starts after the tile and gap and stops headerPaddingH short of the right
        // edge. On a narrow header the width is clamped at 0, and the title is elided to fit the
        // space that is left.
        const QRectF text(left, 0, std::max(0.0, width() - look.headerPaddingH - left), height());
        painter.setFont(toQFont(look.headerTitleFont));
        painter.setPen(toQColor(look.headerTitleColor, colors));
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         QFontMetricsF(painter.font()).elidedText(title_, Qt::ElideRight, text.width()));
    }

private:
    const SettingsView& view_;
    QString title_;
    std::string icon_;
};

// A horizontal hairline as thick as the border width, which may be a fraction of a point.
class Hairline final : public QWidget {
public:
    explicit Hairline(const SettingsView& view, QWidget* parent) : QWidget(parent), view_(view) {}

    // The widget is at least one pixel tall and rounds a fractional width up: 0.5 gives 1, 1.5
    // gives 2, and 0 still gives 1.
    void refit() { setFixedHeight(std::max(1, int(std::ceil(view_.look().dividerWidth)))); }

protected:
    void paintEvent(QPaintEvent*) override {
        const SettingsViewLook look = view_.look();
        QPainter painter(this);
        // Only the top dividerWidth of the widget is filled, so a 0.5 width paints half of a
        // one-pixel row.
        painter.fillRect(QRectF(0, 0, width(), look.dividerWidth), toQColor(look.dividerColor, ColorContext::at(this)));
    }

private:
    const SettingsView& view_;
};

// Over everything: clears what lies outside the rounded corners, then draws the outline.
class WindowOutline final : public QWidget {
public:
    explicit WindowOutline(const SettingsView& view, QWidget* parent) : QWidget(parent), view_(view) {
        // The outline is raised over every sibling, so it must let clicks through to the sidebar,
        // buttons and content beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const SettingsViewLook look = view_.look();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Only a clear window shows through the corners; inside an opaque one, clearing would
        // punch holes through whatever is drawn behind the view.
        if (window()->testAttribute(Qt::WA_TranslucentBackground)) {
            QPainterPath outside;
            outside.addRect(rect());
            // The whole rectangle minus the rounded one leaves just the four corner wedges.
            outside = outside.subtracted(roundedRectPath(rect(), look.cornerRadius));
            // Clear mode makes those pixels fully transparent instead of blending over them;
            // SourceOver is then restored for the outline stroke.
            painter.setCompositionMode(QPainter::CompositionMode_Clear);
            painter.fillPath(outside, Qt::transparent);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        // The radius matches the one SettingsView::paintEvent uses for the background, so outline
        // and fill meet at square or rounded corners alike.
        strokeInside(painter, rect(), view_.squareWindow() ? 0 : look.cornerRadius, look.outline.width,
                     toQColor(look.outline.color, ColorContext::at(this)));
    }

private:
    const SettingsView& view_;
};

// Used on the scroll area, its viewport and the content host, so the view's material background
// shows through the detail pane.
void makeTransparent(QWidget* widget) {
    widget->setAutoFillBackground(false);
    widget->setAttribute(Qt::WA_NoSystemBackground);
    widget->setAttribute(Qt::WA_TranslucentBackground);
}

}  // namespace

SettingsView::SettingsView(std::shared_ptr<const settingskit::SettingsConfiguration> configuration,
                           ContentBuilder content, SettingsWindowServices services, QWidget* parent)
    : QWidget(parent),
      configuration_(std::move(configuration)),
      contentBuilder_(std::move(content)),
      env_(this, [this] { readEnvironment(); }),
      contentOpacity_(frameClockFor(this), 1) {
    sections_ = configuration_->sections();
    // An empty list, or a null first entry, leaves no selection, and showSection then hides the
    // detail pane.
    selectedID_ = sections_.empty() || !sections_.front() ? std::string() : sections_.front()->id();

    // Only the sidebar and content host get the preset, so the header and hairline, which are
    // built on the view's side, read the enclosing tokens.
    const EnvChain preset = componentkit::writes::componentPreset(ComponentPreset::settings);
    sidebar_ = new SettingsSidebar(this);
    EnvScope::on(sidebar_).append(preset);
    // Clicks go through select, so clicking the row already shown does nothing.
    sidebar_->setOnClicked([this](const std::string& id) { select(id); });

    detail_ = new QWidget(this);
    auto* detailLayout = new QVBoxLayout(detail_);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailLayout->setSpacing(0);
    // header_ and divider_ are stored as QWidget*, and showSection and readEnvironment cast them
    // back to these exact types.
    header_ = new SectionHeader(*this, detail_);
    auto* divider = new Hairline(*this, detail_);
    divider_ = divider;
    scroll_ = new QScrollArea(detail_);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content host follows the viewport's width, so with the horizontal bar off it can only
    // grow downward.
    scroll_->setWidgetResizable(true);
    // Tab goes through the controls inside, and the area scrolls to each; it is no stop itself.
    scroll_->setFocusPolicy(Qt::NoFocus);
    makeTransparent(scroll_);
    makeTransparent(scroll_->viewport());
    contentHost_ = new QWidget;
    EnvScope::on(contentHost_).append(preset);
    auto* hostLayout = new QVBoxLayout(contentHost_);
    hostLayout->setSpacing(0);
    // The stretch keeps a short page at the top; showSection inserts each page at index 0, above
    // it.
    hostLayout->addStretch(1);
    scroll_->setWidget(contentHost_);
    // After setWidget(), which turns the widget's background filling on.
    makeTransparent(contentHost_);
    detailLayout->addWidget(header_);
    detailLayout->addWidget(divider);
    detailLayout->addWidget(scroll_, 1);

    lights_ = makeSettingsTrafficLights(services, this);
    // The outline is the last child built; readEnvironment treats a non-null outline_ as meaning
    // every child exists.
    outline_ = new WindowOutline(*this, this);
    plainWindow(this, services.windows);
    // Kept for updateWindowShape, which looks up the hosting window through it.
    windows_ = &services.windows;

    // The effect is removed once the value reaches 1 and no animation is running, so a settled
    // page is drawn without it. With no effect, the callback does nothing.
    contentOpacity_.setOnChange([this](double value) {
        if (!fade_) return;
        fade_->setOpacity(value);
        if (value >= 1 && !contentOpacity_.isAnimating()) {
            contentHost_->setGraphicsEffect(nullptr);  // deletes the effect
            fade_ = nullptr;
        }
    });

    // Run explicitly because any call made during construction stopped early at the outline_
    // check.
    readEnvironment();
    sidebar_->setSections(sections_, selectedID_);
    // The first page appears at full opacity, without a fade.
    showSection(false);
}

SettingsView::~SettingsView() = default;

void SettingsView::readEnvironment() {
    tokens_ = SettingsViewTokens::read(env_);
    ColorContext::read(env_);
    env_(env::frameClock);
    contentOpacity_.setClock(frameClockFor(this));
    // Without this check, an environment change during construction would reach children that do
    // not exist yet.
    if (!outline_) return;  // still being built
    const SettingsViewLook look = this->look();
    sidebar_->setMetrics(look.sidebarPadding, look.rowGap);
    const int padding = int(std::lround(look.contentPadding));
    contentHost_->layout()->setContentsMargins(padding, padding, padding, padding);
    // The cast holds because divider_ is always the Hairline built in the constructor.
    static_cast<Hairline*>(divider_)->refit();
    header_->updateGeometry();
    layoutChildren();
    update();
}

void SettingsView::layoutChildren() {
    const SettingsViewLook look = this->look();
    // The sidebar width is truncated and the detail pane's left edge is rounded up: with a
    // 180-point sidebar and a 0.5 divider the pane starts at 181. This leaves the divider column
    // painted by paintEvent uncovered.
    const int sidebarWidth = int(look.sidebarWidth);
    sidebar_->setGeometry(0, 0, sidebarWidth, height());
    const int detailLeft = int(std::ceil(look.sidebarWidth + look.dividerWidth));
    detail_->setGeometry(detailLeft, 0, std::max(0, width() - detailLeft), height());
    const QSize lights = lights_->sizeHint();
    lights_->setGeometry(int(std::lround(look.trafficLightsLeft)), int(SettingsViewLook::kTrafficLightsTop),
                         lights.width(), lights.height());
    outline_->setGeometry(rect());
    // Raising the outline last puts it above the buttons, and both above the sidebar and detail
    // pane.
    lights_->raise();
    outline_->raise();
}

void SettingsView::resizeEvent(QResizeEvent*) {
    layoutChildren();
    updateWindowShape();
}

// The view may only be inside its final window once shown, so the shape is checked again here.
void SettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateWindowShape();
}

void SettingsView::updateWindowShape() {
    // A window without the window manager's frame shows the view's corners only where the
    // desktop composites a clear window; elsewhere the clear corners come out black, and a
    // window cut to them is left with the window manager's borders there. Nothing blurs behind
    // a window on these desktops anyway: such a window is opaque, square and drawn to its edges.
    QWidget* top = window();
    // A view that is itself the top window never counts; equal sizes mean nothing surrounds the
    // view in its window.
    const bool fills = top != this && top->size() == size();
    const bool square = fills && top->windowFlags().testFlag(Qt::FramelessWindowHint) && !size().isEmpty();
    if (square) {
        if (componentkit::Window* port = windows_ ? windows_->windowFor(top) : nullptr) {
            // The window is made opaque only when it is not already.
            if (!port->attributes().isOpaque) port->setOpaque(true);
        }
    }
    // Both the view and the outline read squareWindow_, so both repaint, and only when it changes.
    if (square != squareWindow_) {
        squareWindow_ = square;
        update();
        if (outline_) outline_->update();
    }
}

void SettingsView::paintEvent(QPaintEvent*) {
    const SettingsViewLook look = this->look();
    const ColorContext colors = ColorContext::read(env_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A square window is filled to its edges.
    fillRoundedRect(painter, rect(), squareWindow_ ? 0 : look.cornerRadius, toQColor(look.background, colors));
    // The view paints the vertical divider itself, in the gap that layoutChildren leaves between
    // the sidebar and the detail pane.
    painter.fillRect(QRectF(look.sidebarWidth, 0, look.dividerWidth, height()), toQColor(look.dividerColor, colors));
}

// Null entries are skipped and the first match wins; with no match the result is null.
std::shared_ptr<const SettingsSection> SettingsView::findSection(const std::string& id) const {
    for (const auto& section : sections_) {
        if (section && section->id() == id) return section;
    }
    return nullptr;
}

void SettingsView::select(const std::string& sectionID) {
    if (sectionID == selectedID_) return;
    // The selection and page change run in a motionFast animation transaction; the content's fade
    // is driven separately by showSection(true).
    withAnimation(tokens_.motionFast, [&] {
        selectedID_ = sectionID;
        sidebar_->setSelectedID(selectedID_);
        showSection(true);
    });
}

void SettingsView::reloadSections() {
    sections_ = configuration_->sections();
    sidebar_->setSections(sections_, selectedID_);
    auto section = findSection(selectedID_);
    // The same section object means nothing changed.
    if (section == shown_) return;
    // A new section object with the same title and icon is adopted without rebuilding, so the page
    // already on screen stays, built from the earlier object.
    if (section && shown_ && section->title() == shown_->title() && section->icon() == shown_->icon()) {
        shown_ = section;
        return;
    }
    // Otherwise the page is rebuilt without a fade; if the selected section is gone, showSection
    // hides the detail pane.
    showSection(false);
}

void SettingsView::showSection(bool animated) {
    // Deleting the old page also removes it from the host's layout; only one section's content
    // exists at a time.
    delete content_;
    content_ = nullptr;
    shown_ = findSection(selectedID_);
    if (!shown_) {
        detail_->hide();
        return;
    }
    static_cast<SectionHeader*>(header_)->setSection(shown_->title(), shown_->icon());
    // With no builder, or one that returns null, the host holds only its stretch under the new
    // header.
    content_ = contentBuilder_ ? contentBuilder_(*shown_) : nullptr;
    if (content_) {
        auto* layout = static_cast<QVBoxLayout*>(contentHost_->layout());
        layout->insertWidget(0, content_, 0, Qt::AlignTop);
    }
    // Every newly shown page starts scrolled to the top.
    scroll_->verticalScrollBar()->setValue(0);
    detail_->show();
    if (!animated) {
        contentOpacity_.jumpTo(1);
        return;
    }
    // An effect left over from a fade still running is reused rather than replaced.
    if (!fade_) {
        fade_ = new QGraphicsOpacityEffect(contentHost_);
        contentHost_->setGraphicsEffect(fade_);
    }
    contentOpacity_.jumpTo(0);
    // The effect is set to 0 directly as well as through the animator, so the new page starts
    // hidden.
    fade_->setOpacity(0);
    contentOpacity_.animateTo(1, tokens_.motionFast);
}

}  // namespace settingskitui
