#pragma once

// The grouping container: an optional title, a card holding the content with a hairline
// between visible children, and an optional footer note under the card. Fill, border,
// vertical inset, shadow and dividers all follow the design tokens.

#include "ComponentKit/Environment.h"
#include "ComponentKit/Look.h"
#include "ComponentKit/SpacingScale.h"
#include "ComponentKit/TypographyScale.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class QVBoxLayout;

namespace componentkit {

struct ControlSectionTokens {
    std::optional<Material> material;
    double cornerRadius = 10;
    bool isBordered = true;
    bool hasBackground = true;
    bool hasDividers = true;
    double borderOpacity = 0.08;
    double fillOpacity = 0.05;
    double borderWidth = 0.8;
    double horizontalPadding = 12;
    double sectionPadding = 0;
    Shadow shadow;
    SpacingScale spacing = SpacingScale::standard();
    TypographyScale typography = TypographyScale::standard();

    static ControlSectionTokens read(EnvReader& env);
};

struct SectionDividerLook {
    Color color;
    double thickness = 0;
    friend bool operator==(const SectionDividerLook&, const SectionDividerLook&) = default;
};

struct ControlSectionLook {
    double spacing = 0;             // between title, card and footer
    ShapeLook card;                 // fill, inner border and shadow of the card
    double contentInset = 0;        // above and below the content, inside the card
    std::optional<SectionDividerLook> divider;
    Font titleFont;
    Color titleColor;
    double titleKerning = 0;
    Font footerFont;
    Color footerColor;
    double footerInset = 0;         // leading and trailing
    friend bool operator==(const ControlSectionLook&, const ControlSectionLook&) = default;
};

ControlSectionLook controlSectionLook(const ControlSectionTokens& tokens);

// Which children a divider follows: every visible child that has a visible child after it.
std::vector<std::size_t> childrenFollowedByDivider(const std::vector<bool>& visible);

class ControlSection final : public QWidget {
    Q_OBJECT

public:
    // Title and footer are keys of the default strings table; absent ones take no room.
    ControlSection(const std::optional<QString>& title, const std::optional<QString>& footer,
                   QWidget* parent = nullptr);
    ~ControlSection() override;

    // Adds a child at the end of the card; the section takes ownership.
    void addWidget(QWidget* child);
    const std::vector<QWidget*>& contentWidgets() const { return children_; }

    QWidget* titleLabel() const { return title_; }
    QWidget* footerLabel() const { return footer_; }
    QWidget* card() const { return card_; }
    // The dividers shown now, in the card's coordinates.
    std::vector<QRect> dividerGeometries() const;

    ControlSectionLook look();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class ControlSectionCard;
    friend class ControlSectionBorder;
    friend class ControlSectionShadow;
    void restack();
    bool hasVisibleChild() const;
    void clipContent();

    EnvReader* env_;
    QVBoxLayout* outer_;
    QWidget* title_ = nullptr;
    QWidget* footer_ = nullptr;
    QWidget* card_;
    QPointer<QWidget> shadow_;  // behind the section, in its parent
    QWidget* content_;
    QWidget* border_;
    QVBoxLayout* contentLayout_;
    std::vector<QWidget*> children_;
    std::vector<QWidget*> dividers_;
    bool restacking_ = false;
};

}  // namespace componentkit
