/*
 * Implements a modal dialog for picking the apps in which a behaviour is disabled. It shows a
 * header with title, subtitle, Cancel and Save, then a search bar, then a stacked area holding
 * either a scrolling list of app rows or a "No apps found" page. After each show a task on the
 * main loop calls scan(), which fills installedApps_; rebuildRows() then recreates one toggle row
 * per distinct bundle ID, and each toggle reads and writes the selected_ set. applyFilter() hides
 * the rows not in shownApps() and switches to the empty page when nothing matches; Save hands
 * savedSelection of the scanned apps and selected set to the callback.
 */
#include "Orvane/Settings/AppExclusionSheet.h"

#include "ComponentKit/AppTheme.h"
#include "ComponentKit/Buttons/Button.h"
#include "ComponentKit/Forms/ControlRow.h"
#include "ComponentKit/Forms/ControlSection.h"
#include "ComponentKit/Forms/ControlToggle.h"
#include "ComponentKit/Forms/FormSupport.h"
#include "ComponentKit/Forms/SearchBar.h"
#include "ComponentKit/Painting.h"
#include "ComponentKit/SemanticPalette.h"
#include "ComponentKit/Tokens.h"

#include <QBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>

namespace orvane::settings {

using namespace componentkit;

// Only windowBase depends on the colour scheme (grey 0.16 in dark, 0.96 otherwise); background
// always takes the dark palette's surfaceSubtle, and the other spacing and fonts follow the
// scales, for example iconSide = md + xs.
ExclusionSheetLook exclusionSheetLook(const SpacingScale& spacing, const TypographyScale& typography, double cornerRadius,
                                      platform::ColorScheme scheme) {
    ExclusionSheetLook look;
    look.width = 560;
    look.height = 620;
    look.inset = spacing.lg;
    look.spacing = spacing.md;
    look.headerSpacing = spacing.sm;
    look.titleSpacing = spacing.nano;
    look.titleFont = Font::system(typography.titleSize, FontWeight::semibold);
    look.subtitleFont = typography.captionFont();
    look.emptyFont = typography.bodyFont();
    look.windowBase = scheme == platform::ColorScheme::dark ? Color::grey(0.16) : Color::grey(0.96);
    look.background = SemanticPalette::dark().surfaceSubtle;
    look.iconSide = spacing.md + spacing.xs;
    look.iconCornerRadius = cornerRadius;
    look.rowSpacing = spacing.sm;
    look.nameFont = typography.labelFont();
    look.identifierFont = typography.captionFont();
    return look;
}

// With a rule named "Home Row" this gives "Home Row will be disabled in selected apps. Leave empty
// to allow all apps."
std::string exclusionSheetSubtitle(const std::string& ruleName) {
    return ruleName + " will be disabled in selected apps. Leave empty to allow all apps.";
}

namespace {

// Reads the four environment values on each call, so every label and size is recomputed from the
// current environment rather than cached.
ExclusionSheetLook readLook(EnvReader& env) {
    return exclusionSheetLook(env(env::spacing), env(env::typography), env(env::cornerRadius), env(env::colorScheme));
}

FormLabel* textLabel(std::function<TextLook(const ExclusionSheetLook&)> make) {
    // The label asks for its text look through this closure, which builds a fresh sheet look from
    // its environment each time; wrapping is off so names and identifiers stay on one line.
    auto* label = new FormLabel([make = std::move(make)](EnvReader& env) { return make(readLook(env)); });
    label->setWordWrap(false);
    return label;
}

// The application's icon from the icon theme, by its identifier, else a generic program icon;
// drawn in a square with rounded corners.
class AppIcon final : public QWidget {
public:
    explicit AppIcon(const std::string& bundleID) : icon_(QIcon::fromTheme(QString::fromStdString(bundleID))) {
        // The bundle ID is used as an icon-theme name; when the theme has no such icon, the
        // generic executable icon is used.
        if (icon_.isNull()) icon_ = QIcon::fromTheme("application-x-executable");
    }
    QSize sizeHint() const override {
        int side = ceilPoints(look().iconSide);
        return {side, side};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        ExclusionSheetLook l = look();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The square is centred vertically in whatever height the row gives, and the rounded clip
        // trims the icon's corners.
        QRectF square(0, (height() - l.iconSide) / 2, l.iconSide, l.iconSide);
        painter.setClipPath(roundedRectPath(square, l.iconCornerRadius));
        icon_.paint(&painter, square.toAlignedRect());
    }

private:
    // AppIcon holds no EnvReader, so it reads each value directly for this widget.
    ExclusionSheetLook look() const {
        return exclusionSheetLook(Environment::read(this, env::spacing), Environment::read(this, env::typography),
                                  Environment::read(this, env::cornerRadius), Environment::read(this, env::colorScheme));
    }
    QIcon icon_;
};

}  // namespace

AppExclusionSheet::AppExclusionSheet(std::string ruleName, const std::vector<std::string>& initialSelectedBundleIDs,
                                     SaveAction onSave, const platform::Workspace& workspace, platform::MainLoop& loop,
                                     QWidget* parent)
    : QDialog(parent),
      ruleName_(std::move(ruleName)),
      onSave_(std::move(onSave)),
      workspace_(workspace),
      loop_(loop),
      selected_(initialSelectedBundleIDs.begin(), initialSelectedBundleIDs.end()) {
    setObjectName("appExclusionSheet");
    setWindowTitle("Exclude Apps");
    setWindowModality(Qt::WindowModal);
    // The theme is appended before the reader is created and the first look is read, which fixes
    // the dialog's size.
    EnvScope::on(this).append(writes::appTheme(AppTheme::standard()));
    env_ = new EnvReader(this);
    ExclusionSheetLook l = readLook(*env_);
    setFixedSize(int(l.width), int(l.height));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(layoutPoints(l.inset), layoutPoints(l.inset), layoutPoints(l.inset), layoutPoints(l.inset));
    root->setSpacing(layoutPoints(l.spacing));

    auto* header = new QHBoxLayout;
    header->setSpacing(layoutPoints(l.headerSpacing));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(layoutPoints(l.titleSpacing));
    titles->addWidget(textLabel([](const ExclusionSheetLook& l) {
        return TextLook{"Exclude Apps", l.titleFont, Color::primary()};
    }));
    const std::string subtitle = exclusionSheetSubtitle(ruleName_);
    auto* subtitleLabel = textLabel([subtitle](const ExclusionSheetLook& l) {
        return TextLook{subtitle, l.subtitleFont, Color::secondary()};
    });
    // A long behaviour name wraps the subtitle instead of pushing the buttons out.
    subtitleLabel->setWordWrap(true);
    titles->addWidget(subtitleLabel);
    header->addLayout(titles, 1);
    cancel_ = new Button("Cancel");
    EnvScope::on(cancel_).append(writes::buttonStyle(ComponentButtonStyle::secondary));
    save_ = new Button("Save");
    EnvScope::on(save_).append(writes::buttonStyle(ComponentButtonStyle::primary));
    connect(cancel_, &QAbstractButton::clicked, this, [this] { cancel(); });
    connect(save_, &QAbstractButton::clicked, this, [this] { save(); });
    header->addWidget(cancel_);
    header->addWidget(save_);
    root->addLayout(header);

    // Each edit stores the text and refilters at once; no rows are rebuilt.
    search_ = new SearchBar(Binding<std::string>([this] { return searchText_; },
                                                 [this](const std::string& text) {
                                                     searchText_ = text;
                                                     applyFilter();
                                                 }),
                            "Search apps");
    root->addWidget(search_);

    // Page one holds the scrolling list and page two the empty state; applyFilter() chooses
    // between them.
    listArea_ = new QStackedWidget;
    scroll_ = new QScrollArea;
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    // Tab goes through the switches inside, and the list scrolls to each; it is no stop itself.
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Scrolls without showing its bar.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both the scroll area and its content are made transparent so the colours painted in
    // paintEvent show behind the rows.
    scroll_->setStyleSheet("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }");
    emptyState_ = new QWidget;
    auto* emptyLayout = new QVBoxLayout(emptyState_);
    emptyLayout->setContentsMargins(0, 0, 0, 0);
    emptyLayout->addStretch(1);
    auto* emptyText = textLabel([](const ExclusionSheetLook& l) {
        return TextLook{"No apps found", l.emptyFont, Color::secondary()};
    });
    emptyText->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(emptyText);
    emptyLayout->addStretch(1);
    listArea_->addWidget(scroll_);
    listArea_->addWidget(emptyState_);
    root->addWidget(listArea_, 1);

    // scan() has not run yet, so this builds the list from installedApps_ as it stands and applies
    // the filter once.
    rebuildRows();
}

AppExclusionSheet::~AppExclusionSheet() = default;

ExclusionSheetLook AppExclusionSheet::look() { return readLook(*env_); }

void AppExclusionSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The scan runs on the loop, after the sheet is on screen; until it lands the list is empty.
    loop_.post([this, alive = std::weak_ptr<int>(lifetime_)] {
        if (alive.expired()) return;
        scan();
    });
}

