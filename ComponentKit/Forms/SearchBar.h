#pragma once

// A one-line search field: a magnifying glass, the text bound to the caller's string, and a
// clear button present only while the text is not empty, inside the field chrome. It filters
// nothing itself.

#include "ComponentKit/Animator.h"
#include "ComponentKit/Binding.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Forms/FieldChrome.h"
#include "ComponentKit/SpacingScale.h"

#include <QWidget>

#include <string>

class QAbstractButton;
class QLineEdit;

namespace componentkit {

struct SearchBarTokens {
    FieldChromeTokens chrome;
    double paddingH = 10;
    double paddingV = 6;
    SpacingScale spacing = SpacingScale::standard();
    Animation animation;      // follows focus
    Animation fastAnimation;  // the clear button's arrival and departure

    static SearchBarTokens read(EnvReader& env);
};

struct SearchBarLook {
    ShapeLook chrome;
    double paddingH = 0;
    double paddingV = 0;
    double spacing = 0;
    Color iconColor;
    Font iconFont;
    Font textFont;
    bool showsClearButton = false;
    Color clearColor;
    Font clearFont;
    friend bool operator==(const SearchBarLook&, const SearchBarLook&) = default;
};

inline constexpr const char* kSearchSymbol = "magnifyingglass";
inline constexpr const char* kClearSymbol = "xmark.circle.fill";

SearchBarLook searchBarLook(const SearchBarTokens& tokens, bool focused, const std::string& text);

class SearchBar final : public QWidget {
    Q_OBJECT

public:
    // The placeholder is shown as given, never looked up.
    SearchBar(Binding<std::string> text, const QString& placeholder, QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    QAbstractButton* clearButton() const { return clear_; }
    bool isFocused() const { return focused_; }

    // Shows the bound text again after someone else wrote it; an equal text leaves the cursor.
    void refresh();

    SearchBarLook look();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class SearchClearButton;
    void setFocusedFlag(bool focused);
    void textShown();
    void clear();
    void applyTokens();

    Binding<std::string> text_;
    EnvReader* env_;
    QWidget* icon_;
    QLineEdit* field_;
    QAbstractButton* clear_;
    FieldChromeMotion chromeMotion_;
    Animator clearPresence_;
    bool focused_ = false;
};

}  // namespace componentkit
