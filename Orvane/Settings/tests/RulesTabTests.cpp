/*
 * Tests RulesTab, the settings page with one card per remap behaviour plus the symbol-layer
 * editor, against a model launched by ModelFixture with two installed applications. Each test
 * changes the model or clicks a control, then runs the virtual main loop until idle so the tab
 * rebuilds from the model before it is checked. Widgets fetched before such a run may be replaced,
 * so the tests look them up again through the tab's accessors. The standalone tests cover the free
 * helpers that keep the editor's selected key in step with the bindings and that mark each bound
 * key on the on-screen keyboard.
 */
#include "ComponentKit/Buttons/Button.h"
#include "ComponentKit/Display/WrappedText.h"
#include "ComponentKit/Forms/ControlToggle.h"
#include "ComponentKit/RenderToPng.h"
#include "ComponentKit/SemanticPalette.h"
#include "HotkeyKit/Views/KeyboardKeyView.h"
#include "HotkeyKit/Views/KeyboardMappingView.h"
#include "Orvane/Application/tests/ModelFixture.h"
#include "Orvane/MenuBar/MenuBarPanel.h"
#include "Orvane/Settings/RulesTab.h"
#include "SettingsKitUI/SettingsMenuSelector.h"
#include "SettingsKitUI/SettingsValueLabel.h"

#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QTest>

using namespace orvane;
using namespace orvane::settings;
using hotkeykit::KeyCode;

namespace {

// Chooses `option` in a menu selector, as a click in its open menu does.
void choose(settingskitui::SettingsMenuSelector* selector, const std::string& option) {
    // Triggering the matching entry's action takes the same path as a click in the menu without
    // opening it; a missing option records a failure instead of throwing.
    for (auto* action : selector->menu()->actions()) {
        if (auto* entry = qobject_cast<settingskitui::MenuSelectorEntry*>(action); entry && entry->option() == option) {
            entry->trigger();
            return;
        }
    }
    ADD_FAILURE() << "no entry " << option;
}

class RulesTabTest : public orvane::testing::ModelFixture {
protected:
    void SetUp() override {
        grantPermissions();
        launchAndSettle();
        workspace.installed = {{"org.gnome.TextEditor", "Text Editor", ""}, {"firefox", "Firefox", ""}};
        tab = std::make_unique<RulesTab>(*model, workspace);
        tab->resize(620, 900);
        tab->show();
        // Lets the tab finish its first build from the model before any test inspects it.
        loop.runUntilIdle();
    }
    // Destroys the tab first, before the fixture tears down the model it was built on.
    void TearDown() override { tab.reset(); }

    // Returns the id of the first behaviour of that kind; when none exists it records a failure
    // and returns a default Uuid.
    platform::Uuid idOf(RemapBehaviorKind kind) {
        for (const auto& b : model->remapConfiguration().behaviors) {
            if (b.kind() == kind) return b.id();
        }
        ADD_FAILURE() << "no behaviour of that kind";
        return {};
    }
    // Reads the summary label of that behaviour's card, such as All Apps or 1 Excluded.
    std::string summary(RemapBehaviorKind kind) { return tab->card(idOf(kind))->summaryLabel()->text(); }
    std::vector<SymbolHoldBinding> bindings() { return model->symbolBindingsForBehavior(idOf(RemapBehaviorKind::symbolHolds)); }
    // Throws rather than returning null, because the editor disappears when the symbol-hold
    // behaviour has no bindings.
    SymbolLayerEditor& editor() {
        auto* e = tab->symbolLayerEditor();
        if (!e) throw std::runtime_error("no symbol layer editor");
        return *e;
    }
    // One flag per editor row in row order, for example true then five false when the first
    // binding is selected.
    std::vector<bool> rowSelection() {
        std::vector<bool> result;
        for (auto* row : editor().rows()) result.push_back(row->isSelected());
        return result;
    }

    std::unique_ptr<RulesTab> tab;
};

}  // namespace