void AppExclusionSheet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    ColorContext colors = ColorContext::read(*env_);
    ExclusionSheetLook l = look();
    // The background is painted over an opaque base, so a translucent background colour still
    // covers the window.
    painter.fillRect(rect(), toQColor(l.windowBase, colors));
    painter.fillRect(rect(), toQColor(l.background, colors));
}

void AppExclusionSheet::scan() {
    installedApps_ = loadInstalledApps(workspace_);
    rebuildRows();
}

void AppExclusionSheet::rebuildRows() {
    rows_.clear();
    section_ = new ControlSection(std::nullopt, std::nullopt);
    ExclusionSheetLook l = look();
    for (const auto& app : installedApps_) {
        // When two apps share a bundle ID only the first gets a row.
        if (rows_.count(app.bundleID)) continue;
        auto* label = new QWidget;
        auto* labelLayout = new QHBoxLayout(label);
        labelLayout->setContentsMargins(0, 0, 0, 0);
        labelLayout->setSpacing(layoutPoints(l.rowSpacing));
        labelLayout->addWidget(new AppIcon(app.bundleID), 0, Qt::AlignVCenter);
        auto* lines = new QVBoxLayout;
        lines->setSpacing(layoutPoints(l.titleSpacing));
        const std::string name = app.name;
        const std::string id = app.bundleID;
        lines->addWidget(textLabel([name](const ExclusionSheetLook& l) { return TextLook{name, l.nameFont, Color::primary()}; }));
        lines->addWidget(textLabel([id](const ExclusionSheetLook& l) {
            return TextLook{id, l.identifierFont, Color::secondary()};
        }));
        labelLayout->addLayout(lines);
        // Each toggle captures its ID; switching it edits only selected_, and nothing reaches
        // onSave_ until Save.
        auto* toggle = new ControlToggle(Binding<bool>([this, id] { return selected_.count(id) > 0; },
                                                       [this, id](const bool& on) {
                                                           if (on) selected_.insert(id);
                                                           else selected_.erase(id);
                                                       }));
        toggle->setAccessibleName(QString::fromStdString(app.name));
        auto* row = new ControlRow(Qt::Horizontal, label, toggle);
        section_->addWidget(row);
        rows_[id] = Row{row, toggle};
    }
    auto* content = new QWidget;
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(section_);
    contentLayout->addStretch(1);
    // takeWidget yields the previous content, or null on the first build, which delete ignores;
    // deleting it also destroys the old section and rows.
    delete scroll_->takeWidget();
    scroll_->setWidget(content);
    // Reapplies the current search text to the new rows.
    applyFilter();
}

