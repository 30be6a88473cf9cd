/*
 * Builds a text-setting row whose trailing content is one horizontal stack holding the field and
 * an optional trailing widget. The stack's spacing comes from the environment's spacing token,
 * read through an EnvReader on that content and reapplied by the reader's callback.
 */
#include "SettingsKitUI/SettingsTextField.h"

#include "ComponentKit/Tokens.h"

#include <QHBoxLayout>

#include <cmath>

namespace settingskitui {

using namespace componentkit;

namespace {

QVBoxLayout* bareLayout(QWidget* widget) {
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

}  // namespace

SettingsTextField::SettingsTextField(const QString& title, const std::optional<QString>& description,
                                     const QString& placeholder, Binding<std::string> text, bool isSecure,
                                     std::optional<double> width, QWidget* trailing, QWidget* parent)
    : QWidget(parent), trailing_(trailing) {
    auto* content = new QWidget;
    auto* stack = new QHBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    field_ = new ControlTextField(std::move(text), placeholder, isSecure, Qt::Horizontal, width);
    stack->addWidget(field_, 0, Qt::AlignVCenter);
    // A null trailing widget adds nothing, so the field stands alone in the stack.
    if (trailing_) stack->addWidget(trailing_, 0, Qt::AlignVCenter);
    // Without a width the field takes what the row leaves it.
    QSizePolicy policy(width ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Ahead of the row's flexible gap, which then keeps only its minimum.
    if (!width) policy.setHorizontalStretch(1);
    content->setSizePolicy(policy);
    // env_ must be assigned before the direct spacing call that follows, since gap() reads through
    // it.
    env_ = new EnvReader(content, [this, stack] { stack->setSpacing(int(std::lround(gap()))); });
    stack->setSpacing(int(std::lround(gap())));
    row_ = new ControlRow(title, description, Qt::Horizontal, content);
    bareLayout(this)->addWidget(row_);
}

// Reads the `sm` step of the spacing scale where the content sits; callers round it to whole
// pixels for the stack.
double SettingsTextField::gap() { return env_->read(env::spacing).sm; }

}  // namespace settingskitui
