/*
 * Shows an empty state: a symbol on stacked discs, a wrapped title and message, and an optional
 * primary button, all in a column at most 320 wide. SymbolDisc paints the discs and cross-fades
 * symbols when setSymbol changes the name. EntranceEffect draws the whole view at an opacity and
 * scale driven by a progress animator. That animator runs once, on the first show. readEnvironment
 * turns the tokens into a look and pushes spacing, fonts, colours and the disc look into the child
 * layouts and widgets.
 */
#include "ComponentKit/Display/EmptyStateView.h"

#include "ComponentKit/Buttons/Button.h"
#include "ComponentKit/Display/WrappedText.h"
#include "ComponentKit/Painting.h"
#include "ComponentKit/QtFrameClock.h"
#include "ComponentKit/SymbolRegistry.h"

#include <QGraphicsEffect>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace componentkit {

namespace {

// A symbol swap fades the old symbol out and the new one in, shrinking and growing them.
constexpr Animation kSymbolReplace = Animation::easeOut(0.25);

// Paints the three disc layers and the centred symbol; it fades and grows the new symbol in over
// the old one while swap_ runs from 0 to 1.
class SymbolDisc final : public QWidget {
public:
    SymbolDisc(std::string symbol, QWidget* parent)
        : QWidget(parent), symbol_(std::move(symbol)), swap_(frameClockFor(this), 1) {
        // 88 is the outer disc's diameter in emptyStateLook, so the largest layer fills the
        // widget.
        setFixedSize(88, 88);
        swap_.setOnChange([this](double) { update(); });
    }

    void setLook(const EmptyStateLook& look, const ColorContext& colors) {
        look_ = look;
        colors_ = colors;
        update();
    }

    void setSymbol(std::string symbol) {
        // Setting the same symbol again is ignored, which keeps a running swap from restarting.
        if (symbol == symbol_) return;
        previous_ = std::move(symbol_);
        symbol_ = std::move(symbol);
        swap_.setClock(frameClockFor(this));
        // The value jumps to 0 first so the fade always starts from the old symbol fully shown.
        swap_.jumpTo(0);
        swap_.animateTo(1, kSymbolReplace);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF centre = QRectF(rect()).center();
        // The outer disc, ring and inner disc are drawn in that order, so each smaller layer sits
        // on top.
        for (const DiscLayer* layer : {&look_.outerDisc, &look_.ring, &look_.innerDisc}) {
            QRectF circle(centre.x() - layer->diameter / 2, centre.y() - layer->diameter / 2, layer->diameter,
                          layer->diameter);
            if (layer->fill) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(toQColor(*layer->fill, colors_));
                painter.drawEllipse(circle);
            }
            if (layer->stroke) {
                // The stroke is inset by half its width to stay inside its diameter; the 1.5 ring
                // runs 0.75 in.
                double half = layer->stroke->width / 2;
                painter.setPen(QPen(toQColor(layer->stroke->color, colors_), layer->stroke->width));
                painter.setBrush(Qt::NoBrush);
                painter.drawEllipse(circle.adjusted(half, half, -half, -half));
            }
        }
        const double side = look_.symbolFont.size;
        const QColor color = toQColor(look_.symbolColor, colors_);
        auto drawSymbol = [&](const std::string& name, double amount) {
            if (amount <= 0) return;
            // The symbol grows from half size to full as it fades in; at amount 0.5 it is drawn at
            // 0.75 of the font size.
            double s = side * (0.5 + 0.5 * amount);
            painter.setOpacity(amount);
            SymbolRegistry::shared().paint(painter, QRectF(centre.x() - s / 2, centre.y() - s / 2, s, s), name, color);
        };
        const double t = std::clamp(swap_.value(), 0.0, 1.0);
        // The old symbol is painted only while a swap runs, under the new one.
        if (t < 1) drawSymbol(previous_, 1 - t);
        drawSymbol(symbol_, t);
    }

private:
    std::string symbol_;
    std::string previous_;
    EmptyStateLook look_;
    ColorContext colors_;
    Animator swap_;
};

}  // namespace

// Draws the source at an opacity and a scale about its centre; the whole subtree goes through
// it, the button included.
class EntranceEffect final : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;

    void setEntrance(Entrance value) {
        // An unchanged entrance skips the repaint that update() would request.
        if (value == entrance_) return;
        entrance_ = value;
        update();
    }

protected:
    void draw(QPainter* painter) override {
        // A default entrance draws the source directly, with no offscreen pixmap.
        if (entrance_ == Entrance{}) {
            drawSource(painter);
            return;
        }
        QPoint offset;
        QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
        if (pixmap.isNull()) return;
        // The pixmap's size is in device pixels; dividing by its ratio gives the logical size,
        // whose centre is the pivot for scaling.
        QSizeF logical = QSizeF(pixmap.size()) / pixmap.devicePixelRatio();
        QPointF centre = QPointF(offset) + QPointF(logical.width() / 2, logical.height() / 2);
        painter->save();
        // The effect's opacity multiplies any opacity the painter already carries, instead of
        // replacing it.
        painter->setOpacity(painter->opacity() * std::clamp(entrance_.opacity, 0.0, 1.0));
        painter->translate(centre);
        painter->scale(entrance_.scale, entrance_.scale);
        painter->translate(-centre);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawPixmap(offset, pixmap);
        painter->restore();
    }

private:
    Entrance entrance_;
};

