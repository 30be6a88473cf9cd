/*
 * Edits a list of symbol-hold bindings through free helpers, one row widget per binding, and the
 * editor that owns them. The editor keeps bindings_ and selected_. rebuildRows() replaces the
 * keyboard and every row whenever the bindings change, and select() is the single path that
 * updates the row highlights and the keyboard. Rows and the keyboard report taps back into
 * select(), and symbol edits and resets leave through callbacks. The first show picks an initial
 * selection and every show re-chains the Tab order.
 */
#include "Orvane/Settings/SymbolLayerEditor.h"

#include "ComponentKit/Buttons/Button.h"
#include "ComponentKit/Forms/FormSupport.h"
#include "ComponentKit/Painting.h"
#include "ComponentKit/SemanticPalette.h"
#include "ComponentKit/SymbolRegistry.h"
#include "ComponentKit/Tokens.h"
#include "HotkeyKit/Views/KeyboardKeyView.h"
#include "HotkeyKit/Views/KeyboardMappingView.h"
#include "SettingsKitUI/SettingsGroup.h"
#include "SettingsKitUI/SettingsMenuSelector.h"
#include "SettingsKitUI/SettingsRow.h"

#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace orvane::settings {

using namespace componentkit;
using hotkeykit::KeyCode;

// With bindings whose sources are X then Y, a selection of Y stays Y, and a selection bound
// nowhere, or no selection, becomes X. With no bindings the result is none.
std::optional<KeyCode> syncedSelection(std::optional<KeyCode> selected, const std::vector<SymbolHoldBinding>& bindings) {
    if (bindings.empty()) return std::nullopt;
    if (selected && std::any_of(bindings.begin(), bindings.end(), [&](const auto& b) { return b.source == *selected; })) {
        return selected;
    }
    return bindings.front().source;
}

// There is one mark per binding, in binding order, with duplicates kept.
std::vector<SymbolKeyMark> symbolKeyMarks(const std::vector<SymbolHoldBinding>& bindings) {
    std::vector<SymbolKeyMark> marks;
    for (const auto& binding : bindings) {
        marks.push_back({binding.source, "Output " + std::string(displayCharacter(binding.symbol)), "Symbol layer"});
    }
    return marks;
}

// The palette is always the dark one, whatever the environment. Horizontal padding and spacing are
// `sm` and vertical padding is `xs`; a selected row fills with `surface`, the others with
// `surfaceSubtle`.
SymbolRowLook symbolRowLook(const SpacingScale& spacing, double cornerRadius, bool isSelected) {
    const auto palette = SemanticPalette::dark();
    return {spacing.sm, spacing.xs, spacing.sm, cornerRadius, isSelected ? palette.surface : palette.surfaceSubtle};
}

namespace {

// The small arrow between key and symbol, in the caption size and the secondary colour.
class ArrowGlyph final : public QWidget {
public:
    // The size hint is a square of the caption size, rounded up.
    ArrowGlyph() { env_ = new EnvReader(this); }
    QSize sizeHint() const override {
        int side = ceilPoints(Environment::read(this, env::typography).captionSize);
        return {side, side};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        double side = env_->read(env::typography).captionSize;
        // The square is centred: in a 40 × 20 widget with a caption size of 11 it sits at (14.5,
        // 4.5).
        QRectF square((width() - side) / 2, (height() - side) / 2, side, side);
        SymbolRegistry::shared().paint(painter, square, "arrow.right", toQColor(Color::secondary(), ColorContext::read(*env_)));
    }

private:
    EnvReader* env_;
};

// Only ASCII a–z are raised, so "tab" becomes "TAB" and bytes outside that range, such as
// multi-byte UTF-8, stay unchanged.
std::string upperCased(std::string_view text) {
    std::string result(text);
    for (auto& c : result) {
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    }
    return result;
}

}  // namespace