void AppExclusionSheet::applyFilter() {
    auto shown = shownApps();
    std::set<std::string> visible;
    for (const auto& app : shown) visible.insert(app.bundleID);
    // Rows are matched by bundle ID, so shownApps() decides visibility while each row widget keeps
    // its toggle.
    for (auto& [id, row] : rows_) row.row->setVisible(visible.count(id) > 0);
    listArea_->setCurrentWidget(shown.empty() ? emptyState_ : static_cast<QWidget*>(scroll_));
}

void AppExclusionSheet::setSearchText(const std::string& text) {
    searchText_ = text;
    // The search bar re-reads searchText_ from its binding, so text set in code appears in the
    // field before filtering.
    search_->refresh();
    applyFilter();
}

ControlToggle* AppExclusionSheet::toggle(const std::string& bundleID) const {
    auto it = rows_.find(bundleID);
    // Returns null for an unknown ID, a row hidden by the filter, or while the empty page is
    // showing.
    if (it == rows_.end() || it->second.row->isHidden() || showsEmptyState()) return nullptr;
    return it->second.toggle;
}

bool AppExclusionSheet::showsEmptyState() const { return listArea_->currentWidget() == emptyState_; }

void AppExclusionSheet::save() {
    // savedSelection receives both the scanned apps and the selected set; the dialog is accepted
    // even when no callback was given.
    if (onSave_) onSave_(savedSelection(installedApps_, selected_));
    accept();
}

// Closes without calling onSave_, so toggled choices are dropped.
void AppExclusionSheet::cancel() { reject(); }

}  // namespace orvane::settings
