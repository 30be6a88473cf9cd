#pragma once

// An in-content message strip: a style icon, an optional title, the message, an optional
// text action and an optional dismiss button on a lightly tinted rounded background. The
// banner never hides itself: its buttons only call the caller's callbacks.
//
//   auto* banner = new InlineBanner(tr("Saved"), BannerStyle::success);
//   banner->setOnDismiss([banner] { banner->hide(); });

#include "ComponentKit/Animator.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Look.h"
#include "ComponentKit/Tokens.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string_view>

class QAbstractButton;
class QHBoxLayout;
class QVBoxLayout;

namespace componentkit {

class WrappedText;

enum class BannerStyle { info, success, warning, error };

std::string_view iconName(BannerStyle style);
// The accent of a style: the tint for info, else the palette's success, warning or destructive.
Color bannerColor(BannerStyle style, const SemanticPalette& palette, Color tint);

struct BannerTokens {
    double cornerRadius = env::cornerRadius.defaultValue;
    double borderWidth = env::borderWidth.defaultValue;
    double borderOpacity = env::borderOpacity.defaultValue;
    double fillOpacity = env::fillOpacity.defaultValue;
    double horizontalPadding = env::horizontalPadding.defaultValue;
    double controlPaddingV = env::controlPaddingV.defaultValue;
    bool isBordered = env::isBordered.defaultValue;
    Color tintColor = env::tintColor.defaultValue;
    SemanticPalette palette = env::semanticPalette.defaultValue;
    SpacingScale spacing = env::spacing.defaultValue;
    Animation motionFast = env::motionFast.defaultValue;
    TypographyScale typography = env::typography.defaultValue;
    double iconSize = env::iconSize.defaultValue;

    template <typename Reader>
    static BannerTokens read(Reader& reader) {
        return {reader.read(env::cornerRadius),      reader.read(env::borderWidth),     reader.read(env::borderOpacity),
                reader.read(env::fillOpacity),       reader.read(env::horizontalPadding), reader.read(env::controlPaddingV),
                reader.read(env::isBordered),        reader.read(env::tintColor),       reader.read(env::semanticPalette),
                reader.read(env::spacing),           reader.read(env::motionFast),      reader.read(env::typography),
                reader.read(env::iconSize)};
    }
    friend bool operator==(const BannerTokens&, const BannerTokens&) = default;
};

struct BannerContent {
    bool hasTitle = false;   // a present but empty title counts
    bool hasAction = false;  // both a label and a callback
    bool hasDismiss = false;
};

struct BannerLook {
    // The strip.
    double paddingH = 0;
    double paddingV = 0;
    double gap = 0;  // icon, text column, dismiss button
    ShapeLook background;  // fill, and the border inside the edge when bordered
    // The icon column.
    std::string_view icon;
    Font iconFont;
    Color iconColor;
    double iconWidth = 0;
    double iconTopPadding = 0;
    // The text column.
    double textGap = 0;
    std::optional<Font> titleFont;
    Color titleColor;
    Font messageFont;
    Color messageColor;
    std::optional<Font> actionFont;
    Color actionColor;
    // The dismiss button.
    bool showsDismiss = false;
    Font dismissFont;
    Color dismissColor;
    double dismissPadding = 0;
    Color dismissDisc;
    double dismissTopPadding = 0.5;
    friend bool operator==(const BannerLook&, const BannerLook&) = default;
};

BannerLook bannerLook(const BannerTokens& tokens, BannerStyle style, const BannerContent& content,
                      bool dismissHovered);

class InlineBanner : public QWidget {
    Q_OBJECT

public:
    InlineBanner(QString message, BannerStyle style = BannerStyle::info, QWidget* parent = nullptr);
    InlineBanner(std::optional<QString> title, QString message, BannerStyle style = BannerStyle::info,
                 QWidget* parent = nullptr);

    // The action button shows only with both a label and a callback.
    void setAction(std::optional<QString> label, std::function<void()> onAction);
    // No callback, no dismiss button.
    void setOnDismiss(std::function<void()> onDismiss);

    BannerStyle style() const { return style_; }
    BannerContent content() const;
    BannerLook targetLook() const;
    bool isDismissHovered() const { return dismissHovered_; }
    const BannerTokens& tokensForParts() const { return tokens_; }
    double presentedDismissHover() const { return dismissHover_.value(); }

    // The parts, for tests and screenshots; null when absent.
    WrappedText* titleText() const { return title_; }
    WrappedText* messageText() const { return message_; }
    QAbstractButton* actionButton() const { return action_; }
    QAbstractButton* dismissButton() const { return dismiss_; }
    QWidget* iconView() const { return icon_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void readEnvironment();
    void rebuildButtons();
    void setDismissHovered(bool hovered);

    std::optional<QString> titleText_;
    BannerStyle style_;
    std::optional<QString> actionLabel_;
    std::function<void()> onAction_;
    std::function<void()> onDismiss_;
    EnvReader env_;
    BannerTokens tokens_;
    bool dismissHovered_ = false;
    Animator dismissHover_;
    QHBoxLayout* row_;
    QVBoxLayout* column_;
    QWidget* icon_;
    WrappedText* title_ = nullptr;
    WrappedText* message_;
    QAbstractButton* action_ = nullptr;
    QAbstractButton* dismiss_ = nullptr;
    QWidget* dismissHolder_ = nullptr;
};

}  // namespace componentkit
