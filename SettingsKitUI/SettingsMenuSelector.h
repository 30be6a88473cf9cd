#pragma once

// Picks one string out of a list through a pop-up menu. Closed, it is a small rounded field
// with the title of the present choice and an up-down chevron; open, a menu lists every option
// by its title, with an optional second line, and a checkmark after the chosen one. Choosing
// an entry writes it into the binding, even when it is the chosen one already.
//
//   new SettingsMenuSelector(holdMode, {"layer", "modifiers", "both"}, std::nullopt,
//                            [](const std::string& mode) { return titleOf(mode); });

#include "ComponentKit/Accessibility/AccessibleControl.h"
#include "ComponentKit/Binding.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Look.h"
#include "ComponentKit/SpacingScale.h"
#include "ComponentKit/TypographyScale.h"

#include <QPointer>
#include <QWidget>
#include <QWidgetAction>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QMenu;

namespace componentkit {
class FocusRing;
}

namespace settingskitui {

struct MenuSelectorTokens {
    double cornerRadius = 6;  // the inline corner radius
    double borderWidth = 0.8;
    double borderOpacity = 0.08;
    double fillOpacity = 0.05;
    componentkit::SpacingScale spacing = componentkit::SpacingScale::standard();
    componentkit::TypographyScale typography = componentkit::TypographyScale::standard();

    static MenuSelectorTokens read(componentkit::EnvReader& env);
};

struct MenuSelectorLook {
    componentkit::TextLook title;
    std::string chevron;
    componentkit::Font chevronFont;
    componentkit::Color chevronColor;
    double spacing = 0;     // between title, gap and chevron
    double minimumGap = 0;  // the flexible gap's least width
    double paddingH = 0;
    double paddingV = 0;
    std::optional<double> width;  // fixed outer width; none: as wide as the title needs
    componentkit::ShapeLook field;
    friend bool operator==(const MenuSelectorLook&, const MenuSelectorLook&) = default;
};

MenuSelectorLook menuSelectorLook(const MenuSelectorTokens& tokens, const std::string& title,
                                  std::optional<double> width);

struct MenuEntryLook {
    componentkit::TextLook title;
    std::optional<componentkit::TextLook> subtitle;
    double lineSpacing = 0;
    bool checked = false;
    std::string checkmark;
    friend bool operator==(const MenuEntryLook&, const MenuEntryLook&) = default;
};

MenuEntryLook menuEntryLook(const std::string& title, const std::optional<std::string>& subtitle, bool checked);

// One entry of the open menu; triggering it writes its option.
class MenuSelectorEntry final : public QWidgetAction {
    Q_OBJECT

public:
    MenuSelectorEntry(const std::string& option, MenuEntryLook look, QObject* parent);

    const std::string& option() const { return option_; }
    const MenuEntryLook& look() const { return look_; }

private:
    std::string option_;
    MenuEntryLook look_;
};

// Screen readers see a combo box whose value is the shown title.
class SettingsMenuSelector final : public QWidget, public componentkit::AccessibleControl {
    Q_OBJECT

public:
    using TitleFunction = std::function<std::string(const std::string&)>;
    using SubtitleFunction = std::function<std::optional<std::string>(const std::string&)>;

    SettingsMenuSelector(componentkit::Binding<std::string> selection, std::vector<std::string> options,
                         std::optional<double> width, TitleFunction title, SubtitleFunction subtitle = {},
                         QWidget* parent = nullptr);

    MenuSelectorLook look();
    // The menu as it opens now: built afresh from the options, the selection and the callbacks.
    QMenu* menu();
    void openMenu();
    // Shows the bound value after someone else wrote it.
    void refresh();
    // What the closed control shows at its present width.
    QString shownTitle();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    QAccessible::Role accessibleRole() override { return QAccessible::ComboBox; }
    QString accessibleValueText() override { return QString::fromStdString(title_(selection_.get())); }
    QStringList accessibleActionNames() override { return {QAccessibleActionInterface::showMenuAction()}; }
    void doAccessibleAction(const QString&) override { openMenu(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Metrics;
    Metrics measure(const MenuSelectorLook& look) const;

    componentkit::Binding<std::string> selection_;
    std::vector<std::string> options_;
    std::optional<double> width_;
    TitleFunction title_;
    SubtitleFunction subtitle_;
    componentkit::EnvReader* env_;
    componentkit::FocusRing* ring_;
    QPointer<QMenu> menu_;
};

}  // namespace settingskitui
