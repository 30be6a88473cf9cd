#pragma once

// An expandable row: a full-width header (title, optional description, chevron) that shows or
// hides caller-supplied content below it. A click anywhere on the header flips it; the chevron
// turns a quarter turn and the content slides down from under the header while it fades in.
// Collapsed, the content is out of the widget tree altogether.
//
//   auto* row = new DisclosureRow("Advanced", "Rarely needed", false, new AdvancedOptions);

#include "ComponentKit/Animation.h"
#include "ComponentKit/Animator.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Look.h"
#include "ComponentKit/SpacingScale.h"

#include <QWidget>

#include <optional>
#include <string>

class QAbstractButton;

namespace componentkit {

struct DisclosureRowTokens {
    double minHeight = 32;  // minControlHeight
    double hPadding = 12;   // horizontalPadding
    double borderOpacity = 0.08;
    double borderWidth = 0.8;
    double fillOpacity = 0.05;
    SpacingScale spacing = SpacingScale::standard();

    static DisclosureRowTokens read(EnvReader& env);
};

struct DisclosureRowLook {
    TextLook title;
    std::optional<TextLook> description;
    double textSpacing = 2;       // between title and description
    double minimumGap = 0;        // between the text and the chevron
    double hPadding = 0;
    double minimumHeaderHeight = 0;
    std::string chevronSymbol;
    Font chevronFont;
    Color chevronColor;
    double chevronRotation = 0;   // degrees, clockwise
    Color hairline;
    double hairlineHeight = 0;
    Color contentFill;
    friend bool operator==(const DisclosureRowLook&, const DisclosureRowLook&) = default;
};

DisclosureRowLook disclosureRowLook(const DisclosureRowTokens& tokens, const std::string& title,
                                    const std::optional<std::string>& description, bool expanded);

class DisclosureRow final : public QWidget {
    Q_OBJECT

public:
    static constexpr Animation kExpandAnimation = Animation::spring(0.32, 0.82);
    static constexpr Animation kChevronAnimation = Animation::spring(0.28, 0.75);

    // Takes `content`; `isExpanded` is only where the row starts.
    DisclosureRow(std::string title, std::optional<std::string> description, bool isExpanded, QWidget* content,
                  QWidget* parent = nullptr);
    ~DisclosureRow() override;

    bool isExpanded() const { return expanded_; }
    // What a click on the header does.
    void toggle();

    QAbstractButton* header() const { return header_; }
    QWidget* content() const { return content_; }
    DisclosureRowLook look();
    // 0 collapsed to 1 expanded, as the section is shown now.
    double expansion() const { return expansion_.value(); }
    // The chevron's turn as drawn now, in degrees.
    double chevronRotation() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class DisclosureSection;

    void place();
    void attachSection();
    void detachSectionWhenCollapsed();
    int sectionHeight(int width) const;

    std::string title_;
    std::optional<std::string> description_;
    bool expanded_;
    EnvReader* env_;
    QAbstractButton* header_ = nullptr;
    QWidget* chevron_ = nullptr;
    QWidget* content_;
    QWidget* clip_ = nullptr;     // below the header; clips the section while it slides
    QWidget* section_ = nullptr;  // the hairline and the content; parentless while collapsed
    Animator expansion_;
};

}  // namespace componentkit
