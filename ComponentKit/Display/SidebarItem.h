#pragma once

// One full-width row of a navigation sidebar: an icon tile, a label and, for a positive
// count, a count chip in the system accent colour. A click anywhere on the row runs the
// action; the row never selects itself, the caller passes the selection.
//
//   auto* item = new SidebarItem(tr("General"), "gear", 0, true, [this] { showGeneral(); });

#include "ComponentKit/Accessibility/AccessibleControl.h"
#include "ComponentKit/Animator.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Look.h"
#include "ComponentKit/Tokens.h"

#include <QWidget>

#include <functional>
#include <string>

namespace componentkit {

class Chip;

struct SidebarItemTokens {
    double inlineCornerRadius = env::inlineCornerRadius.defaultValue;
    double fillOpacity = env::fillOpacity.defaultValue;
    Color tintColor = env::tintColor.defaultValue;
    SpacingScale spacing = env::spacing.defaultValue;
    Animation motion = env::motion.defaultValue;

    template <typename Reader>
    static SidebarItemTokens read(Reader& reader) {
        return {reader.read(env::inlineCornerRadius), reader.read(env::fillOpacity), reader.read(env::tintColor),
                reader.read(env::spacing), reader.read(env::motion)};
    }
    friend bool operator==(const SidebarItemTokens&, const SidebarItemTokens&) = default;
};

struct SidebarItemLook {
    double paddingH = 0;
    double paddingV = 0;
    double gap = 0;
    double cornerRadius = 0;
    Color rowFill;
    double tileSize = 26;
    double tileCornerRadius = 6;
    Color tileFill;
    Font symbolFont = Font::system(14, FontWeight::semibold);
    Color symbolColor;
    Font labelFont = Font::system(13, FontWeight::medium);
    Color labelColor;
    friend bool operator==(const SidebarItemLook&, const SidebarItemLook&) = default;
};

// Selected wins over hovered: hovering a selected row changes nothing.
SidebarItemLook sidebarItemLook(const SidebarItemTokens& tokens, bool selected, bool hovered);

class FocusRing;

// From the keyboard Space or Enter runs its action; screen readers see a page tab, selected
// while it is, with its badge as its value.
class SidebarItem : public QWidget, public AccessibleControl {
    Q_OBJECT

public:
    SidebarItem(QString label, std::string icon, int badge, bool selected, std::function<void()> action,
                QWidget* parent = nullptr);

    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    bool isHovered() const { return hovered_; }
    int badge() const { return badge_; }
    // The count chip, or null when the badge is 0 or less.
    Chip* badgeChip() const { return chip_; }

    SidebarItemLook targetLook() const { return sidebarItemLook(tokens_, selected_, hovered_); }
    // How far the selected and hovered looks are blended in on screen, 0 to 1.
    double selectedAmount() const { return selectedAmount_.value(); }
    double hoveredAmount() const { return hoveredAmount_.value(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QAccessible::Role accessibleRole() override { return QAccessible::PageTab; }
    QString accessibleValueText() override { return badge_ > 0 ? QString::number(badge_) : QString(); }
    void addAccessibleStates(QAccessible::State& state) override;
    QStringList accessibleActionNames() override { return {QAccessibleActionInterface::pressAction()}; }
    void doAccessibleAction(const QString&) override;
    bool exposesChildWidgets() override { return false; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void readEnvironment();
    void setHovered(bool hovered);
    void placeChip();

    QString label_;
    std::string icon_;
    int badge_;
    bool selected_;
    bool hovered_ = false;
    std::function<void()> action_;
    EnvReader env_;
    FocusRing* ring_ = nullptr;
    SidebarItemTokens tokens_;
    Chip* chip_ = nullptr;
    Animator selectedAmount_;
    Animator hoveredAmount_;
};

}  // namespace componentkit