SymbolMappingRow::SymbolMappingRow(SymbolHoldBinding binding, bool isSelected,
                                   std::function<void(const std::string&)> onSetSymbol, std::function<void()> onSelect,
                                   QWidget* parent)
    : QWidget(parent), binding_(binding), isSelected_(isSelected), onSelect_(std::move(onSelect)) {
    env_ = new EnvReader(this);
    SymbolRowLook l = look();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(layoutPoints(l.paddingH), layoutPoints(l.paddingV), layoutPoints(l.paddingH),
                               layoutPoints(l.paddingV));
    layout->setSpacing(layoutPoints(l.spacing));
    keyCap_ = new hotkeykit::KeyboardKeyView(QString::fromStdString(upperCased(hotkeykit::name(binding.source))), false, false);
    layout->addWidget(keyCap_, 0, Qt::AlignVCenter);
    layout->addWidget(new ArrowGlyph, 0, Qt::AlignVCenter);
    std::vector<std::string> options;
    // The menu offers the raw value of every symbol, in allCases order.
    for (auto symbol : allCases<SymbolHoldSymbol>()) options.emplace_back(rawValue(symbol));
    // The getter always returns the symbol the row was built with. A chosen symbol appears only
    // once setBindings() rebuilds the rows with the model's new value.
    const SymbolHoldSymbol shown = binding.symbol;
    menu_ = new settingskitui::SettingsMenuSelector(
        Binding<std::string>([shown] { return std::string(rawValue(shown)); },
                             [onSetSymbol = std::move(onSetSymbol)](const std::string& raw) {
                                 if (onSetSymbol) onSetSymbol(raw);
                             }),
        options, std::nullopt, [](const std::string& raw) {
            auto symbol = fromRawValue<SymbolHoldSymbol>(raw);
            return symbol ? std::string(displayCharacter(*symbol)) : std::string();
        });
    menu_->setAccessibleName(QString::fromStdString(hotkeykit::keyName(binding.source) + " symbol"));
    layout->addWidget(menu_, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    // The row expands horizontally, so it fills the column and its background spans the full
    // width.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// The look is read fresh on each call, so a change in the environment shows at the next paint.
SymbolRowLook SymbolMappingRow::look() {
    return symbolRowLook(env_->read(env::spacing), env_->read(env::cornerRadius), isSelected_);
}

void SymbolMappingRow::setSelected(bool selected) {
    // Setting the current state again skips the repaint.
    if (selected == isSelected_) return;
    isSelected_ = selected;
    update();
}

void SymbolMappingRow::paintEvent(QPaintEvent*) {
    SymbolRowLook l = look();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The rounded rectangle over the whole widget is the row's background; the child widgets draw
    // on top of it.
    fillRoundedRect(painter, QRectF(rect()), l.cornerRadius, toQColor(l.fill, ColorContext::read(*env_)));
}

void SymbolMappingRow::mousePressEvent(QMouseEvent* event) {
    // Only the left button selects, and the base handler still runs afterwards.
    if (event->button() == Qt::LeftButton && onSelect_) onSelect_();
    QWidget::mousePressEvent(event);
}

// stack_, rowsLayout_ and reset_ must all exist before rebuildRows() runs. The keyboard goes to
// index 0 of the stack, above the rows and the reset line.
SymbolLayerEditor::SymbolLayerEditor(std::vector<SymbolHoldBinding> bindings, SetSymbolAction onSetSymbolBinding,
                                     std::function<void()> onResetSymbolBindings, QWidget* parent)
    : QWidget(parent),
      bindings_(std::move(bindings)),
      onSetSymbolBinding_(std::move(onSetSymbolBinding)),
      onResetSymbolBindings_(std::move(onResetSymbolBindings)) {
    setObjectName("symbolLayerEditor");
    // Spacing is read once here and does not follow later changes in the environment.
    const auto spacing = Environment::read(this, env::spacing);
    auto* content = new QWidget;
    // The rows and the reset line take the row's whole width.
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* stack = stack_ = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(layoutPoints(spacing.sm));

    rowsLayout_ = new QVBoxLayout;
    rowsLayout_->setSpacing(layoutPoints(spacing.nano));
    stack->addLayout(rowsLayout_);

    auto* resetLine = new QHBoxLayout;
    resetLine->addStretch(1);
    reset_ = new Button("Reset to Preset");
    EnvScope::on(reset_).append(writes::buttonStyle(ComponentButtonStyle::secondary));
    connect(reset_, &QAbstractButton::clicked, this, [this] {
        if (onResetSymbolBindings_) onResetSymbolBindings_();
    });
    resetLine->addWidget(reset_);
    stack->addLayout(resetLine);

    auto* group = new settingskitui::SettingsGroup(
        "Symbol Layer Editor", std::nullopt,
        {new settingskitui::SettingsRow("Key Mappings", QString("Select a key to highlight it on the keyboard."),
                                        Qt::Vertical, content)});
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(group);
    // No selection is made yet; the first show picks it.
    rebuildRows();
}

void SymbolLayerEditor::orderRowsForTab() {
    // New rows join the end of the Tab order, and moving the editor into a window orders its
    // widgets afresh; the rows belong where they are shown, just before the reset button below
    // them. Chained after the button first, then the button after the last of them: each move
    // is of a single widget, so nothing else shifts.
    QWidget* previous = reset_;
    for (auto* row : rows_) {
        QWidget::setTabOrder(previous, row->symbolMenu());
        previous = row->symbolMenu();
    }
    // With two rows: reset→m1, then m1→m2, and finally reset is moved after m2, giving m1, m2,
    // reset. With no rows, previous is still reset and nothing moves.
    if (previous != reset_) QWidget::setTabOrder(previous, reset_);
}

void SymbolLayerEditor::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    orderRowsForTab();
    // The Tab order is redone on every show, but the initial selection is made only on the first.
    if (appeared_) return;
    appeared_ = true;
    select(syncedSelection(selected_, bindings_));
}

// The rows' lambdas call through onSetSymbolBinding_, so they pick up the new action without being
// rebuilt.
void SymbolLayerEditor::setActions(SetSymbolAction onSetSymbolBinding, std::function<void()> onResetSymbolBindings) {
    onSetSymbolBinding_ = std::move(onSetSymbolBinding);
    onResetSymbolBindings_ = std::move(onResetSymbolBindings);
}

void SymbolLayerEditor::setBindings(std::vector<SymbolHoldBinding> bindings) {
    // Equal bindings skip the rebuild and keep the current widgets. The selection is synced before
    // rebuildRows(), so the new rows are built with the right highlight.
    if (bindings == bindings_) return;
    bindings_ = std::move(bindings);
    selected_ = syncedSelection(selected_, bindings_);
    rebuildRows();
}

// A key that no binding has can be selected: no row lights up, and only the keyboard shows it.
void SymbolLayerEditor::tapKey(KeyCode key) { select(key); }

void SymbolLayerEditor::select(std::optional<KeyCode> key) {
    selected_ = key;
    // A row is lit only when its source equals the selection, so with no selection every row is
    // unlit.
    for (auto* row : rows_) row->setSelected(selected_ && row->binding().source == *selected_);
    updateKeyboard();
}

void SymbolLayerEditor::replaceKeyboard() {
    std::vector<hotkeykit::KeyboardKeyMapping> mappings;
    for (const auto& mark : symbolKeyMarks(bindings_)) mappings.push_back({mark.keyCode, mark.title, mark.subtitle});
    // The selection binding reads selected_ live, and both its setter and a key tap go through
    // select(), so the rows stay in step.
    auto* keyboard = new hotkeykit::KeyboardMappingView(
        hotkeykit::KeyboardLayout::macOSCompact(), mappings, {},
        Binding<std::optional<KeyCode>>([this] { return selected_; }, [this](const std::optional<KeyCode>& key) { select(key); }),
        false, [this](KeyCode key) { select(key); });
    keyboard->setObjectName("symbolLayerKeyboard");
    if (keyboard_) {
        delete stack_->replaceWidget(keyboard_, keyboard);  // the old layout item is ours
        // replaceWidget() leaves the old keyboard alive and parented, so it is deleted here.
        delete keyboard_;
    } else {
        stack_->insertWidget(0, keyboard);
    }
    keyboard_ = keyboard;
    // A widget added after its parent is visible stays hidden unless it is shown explicitly.
    keyboard_->show();
}

void SymbolLayerEditor::updateKeyboard() {
    if (keyboard_) keyboard_->refresh();
}

void SymbolLayerEditor::rebuildRows() {
    replaceKeyboard();
    // Deleting a row also removes it from rowsLayout_.
    for (auto* row : rows_) delete row;
    rows_.clear();
    for (const auto& binding : bindings_) {
        const KeyCode source = binding.source;
        auto* row = new SymbolMappingRow(
            binding, selected_ && *selected_ == source,
            [this, source](const std::string& raw) {
                if (onSetSymbolBinding_) onSetSymbolBinding_(source, raw);
            },
            [this, source] { select(source); });
        rowsLayout_->addWidget(row);
        // Rows made while the editor is visible must be shown explicitly, the same as the
        // keyboard.
        row->show();
        rows_.push_back(row);
    }
    orderRowsForTab();
    updateKeyboard();
}

}  // namespace orvane::settings
