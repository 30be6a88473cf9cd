/*
 * Builds the Rules tab as one vertical stack: an optional desktop-notice banner at index 0, then
 * behaviour cards and symbol layer editors, then a trailing stretch. Notices from the
 * configuration and from the frontmost-application status are deferred to the model's loop. Each
 * deferred call holds a weak pointer to alive_, so a call that runs after the tab is destroyed
 * does nothing. redraw matches cards_ and editors_ to the model's descriptors by id, reuses
 * widgets it finds, deletes those that vanished and reinserts the rest in the model's order. Card
 * controls and the exclusion sheet call model operations directly.
 */
#include "Orvane/Settings/RulesTab.h"

#include "ComponentKit/Forms/FormSupport.h"
#include "ComponentKit/Tokens.h"
#include "Orvane/MenuBar/MenuBarPanel.h"


#include <QBoxLayout>
#include <QLabel>

namespace orvane::settings {

using componentkit::Binding;

RulesTab::RulesTab(OrvaneAppModel& model, const platform::Workspace& workspace, QWidget* parent)
    : QWidget(parent), model_(model), workspace_(workspace) {
    setObjectName("rulesTab");
    stack_ = new QVBoxLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    // The spacing is the environment's lg step; the EnvReader callback below sets it again when
    // the environment changes.
    stack_->setSpacing(componentkit::layoutPoints(componentkit::Environment::read(this, componentkit::env::spacing).lg));
    // The stretch is added first and every other widget is inserted before it by index, so it
    // stays last and keeps the content at the top.
    stack_->addStretch(1);
    // With no frontmost-status source there is no banner and desktopNotice_ stays null, which
    // redraw reads as "cards start at index 0".
    if (auto* status = model_.desktopFrontmost()) {
        // Later, not inside the call that changed it: that may be the banner's own button.
        subscriptions_.push_back(status->observe([this] {
            model_.loop().post([this, alive = std::weak_ptr(alive_)] {
                if (!alive.expired()) showDesktopNotice();
            });
        }));
        // The banner is made now, so it is already in place when the first redraw puts the cards
        // after it.
        showDesktopNotice();
    }
    auto* env = new componentkit::EnvReader(this);
    env->setCallback([this, env] {
        stack_->setSpacing(componentkit::layoutPoints(env->read(componentkit::env::spacing).lg));
    });
    env->read(componentkit::env::spacing);
    // A configuration notice only schedules a redraw; several notices in one loop turn lead to a
    // single re-read.
    subscriptions_.push_back(model_.observedConfiguration().observe([this](const auto&) { scheduleRedraw(); }));
    redraw();
}

void RulesTab::showDesktopNotice() {
    auto* status = model_.desktopFrontmost();
    // A banner's message is fixed when it is made: a new one takes the old one's place.
    delete desktopNotice_;
    auto notice = status->notice();
    auto action = status->actionTitle();
    desktopNotice_ = new componentkit::InlineBanner(QString::fromStdString(notice),
                                                    action.empty() ? componentkit::BannerStyle::warning
                                                                   : componentkit::BannerStyle::info,
                                                    this);
    desktopNotice_->setObjectName("desktopNotice");
    if (!action.empty())
        desktopNotice_->setAction(QString::fromStdString(action), [this] { model_.desktopFrontmost()->takeAction(); });
    stack_->insertWidget(0, desktopNotice_);
    // An empty notice leaves the banner in the stack but hidden, so index 0 is still taken, as
    // redraw's offset assumes.
    desktopNotice_->setVisible(!notice.empty());
}

RulesTab::~RulesTab() {
    // The sheet belongs to the window; it goes with the tab that opened it.
    delete sheet_.data();
}

BehaviorCardContent RulesTab::cardContent(const RemapBehaviorDescriptor& descriptor) {
    const platform::Uuid id = descriptor.id.rawValue;
    auto excluded = model_.excludedBundleIdentifiersForBehavior(descriptor.id);
    BehaviorCardContent content;
    content.name = descriptor.title;
    content.description = descriptor.description;
    // The binding reads and writes through the menu-bar helpers on each use, so the card shows the
    // model's current state rather than a value taken when it was built.
    content.isEnabled = Binding<bool>([this, descriptor] { return menubar::behaviorEnabled(model_, descriptor); },
                                      [this, descriptor](const bool& on) { menubar::setBehaviorEnabled(model_, descriptor, on); });
    content.scopeSummary = scopeSummary(excluded);
    content.scopeDescription = BehaviorCard::kScopeDescription;
    content.onSelectApps = [this, id] { openExclusionSheet(id); };
    // Clearing is offered only while at least one app is excluded; it stores an empty exclusion
    // list.
    if (!excluded.empty()) content.onClearExclusions = [this, id] { model_.setBehaviorAppScope({}, id); };
    content.symbolPreset = model_.symbolPresetForBehavior(descriptor.id);
    // Only the symbol-hold kind gets a preset setter; a raw value that does not parse is ignored.
    if (descriptor.kind == RemapBehaviorKind::symbolHolds) {
        content.onSetSymbolPreset = [this, id](const std::string& raw) {
            if (auto preset = fromRawValue<SymbolHoldPreset>(raw)) model_.setSymbolPreset(*preset, id);
        };
    }
    return content;
}

void RulesTab::scheduleRedraw() {
    // Notices that arrive before the posted call runs share one redraw; redraw resets the flag, so
    // a direct redraw also lets the next notice schedule again.
    if (redrawPending_) return;
    redrawPending_ = true;
    model_.loop().post([this, alive = std::weak_ptr(alive_)] {
        if (alive.expired()) return;
        redraw();
    });
}

void RulesTab::redraw() {
    redrawPending_ = false;
    std::map<platform::Uuid, BehaviorCard*> keptCards;
    std::map<platform::Uuid, SymbolLayerEditor*> keptEditors;
    std::vector<QWidget*> order;
    for (const auto& descriptor : model_.behaviorDescriptors()) {
        const platform::Uuid id = descriptor.id.rawValue;
        if (keptCards.count(id)) continue;  // the first of a repeated id stands for it
        BehaviorCard* card = nullptr;
        // Each matched card is taken out of cards_, so after the loop cards_ holds exactly the
        // behaviours that vanished.
        if (auto it = cards_.find(id); it != cards_.end()) {
            card = it->second;
            cards_.erase(it);
            card->setContent(cardContent(descriptor));
        } else {
            card = new BehaviorCard(cardContent(descriptor));
        }
        keptCards.emplace(id, card);
        order.push_back(card);
        if (descriptor.kind != RemapBehaviorKind::symbolHolds) continue;
        auto bindings = model_.symbolBindingsForBehavior(descriptor.id);
        // A symbol-hold behaviour with no bindings gets no editor; its old editor stays in
        // editors_ and is deleted below.
        if (bindings.empty()) continue;
        auto onSet = [this, id](hotkeykit::KeyCode key, const std::string& raw) {
            if (auto symbol = fromRawValue<SymbolHoldSymbol>(raw)) model_.setSymbolBinding(id, key, *symbol);
        };
        auto onReset = [this, id] { model_.resetSymbolBindings(id); };
        SymbolLayerEditor* editor = nullptr;
        if (auto it = editors_.find(id); it != editors_.end()) {
            editor = it->second;
            editors_.erase(it);
            editor->setActions(onSet, onReset);
            editor->setBindings(std::move(bindings));
        } else {
            editor = new SymbolLayerEditor(std::move(bindings), onSet, onReset);
        }
        keptEditors.emplace(id, editor);
        order.push_back(editor);
    }
    for (auto& [id, card] : cards_) delete card;
    for (auto& [id, editor] : editors_) delete editor;
    cards_ = std::move(keptCards);
    editors_ = std::move(keptEditors);

    // Each widget is removed and reinserted at first+i, so reused widgets move to their new
    // places. With a banner, card A, editor E and card B land at 1, 2 and 3, ahead of the stretch.
    for (auto* widget : order) stack_->removeWidget(widget);
    int first = desktopNotice_ != nullptr ? 1 : 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        stack_->insertWidget(first + int(i), order[i]);
        // show is needed because new widgets start unparented, and a widget that is reparented
        // into the layout stays hidden until it is shown.
        order[i]->show();
    }
    order_ = std::move(order);
}

