/*
 * Draws a keyboard layout as clickable caps sized to the available width, marks mapped keys and
 * the selected key, and can show a legend of mapped keys and a panel to assign or clear the
 * selected key's action. keyUnitWidth finds the largest letter-key width that fits.
 * keyboardGeometry turns that unit into one frame per key in allKeys order. The buttons, created
 * in that same order, take their frames and caps by index. A resize recomputes the unit and relays
 * out the keys only if it changed. A click sets the selection binding, refreshes the caps,
 * rebuilds the panels, then calls the tap callback.
 */
#include "HotkeyKit/Views/KeyboardMappingView.h"

#include "ComponentKit/Buttons/Button.h"
#include "ComponentKit/Forms/FormSupport.h"
#include "ComponentKit/Painting.h"
#include "ComponentKit/Tokens.h"
#include "HotkeyKit/Views/ViewSupport.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <unordered_set>

namespace hotkeykit {

using namespace componentkit;

namespace {

// Legend and panel caps are a fixed 36 × 28, so their views are 36 × 30.
constexpr double kLegendCapWidth = 36;
constexpr double kLegendCapHeight = 28;
constexpr int kColumnSpacing = 12;

// A row's width in points as a × unit + b: each key spans its units with the spacing between
// them, gaps span bare units, and neighbouring items are one spacing apart.
struct Linear {
    double a = 0;
    double b = 0;
    double at(double unit) const { return a * unit + b; }
};

// For example, Tab 1.5 + twelve letters + backslash 1.5 with spacing s gives a = 15 and b = 0.5s +
// 0.5s (inside the wide keys) + 13s (between 14 items) = 14s.
Linear rowLinear(const KeyboardLayout::Row& row, double spacing) {
    Linear line;
    for (const KeyboardLayout::Item& item : row.items) {
        if (const auto* key = std::get_if<KeyboardLayout::Key>(&item)) {
            line.a += key->widthUnits;
            line.b += (key->widthUnits - 1) * spacing;
        } else if (const auto* gap = std::get_if<KeyboardLayout::Gap>(&item)) {
            line.a += gap->widthUnits;
        } else if (const auto* stack = std::get_if<KeyboardLayout::Stack>(&item)) {
            // Starts at one unit, matching keyWidth's floor, so the column counted here equals the
            // column keyboardGeometry places.
            double widest = 1;
            for (const KeyboardLayout::Key& key : stack->keys) widest = std::max(widest, key.widthUnits);
            line.a += widest;
            line.b += (widest - 1) * spacing;
        }
    }
    // n items have n − 1 spacings between them. An empty row adds nothing and stays at a = b = 0.
    if (!row.items.empty()) line.b += double(row.items.size() - 1) * spacing;
    return line;
}

double keyWidth(double widthUnits, double unit, double spacing) {
    // A key of several units also covers the spacings it spans. For example, with unit 40 and
    // spacing 4, a 2-unit key is 84 wide. The result is never narrower than one unit.
    return std::max(unit, widthUnits * unit + (widthUnits - 1) * spacing);
}

// A rounded box in the control background behind its children.
class Box final : public QWidget {
public:
    Box(double radius, QWidget* parent) : QWidget(parent), radius_(radius) { env_ = new EnvReader(this); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The colour is looked up from the environment's scheme on every paint, so a scheme change
        // shows on the next repaint.
        fillRoundedRect(painter, QRectF(rect()), radius_,
                        toQColor(controlBackground((*env_)(env::colorScheme)), ColorContext::read(*env_)));
    }

private:
    double radius_;
    EnvReader* env_;
};

// A cap that is only shown: the legend's and the selection panel's.
class CapItem final : public QWidget {
public:
    CapItem(KeyboardLayoutKeyView cap, QWidget* parent) : QWidget(parent), cap_(std::move(cap)) {
        env_ = new EnvReader(this);
        const LayoutKeyCapLook look = layoutKeyCapLook(cap_);
        // The fixed size comes from the look, which is 2 points taller than the cap.
        setFixedSize(ceilPoints(look.width), ceilPoints(look.height));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintLayoutKeyCap(painter, layoutKeyCapLook(cap_), ColorContext::read(*env_));
    }

private:
    KeyboardLayoutKeyView cap_;
    EnvReader* env_;
};

TextItem* textItem(QWidget* parent, std::string text, Font font, Color color) {
    auto* item = new TextItem(parent);
    item->setLook({std::move(text), font, color});
    return item;
}

// Localises a UTF-8 key and returns the result as a std::string for TextItem.
std::string text(const char* key) { return localized(QString::fromUtf8(key)).toStdString(); }

}  // namespace

KeyMappings mappingsByKey(const std::vector<KeyboardKeyMapping>& mappings) {
    KeyMappings result;
    // insert_or_assign means a later mapping for the same key code replaces an earlier one: the
    // last mapping wins.
    for (const KeyboardKeyMapping& mapping : mappings) result.insert_or_assign(mapping.keyCode, mapping);
    return result;
}

// Used whenever a layout key has no label of its own, and for every legend and panel cap. Keys not
// listed here fall through to glyph(key).
std::string defaultKeyLabel(KeyCode key) {
    switch (key) {
        case KeyCode::returnKey: return "⏎";
        case KeyCode::tab: return "⇥";
        case KeyCode::space: return "Space";
        case KeyCode::deleteKey: return "⌫";
        // The modifiers by the names Linux desktops print on them.
        case KeyCode::command:
        case KeyCode::rightCommand: return "Super";
        case KeyCode::shift:
        case KeyCode::rightShift: return "Shift";
        case KeyCode::capsLock: return "⇪";
        case KeyCode::option:
        case KeyCode::rightOption: return "Alt";
        case KeyCode::control:
        case KeyCode::rightControl: return "Ctrl";
        case KeyCode::forwardDelete: return "⌦";
        case KeyCode::leftArrow: return "←";
        case KeyCode::rightArrow: return "→";
        case KeyCode::downArrow: return "↓";
        case KeyCode::upArrow: return "↑";
        // The keypad's digits and equals sign, whose glyphs are their long name tokens.
        case KeyCode::keypad0: return "0";
        case KeyCode::keypad1: return "1";
        case KeyCode::keypad2: return "2";
        case KeyCode::keypad3: return "3";
        case KeyCode::keypad4: return "4";
        case KeyCode::keypad5: return "5";
        case KeyCode::keypad6: return "6";
        case KeyCode::keypad7: return "7";
        case KeyCode::keypad8: return "8";
        case KeyCode::keypad9: return "9";
        case KeyCode::keypadEquals: return "=";
        default: return std::string(glyph(key));
    }
}

// Feeds the panel title and the accessibility label, for example "Selected Key: Left Alt".
std::string keyName(KeyCode key) {
    // The names a PC keyboard prints, with the side where a key has two.
    switch (key) {
        case KeyCode::returnKey: return "Enter";
        case KeyCode::deleteKey: return "Backspace";
        case KeyCode::forwardDelete: return "Delete";
        case KeyCode::capsLock: return "Caps Lock";
        case KeyCode::escape: return "Esc";
        case KeyCode::function: return "Fn";
        case KeyCode::keypadEnter: return "Keypad Enter";
        case KeyCode::command: return "Left Super";
        case KeyCode::rightCommand: return "Right Super";
        case KeyCode::option: return "Left Alt";
        case KeyCode::rightOption: return "Right Alt";
        case KeyCode::control: return "Left Ctrl";
        case KeyCode::rightControl: return "Right Ctrl";
        case KeyCode::shift: return "Left Shift";
        case KeyCode::rightShift: return "Right Shift";
        default: return std::string(displayName(key));
    }
}

std::string keyAccessibilityLabel(KeyCode key, const KeyboardKeyMapping* mapping) {
    std::string label = keyName(key);
    // For example, Enter with a mapping titled Open gives "Enter key, mapped to Open". With no
    // mapping it gives "Enter key".
    if (mapping) return label + " key, mapped to " + mapping->title;
    return label + " key";
}

// Follows the layout's reading order. A key that appears twice in the layout is listed once, and
// mappings for keys that are not in the layout are left out.
std::vector<KeyboardKeyMapping> legendMappings(const KeyboardLayout& layout, const KeyMappings& mappings) {
    std::vector<KeyboardKeyMapping> result;
    std::unordered_set<KeyCode> seen;
    for (const KeyboardLayout::Key& key : layout.allKeys()) {
        if (!seen.insert(key.keyCode).second) continue;
        if (auto found = mappings.find(key.keyCode); found != mappings.end()) result.push_back(found->second);
    }
    return result;
}

double keyUnitWidth(const KeyboardLayout& layout, double width, const KeyboardMetrics& metrics) {
    // `!(width > 0)` also catches NaN as well as zero and negative widths.
    if (!(width > 0) || layout.sections.empty()) return metrics.minKeyUnitWidth;
    // The box is as wide as the sum of each section's widest row, and a sum of maxima is the
    // largest sum over one row per section: the unit must fit every such choice.
    const double available = width - 2 * metrics.keyboardPadding -
                             double(layout.sections.size() - 1) * metrics.sectionSpacing;
    // Starts from one zero sum and extends every sum by each row of the next section, forming the
    // cross product. Two sections of 6 and 5 rows give 30 choices.
    std::vector<Linear> choices{Linear{}};
    for (const KeyboardLayout::Section& section : layout.sections) {
        std::vector<Linear> next;
        for (const Linear& sum : choices) {
            for (const KeyboardLayout::Row& row : section.rows) {
                const Linear line = rowLinear(row, metrics.keySpacing);
                next.push_back({sum.a + line.a, sum.b + line.b});
            }
        }
        // A section with no rows leaves the choices as they were instead of emptying them.
        if (!next.empty()) choices = std::move(next);
    }
    double unit = std::numeric_limits<double>::infinity();
    for (const Linear& choice : choices) {
        // Each choice needs a × unit + b ≤ available, so unit ≤ (available − b) / a. The smallest
        // bound fits all choices. For example, available 660, a = 15, b = 56 gives about 40.27.
        // Choices with no width set no bound.
        if (choice.a > 0) unit = std::min(unit, (available - choice.b) / choice.a);
    }
    // When no choice has any width, the unit is still infinite and the minimum is used.
    if (!std::isfinite(unit)) return metrics.minKeyUnitWidth;
    // Below the minimum the keyboard simply grows wider than offered. relayoutKeys uses the
    // geometry at this minimum as the box's minimum width.
    return std::max(metrics.minKeyUnitWidth, unit);
}

KeyboardGeometry keyboardGeometry(const KeyboardLayout& layout, double unit, const KeyboardMetrics& metrics) {
    KeyboardGeometry geometry;
    geometry.unit = unit;
    const double spacing = metrics.keySpacing;
    // A key's view is 2 points taller than its cap; a stack's two half caps fill one row.
    const double rowHeight = unit + 2;
    double sectionX = metrics.keyboardPadding;
    double tallest = 0;
    for (std::size_t s = 0; s < layout.sections.size(); ++s) {
        const KeyboardLayout::Section& section = layout.sections[s];
        const std::size_t first = geometry.keys.size();
        double sectionWidth = 0;
        for (std::size_t r = 0; r < section.rows.size(); ++r) {
            // Rows sit at a fixed pitch. For example, with padding 12, unit 40 and row spacing 6,
            // row 2 starts at 12 + 2 × 48 = 108.
            const double y = metrics.keyboardPadding + double(r) * (rowHeight + metrics.rowSpacing);
            double x = sectionX;
            for (std::size_t i = 0; i < section.rows[r].items.size(); ++i) {
                if (i > 0) x += spacing;
                const KeyboardLayout::Item& item = section.rows[r].items[i];
                if (const auto* key = std::get_if<KeyboardLayout::Key>(&item)) {
                    const double w = keyWidth(key->widthUnits, unit, spacing);
                    // The frame is the cap only. relayoutKeys adds the 2 points for the base when
                    // sizing the button.
                    geometry.keys.push_back({*key, QRectF(x, y, w, unit)});
                    x += w;
                } else if (const auto* gap = std::get_if<KeyboardLayout::Gap>(&item)) {
                    x += gap->widthUnits * unit;
                } else if (const auto* stack = std::get_if<KeyboardLayout::Stack>(&item)) {
                    double column = unit;
                    for (const KeyboardLayout::Key& key : stack->keys) {
                        column = std::max(column, keyWidth(key.widthUnits, unit, spacing));
                    }
                    // With unit 40, each half cap is 19 high. The second starts at y + 21, so its
                    // 21-point view ends at y + 42, the full row height.
                    const double capHeight = (unit - 2) / 2;
                    double keyY = y;
                    for (const KeyboardLayout::Key& key : stack->keys) {
                        const double w = keyWidth(key.widthUnits, unit, spacing);
                        // Narrower keys are centred horizontally within the stack's column.
                        geometry.keys.push_back({key, QRectF(x + (column - w) / 2, keyY, w, capHeight)});
                        keyY += capHeight + 2;
                    }
                    x += column;
                }
            }
            // The section is as wide as its widest row's right end.
            sectionWidth = std::max(sectionWidth, x - sectionX);
        }
        // An inverted T: the up arrow goes over the down arrow of a later row.
        auto up = std::find_if(geometry.keys.begin() + first, geometry.keys.end(), [](const PlacedKey& placed) {
            return placed.key.keyCode == KeyCode::upArrow;
        });
        auto down = std::find_if(geometry.keys.begin() + first, geometry.keys.end(), [](const PlacedKey& placed) {
            return placed.key.keyCode == KeyCode::downArrow;
        });
        // Acts only when the down arrow lies entirely below the up arrow. In the compact layout's
        // stack both share a column, so the up arrow keeps its x.
        if (up != geometry.keys.end() && down != geometry.keys.end() && down->frame.top() > up->frame.bottom()) {
            up->frame.moveLeft(down->frame.left() + (down->frame.width() - up->frame.width()) / 2);
            // Moving the up arrow right can push it past the row's end, so the section width is
            // extended to cover it.
            sectionWidth = std::max(sectionWidth, up->frame.right() - sectionX);
        }
        const double rows = double(section.rows.size());
        // The tallest section sets the keyboard's height. A section with no rows counts as 0.
        tallest = std::max(tallest, rows > 0 ? rows * rowHeight + (rows - 1) * metrics.rowSpacing : 0);
        // Section spacing goes only between sections, not after the last one.
        sectionX += sectionWidth + (s + 1 < layout.sections.size() ? metrics.sectionSpacing : 0);
    }
    geometry.width = sectionX + metrics.keyboardPadding;
    geometry.height = tallest + 2 * metrics.keyboardPadding;
    return geometry;
}

KeyboardMappingView::KeyboardMappingView(KeyboardLayout layout, const std::vector<KeyboardKeyMapping>& mappings,
                                         std::vector<KeyboardMappingAction> availableActions,
                                         Binding<std::optional<KeyCode>> selectedKey, bool showsLegend,
                                         KeyCallback onKeyTap, AssignCallback onAssignAction,
                                         KeyCallback onClearAction, QWidget* parent)
    : QWidget(parent),
      layout_(std::move(layout)),
      mappings_(mappingsByKey(mappings)),
      actions_(std::move(availableActions)),
      selectedKey_(std::move(selectedKey)),
      showsLegend_(showsLegend),
      onKeyTap_(std::move(onKeyTap)),
      onAssignAction_(std::move(onAssignAction)),
      onClearAction_(std::move(onClearAction)),
      unit_(metrics_.minKeyUnitWidth),
      presenter_(std::make_unique<QtMenuPresenter>()) {
    // Caps and panel caps both carry the colour scheme, so an environment change refreshes both.
    env_ = new EnvReader(this, [this] {
        updateCaps();
        rebuildPanels();
    });
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(kColumnSpacing);
    column_->setAlignment(Qt::AlignTop);
    keyboard_ = new Box(10, this);
    column_->addWidget(keyboard_);
    // One button per allKeys entry, in order, so button i is paired with keyboardGeometry's key i.
    // Each click captures its own key code.
    for (const KeyboardLayout::Key& key : layout_.allKeys()) {
        auto* button = new LayoutKeyButton(keyboard_);
        const KeyCode code = key.keyCode;
        connect(button, &QAbstractButton::clicked, this, [this, code] { keyClicked(code); });
        buttons_.push_back(button);
    }
    // relayoutKeys calls updateCaps, which reads env_, so env_ has to be created before this call.
    relayoutKeys();
    rebuildPanels();
}

KeyboardMappingView::~KeyboardMappingView() = default;

void KeyboardMappingView::setMenuPresenter(std::unique_ptr<MenuPresenter> presenter) {
    presenter_ = std::move(presenter);
}

LayoutKeyButton* KeyboardMappingView::keyButton(KeyCode key) const {
    // Returns the first button whose key has this code, or null if the layout lacks it.
    const std::vector<KeyboardLayout::Key> keys = layout_.allKeys();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].keyCode == key) return buttons_[i];
    }
    return nullptr;
}

