/*
 * Builds the tray panel's widgets once and keeps them in step with the model. The constructor lays
 * out a header of status labels, the master switch, a scrolling behaviour list and the action
 * rows, then subscribes to the model's observable values. Each notification goes through
 * scheduleRedraw, which folds a burst of changes into one posted redraw; redraw recomputes the
 * status with statusLook, restyles the labels, rebuilds the behaviour rows by id and updates the
 * action rows. Showing the panel first has the model re-read its state, then redraws at once.
 */
#include "Orvane/MenuBar/MenuBarPanel.h"

#include "ComponentKit/ColorUtilities.h"
#include "ComponentKit/Painting.h"
#include "Platform/DesktopSession.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace orvane::menubar {

using componentkit::ColorContext;
using componentkit::legibleText;
using componentkit::toQColor;
using componentkit::toQFont;

// Scans the saved configuration for the descriptor's id and returns the first match's flag. An id
// with no saved behaviour reads as off rather than failing.
bool behaviorEnabled(const OrvaneAppModel& model, const RemapBehaviorDescriptor& descriptor) {
    for (const auto& behavior : model.remapConfiguration().behaviors) {
        if (behavior.id() == descriptor.id.rawValue) return behavior.isEnabled();
    }
    return false;
}

void setBehaviorEnabled(OrvaneAppModel& model, const RemapBehaviorDescriptor& descriptor, bool isEnabled) {
    model.setBehaviorEnabled(descriptor.id.rawValue, isEnabled);
}

void checkForUpdates(OrvaneAppModel& model) { model.updateManager().checkForUpdates(); }

namespace {

// Plain text makes keyboard and remapper names appear exactly as given, with no rich-text markup
// interpreted.
QLabel* plainLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// HexArgb keeps the alpha channel, so a translucent fill such as the capsule's 0.14 opacity
// survives into the style sheet as #AARRGGBB.
QString css(const QColor& color) { return color.name(QColor::HexArgb); }

}  // namespace

