#pragma once

// The placeholder for a screen, list or panel with nothing to show yet: a symbol in a ringed
// disc, a title, a message and, when given, one call-to-action button, centred in a column at
// most 320 points wide. The block fades in and grows from 94 % the first time it is shown;
// a new view starts over, the same view never again.
//
//   auto* empty = new EmptyStateView("magnifyingglass", "No Results", "Try another search.",
//                                    EmptyStateAction{tr("Clear Search"), [this] { clear(); }});

#include "ComponentKit/Animator.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Look.h"
#include "ComponentKit/Tokens.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QVBoxLayout;

namespace componentkit {

class Button;
class EntranceEffect;
class WrappedText;

struct EmptyStateAction {
    QString label;
    std::function<void()> handler;
};

struct EmptyStateTokens {
    Color tintColor = env::tintColor.defaultValue;
    double fillOpacity = env::fillOpacity.defaultValue;
    SpacingScale spacing = env::spacing.defaultValue;
    Animation motionInteractive = env::motionInteractive.defaultValue;
    TypographyScale typography = env::typography.defaultValue;

    template <typename Reader>
    static EmptyStateTokens read(Reader& reader) {
        return {reader.read(env::tintColor), reader.read(env::fillOpacity), reader.read(env::spacing),
                reader.read(env::motionInteractive), reader.read(env::typography)};
    }
    friend bool operator==(const EmptyStateTokens&, const EmptyStateTokens&) = default;
};

// One circle of the symbol disc, back to front.
struct DiscLayer {
    double diameter = 0;
    std::optional<Color> fill;
    std::optional<StrokeLook> stroke;  // inside the circle
    friend bool operator==(const DiscLayer&, const DiscLayer&) = default;
};

struct EmptyStateLook {
    double maxWidth = 320;
    double padding = 0;       // on all four edges, outside the column
    double stackGap = 0;      // disc, text block, button
    double textGap = 0;       // title, message
    DiscLayer outerDisc;
    DiscLayer ring;
    DiscLayer innerDisc;
    Font symbolFont = Font::system(24, FontWeight::semibold);
    Color symbolColor;
    TextLook title;           // the texts are filled in by the view
    TextLook message;
    double messageLineSpacing = 2;
    friend bool operator==(const EmptyStateLook&, const EmptyStateLook&) = default;
};

EmptyStateLook emptyStateLook(const EmptyStateTokens& tokens);

// The whole block's opacity and scale (about its centre) for an entrance `progress` from 0
// (not yet appeared) to 1.
struct Entrance {
    double opacity = 1;
    double scale = 1;
    friend bool operator==(const Entrance&, const Entrance&) = default;
};
Entrance entrance(double progress);

class EmptyStateView : public QWidget {
    Q_OBJECT

public:
    EmptyStateView(std::string icon, QString title, QString message,
                   std::optional<EmptyStateAction> action = std::nullopt, QWidget* parent = nullptr);

    EmptyStateLook look() const;
    bool hasAppeared() const { return appeared_; }
    Entrance presentedEntrance() const { return entrance(progress_.value()); }
    // Swaps the symbol with a short cross-fade.
    void setIcon(std::string icon);
    std::string icon() const { return icon_; }

    // The parts, for tests and screenshots.
    QWidget* symbolDisc() const { return disc_; }
    WrappedText* titleText() const { return title_; }
    WrappedText* messageText() const { return message_; }
    Button* actionButton() const { return button_; }
    QWidget* column() const { return column_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void readEnvironment();

    std::string icon_;
    std::optional<EmptyStateAction> action_;
    EnvReader env_;
    EmptyStateTokens tokens_;
    bool appeared_ = false;
    Animator progress_;
    QVBoxLayout* outer_;
    QWidget* column_;
    QVBoxLayout* stack_;
    QVBoxLayout* textStack_;
    QWidget* disc_;
    WrappedText* title_;
    WrappedText* message_;
    Button* button_ = nullptr;
    EntranceEffect* effect_;
};

}  // namespace componentkit