void KeyboardMappingView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    measuredWidth_ = event->size().width();
    const double unit = hotkeykit::keyUnitWidth(layout_, measuredWidth_, metrics_);
    // Exact comparison: relayout happens only when the unit really changed. A resize that stays at
    // the minimum unit only records the width.
    if (unit != unit_) {
        unit_ = unit;
        relayoutKeys();
    }
}

void KeyboardMappingView::relayoutKeys() {
    const KeyboardGeometry geometry = keyboardGeometry(layout_, unit_, metrics_);
    // The geometry at the smallest unit gives the box's minimum width.
    const KeyboardGeometry smallest = keyboardGeometry(layout_, metrics_.minKeyUnitWidth, metrics_);
    // The box takes the width offered, and never less than its keys need at the smallest unit.
    keyboard_->setMinimumWidth(ceilPoints(smallest.width));
    keyboard_->setFixedHeight(ceilPoints(geometry.height));
    for (std::size_t i = 0; i < buttons_.size() && i < geometry.keys.size(); ++i) {
        const QRectF frame = geometry.keys[i].frame;
        // The origin is rounded to the nearest point, the size is rounded up, and the height gains
        // 2 for the base strip.
        buttons_[i]->setGeometry(QRect(QPoint(int(std::lround(frame.x())), int(std::lround(frame.y()))),
                                       QSize(ceilPoints(frame.width()), ceilPoints(frame.height() + 2))));
    }
    updateCaps();
    updateGeometry();
}

