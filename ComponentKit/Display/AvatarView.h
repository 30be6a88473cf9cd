#pragma once

// A round avatar: a picture cropped to the circle, or else the person's initials on a tinted
// disc, with a faint outline inside the edge.
//
//   auto* avatar = new AvatarView(std::optional<std::string>("Jane Q Public"), 32);

#include "ComponentKit/Environment.h"
#include "ComponentKit/Look.h"
#include "ComponentKit/Tokens.h"

#include <QImage>
#include <QWidget>

#include <optional>
#include <string>

namespace componentkit {

struct AvatarTokens {
    double borderOpacity = env::borderOpacity.defaultValue;
    double borderWidth = env::borderWidth.defaultValue;
    Color tintColor = env::tintColor.defaultValue;

    template <typename Reader>
    static AvatarTokens read(Reader& reader) {
        return {reader.read(env::borderOpacity), reader.read(env::borderWidth), reader.read(env::tintColor)};
    }
    friend bool operator==(const AvatarTokens&, const AvatarTokens&) = default;
};

// Without a picture: the disc and the initials (possibly empty text) over it. Either way the
// outline is drawn last, inside the circle.
struct AvatarLook {
    double diameter = 0;
    bool showsImage = false;
    Color discFill;
    TextLook initials;
    StrokeLook outline;
    friend bool operator==(const AvatarLook&, const AvatarLook&) = default;
};

AvatarLook avatarLook(const AvatarTokens& tokens, bool hasImage, const std::optional<std::string>& name,
                      double diameter);

// Where a picture of `imageSize` is drawn so that it covers a `diameter` square, centred and
// keeping its aspect ratio; the circle crops what overflows.
QRectF avatarImageRect(QSizeF imageSize, double diameter);

class AvatarView : public QWidget {
    Q_OBJECT

public:
    AvatarView(QImage image, double diameter, QWidget* parent = nullptr);
    AvatarView(std::optional<std::string> name, double diameter, QWidget* parent = nullptr);

    AvatarLook look() const { return avatarLook(tokens_, image_.has_value(), name_, diameter_); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AvatarView(std::optional<QImage> image, std::optional<std::string> name, double diameter, QWidget* parent);
    void readEnvironment();

    std::optional<QImage> image_;
    std::optional<std::string> name_;
    double diameter_;
    EnvReader env_;
    AvatarTokens tokens_;
};

}  // namespace componentkit