EmptyStateLook emptyStateLook(const EmptyStateTokens& tokens) {
    EmptyStateLook look;
    look.padding = tokens.spacing.xxl;
    look.stackGap = tokens.spacing.xl;
    look.textGap = tokens.spacing.sm;
    // Discs of 88, 72 and 62 nest in the 88-point widget; the outer disc uses 1.6 times the fill
    // opacity and the inner one 2 times.
    look.outerDisc = {88, tokens.tintColor.opacity(tokens.fillOpacity * 1.6), std::nullopt};
    look.ring = {72, std::nullopt, StrokeLook{tokens.tintColor.opacity(0.3), 1.5, StrokePlacement::inside}};
    look.innerDisc = {62, Color::primary().opacity(tokens.fillOpacity * 2), std::nullopt};
    look.symbolColor = tokens.tintColor;
    // Text is left empty here; look() fills it from the widgets.
    look.title = {"", Font::system(tokens.typography.headlineSize, FontWeight::semibold), Color::primary().opacity(0.9)};
    look.message = {"", Font::system(tokens.typography.bodySize, tokens.typography.bodyWeight), Color::secondary()};
    return look;
}

// Opacity follows progress and the scale rises from 0.94 to 1; at progress 0.5 the view is drawn
// at half opacity and 0.97 scale.
Entrance entrance(double progress) { return {progress, 0.94 + 0.06 * progress}; }

EmptyStateView::EmptyStateView(std::string icon, QString title, QString message, std::optional<EmptyStateAction> action,
                               QWidget* parent)
    : QWidget(parent),
      icon_(std::move(icon)),
      action_(std::move(action)),
      env_(this, [this] { readEnvironment(); }),
      progress_(frameClockFor(this), 0),
      outer_(new QVBoxLayout(this)),
      column_(new QWidget(this)),
      stack_(new QVBoxLayout(column_)),
      textStack_(new QVBoxLayout),
      disc_(new SymbolDisc(icon_, column_)),
      title_(new WrappedText(title, column_)),
      message_(new WrappedText(message, column_)),
      effect_(new EntranceEffect(this)) {
    // The column is capped at 320 wide and centred, so the text wraps inside that width.
    column_->setMaximumWidth(320);
    outer_->addWidget(column_, 0, Qt::AlignHCenter);
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->addWidget(disc_, 0, Qt::AlignHCenter);
    stack_->addLayout(textStack_);
    textStack_->setContentsMargins(0, 0, 0, 0);
    title_->setAlignment(Qt::AlignHCenter);
    message_->setAlignment(Qt::AlignHCenter);
    textStack_->addWidget(title_);
    textStack_->addWidget(message_);
    if (action_) {
        button_ = new Button(action_->label, column_);
        // The environment style is written on the button itself, so only the button becomes
        // primary.
        EnvScope::on(button_).write(env::buttonStyle, ComponentButtonStyle::primary);
        connect(button_, &QAbstractButton::clicked, this, [this] {
            // The button exists only when action_ is set, so action_ can be dereferenced here; an
            // empty handler makes a click do nothing.
            if (action_->handler) action_->handler();
        });
        stack_->addWidget(button_, 0, Qt::AlignHCenter);
    }
    setGraphicsEffect(effect_);
    // Each animator tick pushes a new entrance into the effect, which repaints the whole view.
    progress_.setOnChange([this](double value) { effect_->setEntrance(entrance(value)); });
    // The view starts at the progress-0 entrance, so it is drawn at opacity 0 until it is first
    // shown.
    effect_->setEntrance(entrance(0));
    readEnvironment();
}

EmptyStateLook EmptyStateView::look() const {
    EmptyStateLook l = emptyStateLook(tokens_);
    l.title.text = title_->text().toStdString();
    l.message.text = message_->text().toStdString();
    return l;
}

void EmptyStateView::readEnvironment() {
    tokens_ = EmptyStateTokens::read(env_);
    const ColorContext colors = ColorContext::read(env_);
    env_(env::frameClock);
    progress_.setClock(frameClockFor(this));
    const EmptyStateLook l = emptyStateLook(tokens_);
    // Lengths in points are rounded to the whole pixels that layouts take.
    const int padding = int(std::lround(l.padding));
    outer_->setContentsMargins(padding, padding, padding, padding);
    stack_->setSpacing(int(std::lround(l.stackGap)));
    textStack_->setSpacing(int(std::lround(l.textGap)));
    // disc_ is the SymbolDisc built in the constructor, so the cast matches its real type.
    static_cast<SymbolDisc*>(disc_)->setLook(l, colors);
    title_->setTextFont(l.title.font);
    title_->setColor(toQColor(l.title.color, colors));
    message_->setTextFont(l.message.font);
    message_->setColor(toQColor(l.message.color, colors));
    message_->setLineSpacing(l.messageLineSpacing);
    updateGeometry();
}

void EmptyStateView::setIcon(std::string icon) {
    icon_ = icon;
    static_cast<SymbolDisc*>(disc_)->setSymbol(std::move(icon));
}

void EmptyStateView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // appeared_ makes the entrance run only on the first show; later shows keep progress at 1.
    if (appeared_) return;
    appeared_ = true;
    // The curve is the one the environment gives at this moment.
    progress_.setClock(frameClockFor(this));
    progress_.animateTo(1, env_(env::motionInteractive));
}

}  // namespace componentkit