TEST_F(RulesTabTest, OneCardPerBehaviourAndTheEditorRightBelowTheSymbolHoldCard) {
    auto descriptors = model->behaviorDescriptors();
    auto cards = tab->cards();
    ASSERT_EQ(cards.size(), descriptors.size());
    auto entries = tab->entries();
    // One more entry than cards: the symbol-layer editor sits among them.
    ASSERT_EQ(entries.size(), descriptors.size() + 1);
    // After the symbol-hold card, entry runs one ahead of i, because the editor takes the next
    // slot.
    for (std::size_t i = 0, entry = 0; i < descriptors.size(); ++i, ++entry) {
        EXPECT_EQ(entries[entry], cards[i]);
        EXPECT_EQ(cards[i]->content().name, descriptors[i].title);
        EXPECT_EQ(cards[i]->content().description, descriptors[i].description);
        bool symbols = descriptors[i].kind == RemapBehaviorKind::symbolHolds;
        const std::vector<std::string> titles =
            symbols ? std::vector<std::string>{"Enabled", "App Exclusions", "Preset"}
                    : std::vector<std::string>{"Enabled", "App Exclusions"};
        EXPECT_EQ(cards[i]->rowTitles(), titles) << descriptors[i].title;
        EXPECT_EQ(cards[i]->presetSelector() != nullptr, symbols);
        if (symbols) { EXPECT_EQ(entries[++entry], tab->symbolLayerEditor()); }
    }

    // Without bindings the symbol-hold card stays, with its preset, and the editor goes.
    auto symbolsId = idOf(RemapBehaviorKind::symbolHolds);
    // Clears the symbol-hold bindings of every behaviour; the tab only sees the change once the
    // loop runs.
    model->editConfiguration([&](RemapConfiguration& c) {
        for (auto& b : c.behaviors) {
            if (auto* holds = b.symbolHolds()) holds->bindings.clear();
        }
    });
    loop.runUntilIdle();
    EXPECT_FALSE(tab->symbolLayerEditor());
    EXPECT_TRUE(tab->card(symbolsId)->presetSelector());
    EXPECT_EQ(tab->entries().size(), descriptors.size());
}

TEST_F(RulesTabTest, SummaryCountsExclusionsAndClearGivesAllAppsBack) {
    auto id = idOf(RemapBehaviorKind::shiftHolds);
    // With no exclusions the card reads All Apps and has no clear button at all.
    EXPECT_EQ(summary(RemapBehaviorKind::shiftHolds), "All Apps");
    EXPECT_FALSE(tab->card(id)->clearButton());

    model->setBehaviorAppScope({"org.gnome.TextEditor"}, id);
    loop.runUntilIdle();
    EXPECT_EQ(summary(RemapBehaviorKind::shiftHolds), "1 Excluded");
    ASSERT_TRUE(tab->card(id)->clearButton());

    QTest::mouseClick(tab->card(id)->clearButton(), Qt::LeftButton);
    loop.runUntilIdle();
    EXPECT_TRUE(model->excludedBundleIdentifiersForBehavior(id).empty());
    EXPECT_EQ(summary(RemapBehaviorKind::shiftHolds), "All Apps");
    EXPECT_FALSE(tab->card(id)->clearButton());

    // A scope limited to listed applications counts as no exclusions.
    model->editConfiguration([&](RemapConfiguration& c) {
        for (auto& b : c.behaviors) {
            // An include-only scope listing two apps still reads All Apps, because the summary
            // counts exclusions only.
            if (b.id() == id) b.setAppScope({AppScopeMode::includeOnlyListedApps, {"a", "b"}});
        }
    });
    loop.runUntilIdle();
    EXPECT_EQ(summary(RemapBehaviorKind::shiftHolds), "All Apps");
    EXPECT_FALSE(tab->card(id)->clearButton());
}