// Layout margins and spacings come from the tokens read here, once; later redraws re-read tokens
// only for the status capsule's padding. Every widget exists before the subscriptions and the
// closing redraw, which touch them all.
MenuBarPanel::MenuBarPanel(OrvaneAppModel& model, Actions actions, QWidget* parent)
    : QWidget(parent), model_(model), actions_(std::move(actions)) {
    setObjectName("menuBarPanel");
    setFixedWidth(int(kPanelWidth));
    MenuBarTokens tokens = MenuBarTokens::read(env_);
    const auto& s = tokens.spacing;

    auto* root = new QVBoxLayout(this);
    root->setSpacing(0);
    root->setContentsMargins(0, 0, 0, int(s.xs));

    // Header: the status word, and the conflict banner while another remapper runs.
    auto* header = new QVBoxLayout;
    header->setSpacing(int(s.sm));
    header->setContentsMargins(int(s.md), int(s.sm), int(s.md), int(s.sm));
    auto* statusRow = new QHBoxLayout;
    // The label is kept in statusTitle_ so redraw can recolour it, and held locally while it is
    // built.
    auto* statusTitle = statusTitle_ = plainLabel(this);
    statusTitle->setText("Status");
    statusTitle->setFont(toQFont(componentkit::Font::system(tokens.typography.captionSize, tokens.typography.captionWeight)));
    statusCapsule_ = plainLabel(this);
    statusCapsule_->setObjectName("statusCapsule");
    statusCapsule_->setFont(toQFont(componentkit::Font::system(tokens.typography.captionSize, componentkit::FontWeight::semibold)));
    statusRow->addWidget(statusTitle);
    statusRow->addStretch();
    statusRow->addWidget(statusCapsule_);
    header->addLayout(statusRow);
    statusDetail_ = plainLabel(this);
    statusDetail_->setObjectName("statusDetail");
    statusDetail_->setWordWrap(true);
    statusDetail_->setFont(toQFont(componentkit::Font::system(tokens.typography.captionSize, tokens.typography.captionWeight)));
    statusDetail_->hide();
    header->addWidget(statusDetail_);
    banner_ = plainLabel(this);
    banner_->setObjectName("conflictBanner");
    banner_->setWordWrap(true);
    banner_->setFont(toQFont(componentkit::Font::system(tokens.typography.captionSize, tokens.typography.captionWeight)));
    banner_->hide();
    header->addWidget(banner_);
    desktopNotice_ = plainLabel(this);
    desktopNotice_->setObjectName("desktopNotice");
    desktopNotice_->setWordWrap(true);
    desktopNotice_->setFont(toQFont(componentkit::Font::system(tokens.typography.captionSize, tokens.typography.captionWeight)));
    desktopNotice_->hide();
    header->addWidget(desktopNotice_);
    saveFailure_ = plainLabel(this);
    saveFailure_->setObjectName("saveFailure");
    saveFailure_->setWordWrap(true);
    // The save failure line shares the banner's caption font.
    saveFailure_->setFont(banner_->font());
    saveFailure_->hide();
    header->addWidget(saveFailure_);
    root->addLayout(header);
    root->addWidget(new MenuBarDivider(this));

    // The master switch: write, then sync, then persist.
    master_ = new MenuBarToggleRow(
        "power", "Enable Orvane Key",
        componentkit::Binding<bool>([this] { return model_.remapConfiguration().remapperEnabled; },
                                    [this](const bool& on) { model_.setRemapperEnabled(on); }),
        true, this);
    root->addWidget(master_);
    root->addWidget(new MenuBarDivider(this));

    behaviorScroll_ = new QScrollArea(this);
    behaviorScroll_->setObjectName("behaviorList");
    behaviorScroll_->setFrameShape(QFrame::NoFrame);
    behaviorScroll_->setWidgetResizable(true);
    behaviorScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    behaviorScroll_->setMaximumHeight(int(kBehaviorListMaxHeight));
    // Tab goes through the rows inside, and the list scrolls to each; it is no stop itself.
    behaviorScroll_->setFocusPolicy(Qt::NoFocus);
    behaviorScroll_->setStyleSheet("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }");
    // The content widget has no parent until setWidget hands it to the scroll area. Its trailing
    // stretch keeps rows packed at the top, and redrawBehaviors inserts rows ahead of it.
    auto* behaviorContent = new QWidget;
    behaviorLayout_ = new QVBoxLayout(behaviorContent);
    behaviorLayout_->setSpacing(2);
    behaviorLayout_->setContentsMargins(0, 0, 0, 0);
    behaviorLayout_->addStretch();
    behaviorScroll_->setWidget(behaviorContent);
    root->addWidget(behaviorScroll_);
    root->addWidget(new MenuBarDivider(this));

    actionLayout_ = new QVBoxLayout;
    actionLayout_->setSpacing(2);
    const Color primary = Color::primary();
    auto* settings = new MenuBarButtonRow("gear", "Settings\u2026", kSettingsShortcut, primary, [this] { actions_.openSettings(); }, this);
    auto* onboarding = new MenuBarButtonRow("sparkles", "Onboarding", std::nullopt, primary, [this] { actions_.openOnboarding(); }, this);
    // The card starts empty and hidden from view by redrawActions until an update is available.
    updateCard_ = new MenuBarUpdateActionCard("", false, [this] { checkForUpdates(model_); }, this);
    updateRow_ = new MenuBarButtonRow("arrow.trianglehead.clockwise", "", std::nullopt, primary, [this] { checkForUpdates(model_); }, this);
    accessibilityRow_ = new MenuBarButtonRow("accessibility", "How to Grant Accessibility", std::nullopt, primary,
                                             [this] { model_.permissionManager().openAccessibilitySettings(); }, this);
    inputMonitoringRow_ = new MenuBarButtonRow("keyboard.badge.eye", "How to Grant Input Monitoring", std::nullopt, primary,
                                               [this] { model_.permissionManager().openInputMonitoringSettings(); }, this);
    auto* quit = new MenuBarButtonRow("power", "Quit Orvane", kQuitShortcut, Color::secondary(), [this] { actions_.quit(); }, this);
    // The order here is the order on screen, and actionRows reports rows in this same order.
    for (QWidget* row : std::initializer_list<QWidget*>{settings, onboarding, updateCard_, updateRow_, accessibilityRow_,
                                                        inputMonitoringRow_, quit}) {
        actionLayout_->addWidget(row);
    }
    root->addLayout(actionLayout_);

    // The key equivalents belong to the panel; the rows only show their hints.
    for (auto [keys, row] : {std::pair(kSettingsShortcut, settings), std::pair(kQuitShortcut, quit)}) {
        auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(keys)), this);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, this, [row = row] { row->click(); });
    }

    // Every observed value triggers the same coalesced redraw whatever its new value is; the
    // subscriptions are kept in subscriptions_.
    auto redrawSoon = [this](const auto&) { scheduleRedraw(); };
    subscriptions_.push_back(model.observedConfiguration().observe(redrawSoon));
    subscriptions_.push_back(model.permissionManager().hasAccessibility().observe(redrawSoon));
    subscriptions_.push_back(model.permissionManager().hasInputMonitoring().observe(redrawSoon));
    subscriptions_.push_back(model.engineRunning().observe(redrawSoon));
    subscriptions_.push_back(model.keyboardsNotRemapped().observe(redrawSoon));
    subscriptions_.push_back(model.engineControlledElsewhere().observe(redrawSoon));
    subscriptions_.push_back(model.keyboardsLeftAlone().observe(redrawSoon));
    subscriptions_.push_back(model.settingsSaveError().observe(redrawSoon));
    subscriptions_.push_back(model.updateManager().state().observe(redrawSoon));
    subscriptions_.push_back(model.updateManager().isInitialized().observe(redrawSoon));
    // A change of scheme or accent above the panel recolours it.
    env_.setCallback([this] { scheduleRedraw(); });
    // A synchronous first redraw, so the panel has content before any notification arrives.
    redraw();
}

