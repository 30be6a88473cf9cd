/*
 * Lays out a form row of a label and a control, side by side or stacked, from environment tokens.
 * controlRowLook turns the tokens, the axis and the enabled state into margins, gap, spacing and
 * opacity. ControlRow rebuilds its box layout from that look whenever the environment or the axis
 * changes, and reapplies only the opacity when its enabled state changes. ControlRowLabel stacks a
 * title over an optional description, with spacing that follows the environment. The title-taking
 * constructor also names the control, or its one focusable child, for screen readers.
 */
#include "ComponentKit/Forms/ControlRow.h"

#include "ComponentKit/Color.h"
#include "ComponentKit/Forms/FormSupport.h"
#include "ComponentKit/Tokens.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>

#include <cmath>

namespace componentkit {

ControlRowTokens ControlRowTokens::read(EnvReader& env) {
    // The values fill the token fields in declaration order: minimum height, horizontal padding,
    // control spacing, then the spacing scale.
    return {env(env::minControlHeight), env(env::horizontalPadding), env(env::controlSpacing), env(env::spacing)};
}

ControlRowLook controlRowLook(const ControlRowTokens& tokens, Qt::Orientation axis, bool enabled) {
    ControlRowLook look;
    look.left = look.right = tokens.hPadding;
    if (axis == Qt::Horizontal) {
        // Label, flexible gap and control are three children of a stack spaced by
        // controlSpacing, so the gap's minimum comes with two spacings around it.
        look.minimumGap = 2 * tokens.controlSpacing + tokens.spacing.sm;
        look.minimumHeight = tokens.minHeight;
    } else {
        // A stacked row gets vertical margins and a gap between label and control instead of a
        // minimum height.
        look.top = look.bottom = tokens.spacing.sm;
        look.spacing = tokens.spacing.sm;
    }
    // A disabled row is drawn at half opacity through applyOpacity.
    look.opacity = enabled ? 1.0 : 0.5;
    return look;
}

ControlRowLabel::ControlRowLabel(const QString& title, const std::optional<QString>& description, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const std::string titleText = localized(title).toStdString();
    title_ = new FormLabel([titleText](EnvReader& env) {
        return TextLook{titleText, env(env::typography).labelFont(), Color::primary().opacity(0.9)};
    });
    layout->addWidget(title_);
    if (description) {
        const std::string descriptionText = localized(*description).toStdString();
        description_ = new FormLabel([descriptionText](EnvReader& env) {
            return TextLook{descriptionText, env(env::typography).captionFont(), Color::secondary()};
        });
        layout->addWidget(description_);
    }
    // The reader is a child of the label, so it goes with it; applySpacing also runs once at once,
    // so the first layout has the spacing.
    auto* env = new EnvReader(this);
    auto applySpacing = [this, layout, env] {
        layout->setSpacing(layoutPoints(env->read(env::spacing).nano));
        updateGeometry();
    };
    env->setCallback(applySpacing);
    applySpacing();
}

ControlRow::ControlRow(Qt::Orientation axis, QWidget* label, QWidget* control, QWidget* parent)
    : QWidget(parent), label_(label), control_(control), axis_(axis) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Reparenting makes the row own both widgets, so relayout can put them into either box.
    label_->setParent(this);
    control_->setParent(this);
    env_ = new EnvReader(this, [this] { relayout(); });
    relayout();
}

ControlRow::ControlRow(const QString& title, const std::optional<QString>& description, Qt::Orientation axis,
                       QWidget* control, QWidget* parent)
    : ControlRow(axis, new ControlRowLabel(title, description), control, parent) {
    // The row's title names its control for screen readers: the control itself when it takes
    // focus, else the one part inside that does. A name the control already has stays.
    QWidget* named = control;
    // A control that takes no focus is named through its single tab-stop child; with none or
    // several, nothing gets the name.
    if (control->focusPolicy() == Qt::NoFocus) {
        QList<QWidget*> stops;
        for (QWidget* child : control->findChildren<QWidget*>()) {
            if (child->focusPolicy() & Qt::TabFocus) stops << child;
        }
        named = stops.size() == 1 ? stops.front() : nullptr;
    }
    // A text that shows a value keeps the value as its name ("Today at 10:42"): the title
    // becomes its description instead.
    if (auto* value = qobject_cast<QLabel*>(named)) {
        if (value->accessibleDescription().isEmpty()) value->setAccessibleDescription(title);
        return;
    }
    if (named && named->accessibleName().isEmpty()) {
        named->setAccessibleName(title);
        // The description is copied only when one is given and the control has none.
        if (description && named->accessibleDescription().isEmpty()) named->setAccessibleDescription(*description);
    }
}

void ControlRow::setAxis(Qt::Orientation axis) {
    if (axis == axis_) return;
    axis_ = axis;
    relayout();
}

ControlRowLook ControlRow::look() { return controlRowLook(ControlRowTokens::read(*env_), axis_, isEnabled()); }

void ControlRow::changeEvent(QEvent* event) {
    // An enable change affects only the opacity, so no full relayout is needed.
    if (event->type() == QEvent::EnabledChange) applyOpacity(look().opacity);
    QWidget::changeEvent(event);
}

void ControlRow::relayout() {
    const ControlRowLook current = look();
    // Deleting a layout leaves its widgets as children of the row, so the new box can take label
    // and control again.
    delete layout();
    QBoxLayout* box = nullptr;
    if (axis_ == Qt::Horizontal) {
        box = new QHBoxLayout(this);
        box->setSpacing(0);
        box->addWidget(label_, 0, Qt::AlignLeft | Qt::AlignVCenter);
        // The spacer is the flexible gap: it never shrinks below minimumGap and takes any spare
        // width, which pushes the control to the right edge.
        box->addSpacerItem(new QSpacerItem(layoutPoints(current.minimumGap), 0, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));
        box->addWidget(control_, 0, Qt::AlignVCenter);
        setMinimumHeight(layoutPoints(current.minimumHeight));
    } else {
        box = new QVBoxLayout(this);
        box->setSpacing(layoutPoints(current.spacing));
        box->addWidget(label_, 0, Qt::AlignLeft);
        // The control gets the full row width; one that does not grow sits at the leading edge.
        bool grows = control_->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag;
        box->addWidget(control_, 0, grows ? Qt::Alignment() : Qt::AlignLeft);
        // A stacked row drops the horizontal row's minimum height and sizes from its content.
        setMinimumHeight(0);
    }
    box->setContentsMargins(layoutPoints(current.left), layoutPoints(current.top), layoutPoints(current.right), layoutPoints(current.bottom));
    applyOpacity(current.opacity);
    updateGeometry();
}

void ControlRow::applyOpacity(double opacity) {
    // Full opacity removes the effect rather than keeping one at 1; setGraphicsEffect deletes the
    // effect it replaces.
    if (opacity >= 1) {
        setGraphicsEffect(nullptr);
        return;
    }
    // An existing opacity effect is reused, so repeated calls do not create new ones.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

}  // namespace componentkit