TEST_F(RulesTabTest, SelectAppsThenSaveStoresTheSelectionAndCancelKeepsTheOldOne) {
    auto id = idOf(RemapBehaviorKind::ruleGroup);
    // An identifier that is not among the installed apps, so the sheet has to keep a selection it
    // cannot list.
    model->setBehaviorAppScope({"org.example.gone"}, id);
    loop.runUntilIdle();

    QTest::mouseClick(tab->card(id)->selectAppsButton(), Qt::LeftButton);
    auto* sheet = tab->exclusionSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(tab->scopeEditor(), id);
    // Window-modal, so the sheet blocks only its parent window.
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->selectedBundleIDs(), (std::set<std::string>{"org.example.gone"}));
    // Runs the workspace scan so the toggles exist before they are clicked.
    loop.runUntilIdle();
    QTest::mouseClick(sheet->toggle("firefox"), Qt::LeftButton);
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    loop.runUntilIdle();
    // Flushes deferred deletions, after which the tab no longer reports an open sheet or scope
    // editor.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(tab->scopeEditor());
    EXPECT_FALSE(tab->exclusionSheet());
    EXPECT_EQ(model->excludedBundleIdentifiersForBehavior(id), std::vector<std::string>{"org.example.gone"});

    // A new showing starts again from the stored exclusions.
    tab->card(id)->selectAppsButton()->click();
    sheet = tab->exclusionSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->selectedBundleIDs(), (std::set<std::string>{"org.example.gone"}));
    loop.runUntilIdle();
    QTest::mouseClick(sheet->toggle("firefox"), Qt::LeftButton);
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    loop.runUntilIdle();
    // The saved exclusions hold the kept identifier and the new one, listed in name order.
    EXPECT_EQ(model->excludedBundleIdentifiersForBehavior(id), (std::vector<std::string>{"firefox", "org.example.gone"}));
    EXPECT_EQ(summary(RemapBehaviorKind::ruleGroup), "2 Excluded");
    EXPECT_FALSE(tab->scopeEditor());
}

TEST_F(RulesTabTest, TheSwitchIsTheTrayPanelsBehaviourState) {
    auto id = idOf(RemapBehaviorKind::shiftHolds);
    // The descriptor of the behaviour at index 2, which must be the shift-hold behaviour for the
    // tray and the card to share one switch.
    auto descriptor = OrvaneAppModel::behaviorDescriptor(model->remapConfiguration().behaviors[2]);
    ASSERT_EQ(descriptor.id.rawValue, id);
    bool before = menubar::behaviorEnabled(*model, descriptor);
    QTest::mouseClick(tab->card(id)->enabledSwitch(), Qt::LeftButton);
    EXPECT_EQ(menubar::behaviorEnabled(*model, descriptor), !before);
    // The click is also persisted: the stored JSON matches the configuration's.
    EXPECT_EQ(storedJSON(), model->remapConfiguration().jsonText());

    // Restoring through the tray's setter must move the card's knob back: position 1 for on, 0 for
    // off.
    menubar::setBehaviorEnabled(*model, descriptor, before);
    loop.runUntilIdle();
    EXPECT_EQ(tab->card(id)->enabledSwitch()->look().knobPosition, before ? 1 : 0);
}

TEST_F(RulesTabTest, PickingAPresetReplacesTheBindingsAndAnUnknownOneIsIgnored) {
    auto id = idOf(RemapBehaviorKind::symbolHolds);
    auto* selector = tab->card(id)->presetSelector();
    ASSERT_TRUE(selector);
    // The title shown for the default preset before any choice.
    EXPECT_EQ(selector->shownTitle().toStdString(), "Brackets + Braces");
    choose(selector, "homeRowPunctuation");
    loop.runUntilIdle();
    EXPECT_EQ(model->symbolPresetForBehavior(id), SymbolHoldPreset::homeRowPunctuation);
    auto punctuation = defaultBindings(SymbolHoldPreset::homeRowPunctuation);
    EXPECT_EQ(editor().bindings(), std::vector<SymbolHoldBinding>(punctuation.begin(), punctuation.end()));
    EXPECT_EQ(tab->card(id)->presetSelector()->shownTitle().toStdString(), "Punctuation");

    // An unrecognised preset name, passed straight to the card's callback, leaves the preset as it
    // was.
    tab->card(id)->content().onSetSymbolPreset("HomeRowBrackets");
    loop.runUntilIdle();
    EXPECT_EQ(model->symbolPresetForBehavior(id), SymbolHoldPreset::homeRowPunctuation);
    // symbolPresetLabel maps a preset's option key to its shown title.
    EXPECT_EQ(symbolPresetLabel("homeRowAnglesAndQuotes"), "Angles + Quotes");
}