// Each showing has the model re-read its state and then redraws at once, instead of opening with
// values from the last time and waiting for a posted redraw.
void MenuBarPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refreshState();
}

// The whole rectangle is filled with the opaque menu background, read from the environment on each
// paint so a scheme change shows at the next repaint.
void MenuBarPanel::paintEvent(QPaintEvent*) {
    ColorContext colors = ColorContext::read(env_);
    QPainter painter(this);
    painter.fillRect(rect(), toQColor(panelBackground(colors.scheme), colors));
}

// Permissions, launch-at-login status and engine state are refreshed before redraw reads them. Any
// notifications these raise still post a redraw, which runs afterwards.
void MenuBarPanel::refreshState() {
    model_.permissionManager().refresh();
    model_.refreshLaunchAtLoginStatus();
    model_.syncEngineState();
    redraw();
}

// Coalesces: while a redraw is pending, further calls do nothing. Toggling the master switch, for
// instance, may change both the configuration and the engine's running flag, yet only one redraw
// is posted. The weak pointer lets the posted task return untouched if the panel is gone by the
// time the loop runs it.
void MenuBarPanel::scheduleRedraw() {
    if (redrawPending_) return;
    redrawPending_ = true;
    model_.loop().post([this, alive = std::weak_ptr(alive_)] {
        if (alive.expired()) return;
        redrawPending_ = false;
        redraw();
    });
}