void KeyboardMappingView::updateCaps() {
    const KeyboardGeometry geometry = keyboardGeometry(layout_, unit_, metrics_);
    const std::optional<KeyCode> selected = selectedKey_.get();
    const platform::ColorScheme scheme = (*env_)(env::colorScheme);
    for (std::size_t i = 0; i < buttons_.size() && i < geometry.keys.size(); ++i) {
        const KeyboardLayout::Key& key = geometry.keys[i].key;
        const auto mapping = mappings_.find(key.keyCode);
        const bool mapped = mapping != mappings_.end();
        // Width and height come from the placed frame, so stacked keys get half-height caps. A key
        // with no label falls back to defaultKeyLabel.
        buttons_[i]->setCap({key.label.value_or(defaultKeyLabel(key.keyCode)), geometry.keys[i].frame.width(),
                             geometry.keys[i].frame.height(), key.isModifier, mapped, selected == key.keyCode, scheme});
        buttons_[i]->setAccessibleName(
            QString::fromStdString(keyAccessibilityLabel(key.keyCode, mapped ? &mapping->second : nullptr)));
    }
}

void KeyboardMappingView::keyClicked(KeyCode key) {
    // The binding is set first so the caps and the panel rebuilt below read the new selection. The
    // tap callback runs last.
    selectedKey_.set(key);
    refresh();
    if (onKeyTap_) onKeyTap_(key);
}