// syncedSelection keeps a selected key only while it is still bound; otherwise it takes the first
// binding's key, or nothing when there are no bindings.
TEST(SymbolLayerSelection, FollowsTheBindingsOnlyWhereItMust) {
    const std::vector<SymbolHoldBinding> bound = {{KeyCode::a, SymbolHoldSymbol::colon}, {KeyCode::k, SymbolHoldSymbol::minus}};
    const struct {
        const char* label;
        std::optional<KeyCode> selected;
        std::vector<SymbolHoldBinding> bindings;
        std::optional<KeyCode> expected;
    } cases[] = {
        {"no bindings clear it", KeyCode::a, {}, std::nullopt},
        {"none selected takes the first", std::nullopt, bound, KeyCode::a},
        {"a bound key stays", KeyCode::k, bound, KeyCode::k},
        {"an unbound key moves to the first", KeyCode::q, bound, KeyCode::a},
    };
    for (const auto& c : cases) EXPECT_EQ(syncedSelection(c.selected, c.bindings), c.expected) << c.label;
}

TEST(SymbolLayerMarks, OneMarkPerBindingNamedByItsOutput) {
    // Each binding yields one mark: its key, Output followed by the shown symbol, and the Symbol
    // layer label.
    EXPECT_EQ(symbolKeyMarks({{KeyCode::a, SymbolHoldSymbol::openParen}, {KeyCode::semicolon, SymbolHoldSymbol::doubleQuote}}),
              (std::vector<SymbolKeyMark>{{KeyCode::a, "Output (", "Symbol layer"},
                                          {KeyCode::semicolon, "Output \"", "Symbol layer"}}));
}

TEST_F(RulesTabTest, TheEditorSelectsTheFirstBindingAndKeepsASelectionThatStaysBound) {
    auto id = idOf(RemapBehaviorKind::symbolHolds);
    // The default preset binds six keys, the first of them A.
    ASSERT_EQ(bindings().size(), 6u);
    EXPECT_EQ(editor().selectedSource(), bindings().front().source);
    EXPECT_EQ(rowSelection(), (std::vector<bool>{true, false, false, false, false, false}));
    EXPECT_EQ(editor().rows()[0]->keyCap()->label(), "A");
    // The selected row gets the surface fill and the others surfaceSubtle, both from the dark
    // palette.
    EXPECT_EQ(editor().rows()[0]->look().fill, componentkit::SemanticPalette::dark().surface);
    EXPECT_EQ(editor().rows()[1]->look().fill, componentkit::SemanticPalette::dark().surfaceSubtle);

    ASSERT_TRUE(editor().keyboard());
    EXPECT_TRUE(editor().keyboard()->keyButton(KeyCode::a)->cap().isSelected);

    // A key without a binding, clicked on the keyboard: selected there, and no row lights up.
    QTest::mouseClick(editor().keyboard()->keyButton(KeyCode::q), Qt::LeftButton);
    EXPECT_EQ(editor().selectedSource(), KeyCode::q);
    EXPECT_EQ(rowSelection(), std::vector<bool>(6, false));
    EXPECT_TRUE(editor().keyboard()->keyButton(KeyCode::q)->cap().isSelected);
    EXPECT_FALSE(editor().keyboard()->keyButton(KeyCode::a)->cap().isSelected);

    // A click on the k row, then a preset change and a reset: k stays bound, so it stays.
    QTest::mouseClick(editor().rows()[4], Qt::LeftButton, {}, QPoint(editor().rows()[4]->width() - 4, 4));
    EXPECT_EQ(editor().selectedSource(), KeyCode::k);
    model->setSymbolPreset(SymbolHoldPreset::homeRowAnglesAndQuotes, id);
    loop.runUntilIdle();
    EXPECT_EQ(editor().selectedSource(), KeyCode::k);
    QTest::mouseClick(editor().resetButton(), Qt::LeftButton);
    loop.runUntilIdle();
    EXPECT_EQ(editor().selectedSource(), KeyCode::k);
    // After the reset, the fifth row, k, is the only one lit.
    EXPECT_EQ(rowSelection(), (std::vector<bool>{false, false, false, false, true, false}));

    // An unbound selection moves to the first binding when the bindings change.
    editor().tapKey(KeyCode::q);
    model->setSymbolPreset(SymbolHoldPreset::homeRowBrackets, id);
    loop.runUntilIdle();
    EXPECT_EQ(editor().selectedSource(), KeyCode::a);
}