// Rebuilds every visible piece from the model's current values; it holds no state of its own
// except the cached status_ and the behaviour rows.
void MenuBarPanel::redraw() {
    ++redraws_;
    auto descriptors = model_.behaviorDescriptors();
    auto& permissions = model_.permissionManager();
    // Not observable: asked afresh at every redraw.
    auto conflict = model_.conflictingRemapperName();
    // Every input is read fresh here. The behaviours count as enabled when any descriptor reports
    // isEnabled.
    status_ = statusLook({
        .conflictingRemapper = conflict,
        .hasAccessibility = permissions.hasAccessibility().get(),
        .hasInputMonitoring = permissions.hasInputMonitoring().get(),
        .remapperEnabled = model_.remapConfiguration().remapperEnabled,
        .anyBehaviorEnabled = std::any_of(descriptors.begin(), descriptors.end(), [](const auto& d) { return d.isEnabled; }),
        .engineRunning = model_.engineRunning().get(),
        .keyboardsNotRemapped = model_.keyboardsNotRemapped().get(),
        .keyboardsLeftAlone = model_.keyboardsLeftAlone().get(),
        .controlledElsewhere = model_.engineControlledElsewhere().get(),
    });

    MenuBarTokens tokens = MenuBarTokens::read(env_);
    ColorContext colors = ColorContext::read(env_);
    const auto capsule = statusCapsuleColors(status_, colors);
    QColor word = toQColor(capsule.word, colors);
    QColor fill = toQColor(capsule.fill, colors);
    // The corner radius is half the label's full height, so the capsule's ends are round. For
    // example, a 14 px font height with padV 4 gives (14 + 8) / 2 = 11.
    int padH = int(tokens.spacing.sm);
    int padV = int(tokens.spacing.nano + 2);
    statusCapsule_->setText(QString::fromStdString(status_.word));
    statusCapsule_->setStyleSheet(QString("color: %1; background: %2; border-radius: %3px; padding: %4px %5px;")
                                      .arg(css(word), css(fill))
                                      .arg((statusCapsule_->fontMetrics().height() + 2 * padV) / 2)
                                      .arg(padV)
                                      .arg(padH));

    statusTitle_->setStyleSheet("color: " + css(toQColor(Color::secondary(), colors)));
    statusDetail_->setStyleSheet("color: " + css(toQColor(Color::secondary(), colors)));
    statusDetail_->setText(QString::fromStdString(status_.detail));
    statusDetail_->setVisible(!status_.detail.empty());
    // The conflict's line, or else why the status says "Partial" for a keyboard.
    const auto& notRemapped = model_.keyboardsNotRemapped().get();
    const auto& leftAlone = model_.keyboardsLeftAlone().get();
    // "Partial" also appears when no behaviour is on. The banner explains keyboards only when one
    // of the two lists has entries, and a conflict always takes precedence.
    bool partialKeyboards = !conflict && status_.word == "Partial" && !(notRemapped.empty() && leftAlone.empty());
    // Orange for a conflict, secondary otherwise, each moved toward the scheme's text colour as
    // far as it needs to read against the panel.
    banner_->setStyleSheet(
        "color: " + css(toQColor(legibleText(conflict ? Color::systemOrange() : Color::secondary(), Color::clear(), colors),
                                 colors)));
    banner_->setVisible(conflict.has_value() || partialKeyboards);
    if (conflict)
        banner_->setText(QString::fromStdString(conflictBannerText(*conflict)));
    else if (partialKeyboards)
        banner_->setText(QString::fromStdString(keyboardsBannerText(notRemapped, leftAlone)));
    else
        banner_->clear();  // hidden, it says nothing to a screen reader either
    desktopNotice_->setStyleSheet("color: " + css(toQColor(Color::secondary(), colors)));
    const auto& saveError = model_.settingsSaveError().get();
    saveFailure_->setStyleSheet(
        "color: " + css(toQColor(legibleText(componentkit::Color::systemRed(), Color::clear(), colors), colors)));
    // Shown only while the model holds a save error; the accessible name repeats the text so a
    // screen reader announces it.
    saveFailure_->setVisible(saveError.has_value());
    saveFailure_->setText(QString::fromStdString(saveError.value_or("")));
    saveFailure_->setAccessibleName(saveFailure_->text());
    // Asks the master row to repaint so it shows the switch's current state through its binding.
    master_->update();
    redrawBehaviors(descriptors);
    redrawActions();
    // Only a top-level panel resizes itself; when embedded, its parent's layout decides its
    // height.
    if (isWindow()) fitToContent();
}

void MenuBarPanel::fitToContent() {
    // Rows and the banner come and go between showings: the window keeps the content's
    // height, so no row hides behind the scroll bar and no gap stays behind.
    QLayout* root = layout();
    root->activate();
    // Word-wrapped labels make the height depend on the fixed width, so height-for-width is used
    // when the layout offers it. A non-positive or unchanged height leaves the window alone.
    const int fitted = root->hasHeightForWidth() ? root->totalHeightForWidth(width()) : root->totalSizeHint().height();
    if (fitted > 0 && fitted != height()) resize(width(), fitted);
}