void KeyboardMappingView::refresh() {
    updateCaps();
    rebuildPanels();
}

bool KeyboardMappingView::showsLegendBox() const { return legend_ != nullptr; }
bool KeyboardMappingView::showsSelectionPanel() const { return panel_ != nullptr; }
bool KeyboardMappingView::showsClear() const { return clear_ != nullptr; }
QString KeyboardMappingView::selectionTitle() const { return panelTitle_ ? panelTitle_->text() : QString(); }
QString KeyboardMappingView::selectionCurrent() const { return panelCurrent_ ? panelCurrent_->text() : QString(); }

void KeyboardMappingView::rebuildPanels() {
    // Old panels may hold the button whose click led here.
    for (QWidget* old : {legend_, panel_}) {
        if (!old) continue;
        // Hiding and removing at once takes the old panels out of the column right away. Their
        // deletion is deferred to the event loop.
        old->hide();
        column_->removeWidget(old);
        old->deleteLater();
    }
    // clear_, assign_ and the text items are children of panel_ and go with it. Resetting them
    // makes the show and selection queries report nothing until they are rebuilt below.
    legend_ = panel_ = clear_ = assign_ = nullptr;
    panelTitle_ = panelCurrent_ = nullptr;
    const platform::ColorScheme scheme = (*env_)(env::colorScheme);
    const std::optional<KeyCode> selected = selectedKey_.get();

    const std::vector<KeyboardKeyMapping> entries = legendMappings(layout_, mappings_);
    // The legend appears only when enabled and at least one key of the layout is mapped.
    if (showsLegend_ && !entries.empty()) {
        legend_ = new Box(10, this);
        auto* stack = new QVBoxLayout(legend_);
        stack->setContentsMargins(10, 10, 10, 10);
        stack->setSpacing(6);
        stack->addWidget(textItem(legend_, text("Mapped Keys"), kCaptionFont, Color::secondary()), 0, Qt::AlignLeft);
        for (const KeyboardKeyMapping& entry : entries) {
            auto* line = new QHBoxLayout;
            line->setContentsMargins(0, 4, 0, 4);
            line->setSpacing(8);
            // Legend caps are drawn as mapped and not as modifiers, and are marked selected when
            // their key is the selection.
            line->addWidget(new CapItem({defaultKeyLabel(entry.keyCode), kLegendCapWidth, kLegendCapHeight, false, true,
                                         selected == entry.keyCode, scheme},
                                        legend_),
                            0, Qt::AlignVCenter);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(1);
            texts->addWidget(textItem(legend_, entry.title, kCaptionFont, Color::primary()), 0, Qt::AlignLeft);
            if (entry.subtitle && !entry.subtitle->empty()) {
                texts->addWidget(textItem(legend_, *entry.subtitle, kCaption2Font, Color::secondary()), 0, Qt::AlignLeft);
            }
            line->addLayout(texts);
            line->addStretch(1);
            stack->addLayout(line);
        }
        column_->addWidget(legend_);
    }

    // The panel needs a selection, at least one action and an assign callback.
    if (selected && !actions_.empty() && onAssignAction_) {
        const KeyCode key = *selected;
        const auto found = mappings_.find(key);
        const KeyboardKeyMapping* mapping = found != mappings_.end() ? &found->second : nullptr;
        panel_ = new Box(8, this);
        auto* line = new QHBoxLayout(panel_);
        line->setContentsMargins(10, 10, 10, 10);
        line->setSpacing(8);
        line->addWidget(new CapItem({defaultKeyLabel(key), kLegendCapWidth, kLegendCapHeight, false, mapping != nullptr,
                                     true, scheme},
                                    panel_),
                        0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        panelTitle_ = textItem(panel_, text("Selected Key: ") + keyName(key), kCaptionFont, Color::primary());
        panelCurrent_ = textItem(panel_, mapping ? text("Current: ") + mapping->title : text("Current: Unassigned"),
                                 kCaption2Font, Color::secondary());
        texts->addWidget(panelTitle_, 0, Qt::AlignLeft);
        texts->addWidget(panelCurrent_, 0, Qt::AlignLeft);
        line->addLayout(texts);
        line->addSpacing(8);
        line->addStretch(1);
        auto* assign = new Button(localized(QStringLiteral("Assign Action")), panel_);
        connect(assign, &QAbstractButton::clicked, this, [this] { showAssignMenu(); });
        line->addWidget(assign, 0, Qt::AlignVCenter);
        assign_ = assign;
        // Clear appears only for a mapped key when a clear callback exists. The callback is
        // checked again at click time.
        if (mapping && onClearAction_) {
            auto* clear = new Button(localized(QStringLiteral("Clear")), panel_);
            connect(clear, &QAbstractButton::clicked, this, [this, key] {
                if (onClearAction_) onClearAction_(key);
            });
            line->addWidget(clear, 0, Qt::AlignVCenter);
            clear_ = clear;
        }
        column_->addWidget(panel_, 0, Qt::AlignLeft);
    }
    updateGeometry();
}

void KeyboardMappingView::showAssignMenu() {
    const std::optional<KeyCode> selected = selectedKey_.get();
    if (!selected || !presenter_) return;
    std::vector<MenuItem> items;
    // One menu item per action, in the same order, so the chosen index maps straight back into
    // actions_.
    for (const KeyboardMappingAction& action : actions_) items.push_back({std::nullopt, action.title, false});
    const KeyCode key = *selected;
    // The menu may answer after the view is gone. The guard then stops the callback, and the index
    // is also checked against actions_.
    QPointer<KeyboardMappingView> self(this);
    // The key was captured when the menu opened, so the chosen action goes to that key even if the
    // selection changes meanwhile.
    presenter_->present(assign_, items, [self, key](std::size_t index) {
        if (!self || index >= self->actions_.size() || !self->onAssignAction_) return;
        const KeyboardMappingAction action = self->actions_[index];
        self->onAssignAction_(key, action);
    });
}

void KeyboardMappingView::clickAssign() {
    // click() emits clicked like a real press, so this follows the same path as a user click. It
    // does nothing when no Assign button exists.
    if (assign_) static_cast<QAbstractButton*>(assign_)->click();
}

void KeyboardMappingView::clickClear() {
    if (clear_) static_cast<QAbstractButton*>(clear_)->click();
}

QSize KeyboardMappingView::sizeHint() const {
    const KeyboardGeometry geometry = keyboardGeometry(layout_, unit_, metrics_);
    QSize hint = column_->sizeHint();
    // The hint is at least as wide as the keyboard at the current unit, even if the column asks
    // for less.
    hint.setWidth(std::max(hint.width(), ceilPoints(geometry.width)));
    return hint;
}

QSize KeyboardMappingView::minimumSizeHint() const { return column_->minimumSize(); }

}  // namespace hotkeykit