TEST_F(RulesTabTest, TheKeyboardMarksTheBoundKeysAndNamesThemByTheirOutput) {
    auto id = idOf(RemapBehaviorKind::symbolHolds);
    model->setSymbolPreset(SymbolHoldPreset::homeRowAnglesAndQuotes, id);
    loop.runUntilIdle();
    auto* keyboard = editor().keyboard();
    ASSERT_TRUE(keyboard);
    std::map<KeyCode, std::string> outputs;
    // The expected output for each bound key, from the shown character of its symbol.
    for (const auto& b : bindings()) outputs[b.source] = std::string(displayCharacter(b.symbol));
    int checked = 0;
    for (auto* button : keyboard->keyButtons()) {
        // Finds each button's key code by searching the layout; a button with no match keeps the
        // default KeyCode.
        KeyCode key{};
        for (const auto& k : keyboard->layout().allKeys()) {
            if (keyboard->keyButton(k.keyCode) == button) key = k.keyCode;
        }
        auto it = outputs.find(key);
        const std::string display = hotkeykit::keyName(key);
        // For example, D bound to a double quote reads D key, mapped to Output followed by the
        // quote; an unbound key reads only its name and key.
        const std::string expected = it == outputs.end() ? display + " key" : display + " key, mapped to Output " + it->second;
        EXPECT_EQ(button->accessibleName().toStdString(), expected);
        // A PC keyboard's names, in the caps and what a reader says: none of the other platform's.
        for (const char* foreign : {"Cmd", "Option", "Return", "return", "delete", "\u21EA", "\u2318", "\u2325"}) {
            EXPECT_EQ(button->accessibleName().toStdString().find(foreign), std::string::npos) << foreign;
            EXPECT_EQ(button->cap().label.find(foreign), std::string::npos) << foreign;
        }
        EXPECT_EQ(button->cap().isMapped, it != outputs.end()) << expected;
        ++checked;
    }
    // Makes sure the loop walked a whole keyboard rather than passing over an empty or partial
    // list.
    EXPECT_GT(checked, 50);
    EXPECT_EQ(keyboard->keyButton(KeyCode::d)->accessibleName().toStdString(), "D key, mapped to Output \"");
    EXPECT_FALSE(keyboard->showsLegendBox());
    EXPECT_FALSE(keyboard->showsSelectionPanel());
}

TEST_F(RulesTabTest, PickingASymbolSetsThatKeysBindingAndResetRestoresThePreset) {
    auto id = idOf(RemapBehaviorKind::symbolHolds);
    auto* row = editor().rows()[1];  // s
    ASSERT_EQ(row->binding().source, KeyCode::s);
    choose(row->symbolMenu(), "colon");
    loop.runUntilIdle();
    auto after = bindings();
    // Only the s binding changes, and it keeps its place at index 1.
    EXPECT_EQ(after[1], (SymbolHoldBinding{KeyCode::s, SymbolHoldSymbol::colon}));
    EXPECT_EQ(editor().bindings(), after);
    EXPECT_EQ(editor().rows()[1]->symbolMenu()->shownTitle().toStdString(), ":");

    // The same symbol on two keys is allowed; there are still six rows.
    choose(editor().rows()[2]->symbolMenu(), "colon");
    loop.runUntilIdle();
    EXPECT_EQ(bindings()[2].symbol, SymbolHoldSymbol::colon);
    EXPECT_EQ(editor().rows().size(), 6u);

    // Reset brings back the homeRowBrackets bindings and preset, undoing both colon picks.
    QTest::mouseClick(editor().resetButton(), Qt::LeftButton);
    loop.runUntilIdle();
    auto brackets = defaultBindings(SymbolHoldPreset::homeRowBrackets);
    EXPECT_EQ(bindings(), std::vector<SymbolHoldBinding>(brackets.begin(), brackets.end()));
    EXPECT_EQ(model->symbolPresetForBehavior(id), SymbolHoldPreset::homeRowBrackets);
}