// Reconciles rows by behaviour id. A row whose id is still present is reused with a new title and
// binding, a new id gets a new row, and rows whose ids vanished are deleted. Insertion by running
// index places rows in descriptor order ahead of the stretch.
void MenuBarPanel::redrawBehaviors(const std::vector<RemapBehaviorDescriptor>& descriptors) {
    bool remapperEnabled = model_.remapConfiguration().remapperEnabled;
    std::map<platform::Uuid, MenuBarToggleRow*> kept;
    behaviorOrder_.clear();
    int index = 0;
    for (const auto& descriptor : descriptors) {
        const platform::Uuid& id = descriptor.id.rawValue;
        if (kept.count(id)) continue;  // the first of a repeated id stands for it
        componentkit::Binding<bool> isOn([this, descriptor] { return behaviorEnabled(model_, descriptor); },
                                         [this, descriptor](const bool& on) { setBehaviorEnabled(model_, descriptor, on); });
        MenuBarToggleRow* row = nullptr;
        if (auto it = behaviorRows_.find(id); it != behaviorRows_.end()) {
            row = it->second;
            behaviorRows_.erase(it);
            row->setTitle(descriptor.title);
            row->setOnBinding(std::move(isOn));
        } else {
            // Created without a parent; inserting it into the layout gives it the list's content
            // widget as parent.
            row = new MenuBarToggleRow(descriptor.iconSystemName, descriptor.title, std::move(isOn), remapperEnabled);
        }
        row->setRowEnabled(remapperEnabled);
        behaviorLayout_->insertWidget(index++, row);
        kept.emplace(id, row);
        behaviorOrder_.push_back(id);
    }
    // Whatever is left in the old map had no descriptor this time.
    for (auto& [id, row] : behaviorRows_) delete row;
    behaviorRows_ = std::move(kept);
    // Afterwards, behaviorRows_ and behaviorOrder_ hold the same ids, which behaviorRows relies
    // on. An empty list hides the whole scroll area.
    behaviorScroll_->setVisible(!behaviorRows_.empty());
    // New rows join the end of the Tab order; they belong right below the master switch.
    QWidget* previous = master_;
    for (const auto& id : behaviorOrder_) {
        QWidget::setTabOrder(previous, behaviorRows_.at(id));
        previous = behaviorRows_.at(id);
    }
}

// Updates the card, the update row and the permission rows from the update manager's and
// permission manager's current values.
void MenuBarPanel::redrawActions() {
    auto& updates = model_.updateManager();
    const auto& state = updates.state().get();
    bool available = state.kind() == updatekit::UpdateState::Kind::updateAvailable;
    updateCard_->setVisible(available);
    // The manifest is read only in the update-available state; otherwise the card is cleared as
    // well as hidden.
    if (available) updateCard_->setUpdate(state.manifest()->version, state.manifest()->critical);
    else updateCard_->setUpdate("", false);
    // The updater is asked whether it can check only when the manager is initialised and not
    // already checking.
    UpdateRowLook row = updateRowLook(state.kind(), updates.isInitialized().get(),
                                      [&updates] { return updates.updater().canCheckForUpdates(); });
    updateRow_->setTitle(row.title);
    updateRow_->setRowEnabled(row.enabled);
    accessibilityRow_->setVisible(!model_.permissionManager().hasAccessibility().get());
    // The input service reads the toggle shortcut from the keyboards; without it the shortcut
    // is an X key grab, which under Wayland sees X11 windows only.
    const bool limited = model_.waylandSession() && !model_.permissionManager().hasAccessibility().get();
    desktopNotice_->setText(limited ? QString(platform::kWaylandShortcutLimit) : QString());
    desktopNotice_->setVisible(limited);
    inputMonitoringRow_->setVisible(!model_.permissionManager().hasInputMonitoring().get());
}

// Returns the rows in display order. at() expects every ordered id to be in the map, which
// redrawBehaviors guarantees.
std::vector<MenuBarToggleRow*> MenuBarPanel::behaviorRows() const {
    std::vector<MenuBarToggleRow*> rows;
    for (const auto& id : behaviorOrder_) rows.push_back(behaviorRows_.at(id));
    return rows;
}

// isHidden reflects rows hidden explicitly, so the result holds even while the panel itself is not
// shown. Layout items without a widget are skipped.
std::vector<QWidget*> MenuBarPanel::actionRows() const {
    std::vector<QWidget*> rows;
    for (int i = 0; i < actionLayout_->count(); ++i) {
        QWidget* row = actionLayout_->itemAt(i)->widget();
        if (row && !row->isHidden()) rows.push_back(row);
    }
    return rows;
}

}  // namespace orvane::menubar
