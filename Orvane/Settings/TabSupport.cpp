#include "Orvane/Settings/TabSupport.h"

#include "ComponentKit/Buttons/ButtonStyle.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Painting.h"
#include "ComponentKit/Tokens.h"

#include <QHBoxLayout>

#include <algorithm>

namespace orvane::settings {

using namespace componentkit;

namespace {

// Keeps a layout's spacing at a spacing step of the environment around `owner`.
void followSpacing(QWidget* owner, QBoxLayout* layout, double SpacingScale::*step) {
    auto* env = new EnvReader(owner);
    auto apply = [env, layout, step] { layout->setSpacing(int(env->read(env::spacing).*step)); };
    env->setCallback(apply);
    apply();
}

// Caption colour and font, re-read whenever the environment around the label changes. A
// caption is one line beside its row's title; a message wraps under it, as long as its text.
class Caption final : public QLabel {
public:
    enum class Kind { caption, message };

    explicit Caption(Kind kind) : kind_(kind) {
        setTextFormat(Qt::PlainText);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        if (kind_ == Kind::caption) {
            setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        } else {
            setWordWrap(true);
            setAlignment(Qt::AlignLeft | Qt::AlignTop);
            setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        }
        env_ = new EnvReader(this, [this] { restyle(); });
        restyle();
    }

    // A wrapping label asks for little width; a message asks for its text on one line, up to
    // a cap, and wraps only beyond it.
    QSize sizeHint() const override {
        if (kind_ == Kind::caption) return QLabel::sizeHint();
        const int width = std::min(fontMetrics().horizontalAdvance(text()) + 2, kWrapWidth);
        return QSize(width, heightForWidth(width));
    }
    // A caption is never cut short beside its title.
    QSize minimumSizeHint() const override { return kind_ == Kind::caption ? sizeHint() : QLabel::minimumSizeHint(); }

private:
    static constexpr int kWrapWidth = 360;

    void restyle() {
        TypographyScale typography = env_->read(env::typography);
        setFont(toQFont(Font::system(typography.captionSize, typography.captionWeight)));
        ColorContext colors = ColorContext::read(*env_);
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, toQColor(Color::secondary(), colors));
        setPalette(palette);
        if (kind_ == Kind::caption) setMaximumHeight(fontMetrics().lineSpacing() + 2);
    }

    Kind kind_;
    EnvReader* env_;
};

}  // namespace

QVBoxLayout* tabColumn(QWidget* tab) {
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 0, 0, 0);
    column->setAlignment(Qt::AlignTop);
    followSpacing(tab, column, &SpacingScale::lg);
    column->addStretch(1);
    return column;
}

void addTabGroup(QVBoxLayout* column, QWidget* group) { column->insertWidget(column->count() - 1, group); }

QWidget* controlStack(std::initializer_list<QWidget*> controls) {
    auto* stack = new QWidget;
    auto* layout = new QHBoxLayout(stack);
    layout->setContentsMargins(0, 0, 0, 0);
    followSpacing(stack, layout, &SpacingScale::sm);
    for (QWidget* control : controls) layout->addWidget(control, 0, Qt::AlignVCenter);
    return stack;
}

ControlToggle* settingsSwitch(Binding<bool> isOn) {
    auto* toggle = new ControlToggle(std::move(isOn));
    toggle->setAccessibleName(QString());
    return toggle;
}

Button* settingsButton(const QString& title, std::function<void()> action) {
    auto* button = new Button(title);
    EnvScope::on(button).write(env::buttonStyle, ComponentButtonStyle::secondary);
    QObject::connect(button, &QAbstractButton::clicked, button, [action = std::move(action)] { action(); });
    return button;
}

QLabel* captionText() { return new Caption(Caption::Kind::caption); }

QLabel* messageText() { return new Caption(Caption::Kind::message); }

}  // namespace orvane::settings