TEST_F(RulesTabTest, ReviewRender) {
    model->setBehaviorAppScope({"firefox"}, idOf(RemapBehaviorKind::shiftHolds));
    loop.runUntilIdle();
    tab->resize(620, tab->sizeHint().height());
    // Writes the tab as a PNG only when the output directory variable is set; otherwise only the
    // card count is checked.
    if (const char* dir = std::getenv("ORVANE_REVIEW_DIR")) {
        componentkit::renderToPng(*tab, QString::fromUtf8(dir) + "/h27-rules-tab.png", 1.0);
    }
    // Three behaviour cards in the default configuration.
    EXPECT_EQ(tab->cards().size(), 3u);
}

// What the desktop says of the frontmost application stands above the cards, and its one step
// is a button; once taken, the notice goes.
TEST_F(RulesTabTest, TheDesktopsWordOnTheFrontmostApplicationStandsAboveTheCards) {
    ASSERT_NE(tab->desktopNotice(), nullptr);
    EXPECT_TRUE(tab->desktopNotice()->isHidden()) << "nothing to say";

    // The tab learns of the notice only through the fake's changed signal, and updates after the
    // loop runs.
    desktopFrontmost.noticeText = platform::kGnomeExtensionNotice;
    desktopFrontmost.action = platform::kGnomeExtensionAction;
    desktopFrontmost.changed();
    loop.runUntilIdle();
    auto* notice = tab->desktopNotice();
    ASSERT_FALSE(notice->isHidden());
    EXPECT_EQ(notice->messageText()->text().toStdString(), platform::kGnomeExtensionNotice);
    ASSERT_NE(notice->actionButton(), nullptr);
    EXPECT_EQ(notice->actionButton()->text().toStdString(), platform::kGnomeExtensionAction);
    // Above the cards, and it stays there when the cards are redrawn.
    auto* layout = tab->layout();
    EXPECT_EQ(layout->indexOf(notice), 0);
    // Enabling a behaviour redraws the cards; the notice must stay at index 0 with the first card
    // entry at index 1.
    model->setBehaviorEnabled(idOf(RemapBehaviorKind::shiftHolds), true);
    loop.runUntilIdle();
    EXPECT_EQ(layout->indexOf(tab->desktopNotice()), 0);
    EXPECT_EQ(layout->indexOf(tab->entries().front()), 1);

    // The step is taken from the keyboard like any button; the desktop's change clears the notice.
    notice->actionButton()->setFocus();
    QTest::keyClick(notice->actionButton(), Qt::Key_Space);
    // Space on the focused button takes the action exactly once.
    EXPECT_EQ(desktopFrontmost.actionsTaken, 1);
    desktopFrontmost.noticeText.clear();
    desktopFrontmost.action.clear();
    desktopFrontmost.changed();
    loop.runUntilIdle();
    EXPECT_TRUE(tab->desktopNotice()->isHidden());

    // A desktop that tells no program: said, with nothing to press.
    desktopFrontmost.noticeText = "Wayland session on Weston, which tells no program which window has the focus: app "
                                  "exclusions and app-limited rule groups apply in X11 windows only.";
    desktopFrontmost.changed();
    loop.runUntilIdle();
    EXPECT_FALSE(tab->desktopNotice()->isHidden());
    // Without action text no button is made, and the notice is styled as a warning.
    EXPECT_EQ(tab->desktopNotice()->actionButton(), nullptr);
    EXPECT_EQ(tab->desktopNotice()->style(), componentkit::BannerStyle::warning);
}