std::vector<BehaviorCard*> RulesTab::cards() const {
    std::vector<BehaviorCard*> result;
    for (auto* widget : order_) {
        // Editors share order_ with the cards, so only the entries that cast to BehaviorCard are
        // returned.
        if (auto* card = qobject_cast<BehaviorCard*>(widget)) result.push_back(card);
    }
    return result;
}

BehaviorCard* RulesTab::card(const platform::Uuid& id) const {
    auto it = cards_.find(id);
    return it == cards_.end() ? nullptr : it->second;
}

SymbolLayerEditor* RulesTab::symbolLayerEditor() const {
    // editors_ is keyed by id, so with several symbol-hold editors this returns the one with the
    // smallest id, not the first one shown.
    return editors_.empty() ? nullptr : editors_.begin()->second;
}

std::vector<QWidget*> RulesTab::entries() const { return order_; }

void RulesTab::openExclusionSheet(const platform::Uuid& id) {
    if (sheet_) return;  // one at a time: the open one is modal
    // The fallback name is used when the id is not in the current configuration.
    std::string ruleName = "Behavior";
    for (const auto& behavior : model_.remapConfiguration().behaviors) {
        if (behavior.id() == id) {
            ruleName = behavior.name();
            break;
        }
    }
    scopeEditor_ = id;
    auto* sheet = new AppExclusionSheet(
        ruleName, model_.excludedBundleIdentifiersForBehavior(id),
        [&model = model_, id](const std::vector<std::string>& list) { model.setBehaviorAppScope(list, id); }, workspace_,
        model_.loop(), window());
    // The sheet deletes itself on close, which sets the QPointer sheet_ to null and lets the next
    // openExclusionSheet go ahead.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // finished clears scopeEditor_ at the same moment, so scopeEditor() reports a behaviour only
    // while its sheet is open.
    connect(sheet, &QDialog::finished, this, [this] { scopeEditor_.reset(); });
    sheet_ = sheet;
    sheet->show();
}

}  // namespace orvane::settings
