/*
 * Tests for SettingsView: section selection in the sidebar, lazy building of pages, how the view
 * reacts to frameless windows, and edge cases of the section list. Layout widths, token reading
 * and the chrome defaults are also covered. ViewFixture puts a view into a shown window with a
 * virtual main loop, simulated windows and a manual frame clock, so animations only advance when
 * the test steps the clock. The page builder records every section it builds, which lets tests
 * check what was built and when.
 */
#include "ComponentKit/Environment.h"
#include "ComponentKit/TokenWrites.h"
#include "ComponentKit/Tokens.h"
#include "ComponentKit/Transaction.h"
#include "ComponentKit/tests/WindowTestSupport.h"
#include "Platform/VirtualMainLoop.h"
#include "SettingsKitUI/SettingsSidebar.h"
#include "SettingsKitUI/SettingsSidebarCell.h"
#include "SettingsKitUI/SettingsView.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <string>
#include <vector>

using namespace componentkit;
using namespace settingskitui;
using settingskit::BasicSettingsSection;
using settingskit::SettingsSection;
using settingskit::SettingsSectionList;

namespace {

// Gives only its sections; the list can change under the view.
class SectionsOnly final : public settingskit::SettingsConfiguration {
public:
    // setIDs rebuilds the list from scratch. Each id gets the title "Title " + id and the same
    // symbol. Repeated ids are kept as they are.
    explicit SectionsOnly(std::vector<std::string> ids) { setIDs(ids); }
    void setIDs(const std::vector<std::string>& ids) {
        list.clear();
        for (const auto& id : ids) list.push_back(std::make_shared<BasicSettingsSection>(id, "Title " + id, "gearshape"));
    }
    SettingsSectionList sections() const override { return list; }
    SettingsSectionList list;
};

// Gives no sections and a corner radius of 0, overriding the default of 12.
class SquareCorners final : public settingskit::SettingsConfiguration {
public:
    SettingsSectionList sections() const override { return {}; }
    double windowCornerRadius() const override { return 0; }
};

// A settings view in a window whose animations run on a clock the test steps. The builder
// records each call and makes a page that knows its section.
struct ViewFixture {
    platform::VirtualMainLoop loop;
    componentkit::testing::SimWindowLocator windows;
    ManualFrameClock clock;
    QWidget window;
    std::shared_ptr<SectionsOnly> configuration;
    std::vector<std::string> built;
    SettingsView* view;

    explicit ViewFixture(std::vector<std::string> ids, int pageHeight = 100) {
        // The frame clock is written on the window before the view exists, so the view's fades run
        // on the manual clock that the test advances.
        EnvScope::on(&window).write(env::frameClock, static_cast<FrameClock*>(&clock));
        configuration = std::make_shared<SectionsOnly>(std::move(ids));
        // The builder names each page after its section id, which lets shownPage tell which page
        // is up, and gives it a minimum height so that tall pages can be made to scroll.
        view = new SettingsView(
            configuration,
            [this, pageHeight](const SettingsSection& section) {
                built.push_back(section.id());
                auto* page = new QWidget;
                page->setObjectName(QString::fromStdString(section.id()));
                page->setMinimumHeight(pageHeight);
                return page;
            },
            {windows, loop});
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        window.resize(800, 500);
        window.show();
        // Lets the work the view queued on the virtual loop, such as window restyling, run before
        // any test checks anything.
        loop.runUntilIdle();
    }

    std::vector<SettingsCell*> cells() const { return view->sidebar()->cells(); }
    std::vector<bool> selectedRows() const {
        std::vector<bool> rows;
        for (SettingsCell* cell : cells()) rows.push_back(cell->isSelected());
        return rows;
    }
    std::string shownPage() const { return view->content() ? view->content()->objectName().toStdString() : "<none>"; }
    void click(std::size_t row) { QTest::mouseClick(cells().at(row), Qt::LeftButton); }
};

}  // namespace

TEST(SettingsView, OpensOnTheFirstSectionAndAClickShowsAnotherBuildingOnlyWhatIsShown) {
    ViewFixture f({"general", "rules", "about"});
    EXPECT_EQ(f.view->selectedSectionID(), "general");
    EXPECT_EQ(f.selectedRows(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(f.shownPage(), "general");
    // Opening builds only the first, shown section; the other sections are not built.
    EXPECT_EQ(f.built, (std::vector<std::string>{"general"})) << "only the shown section is built";
    QPointer<QWidget> first = f.view->content();

    // The recorder captures the animation transactions opened while it is alive, here by the
    // click.
    Transaction::Recorder transactions;
    f.click(1);
    EXPECT_EQ(f.view->selectedSectionID(), "rules");
    EXPECT_EQ(f.shownPage(), "rules");
    EXPECT_EQ(f.view->shownSection()->title(), "Title rules");
    EXPECT_EQ(f.selectedRows(), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(first.isNull()) << "the old content is gone";
    ASSERT_EQ(transactions.transactions().size(), 1u);
    // A section switch animates with one transaction, at the default fast motion duration.
    EXPECT_EQ(transactions.transactions()[0], env::motionFast.defaultValue);
    EXPECT_LT(f.view->contentOpacity(), 1) << "the new content fades in";
    // Content opacity reaches 1 only once the manual clock has run the fade to its end.
    f.clock.runUntilIdle();
    EXPECT_EQ(f.view->contentOpacity(), 1);

    // Clicking the already shown row neither rebuilds nor records a new build, but clicking a
    // different row always builds a new page.
    f.click(1);
    EXPECT_EQ(f.built, (std::vector<std::string>{"general", "rules"})) << "the shown section again changes nothing";
    f.click(0);
    EXPECT_EQ(f.built, (std::vector<std::string>{"general", "rules", "general"})) << "switching back builds anew";
}

TEST(SettingsView, AFramelessWindowItFillsIsOpaqueAndDrawnToItsEdges) {
    ViewFixture f({"general"});
    EXPECT_FALSE(f.view->squareWindow()) << "a window with a frame keeps the view's own corners";
    auto cornerAlpha = [&] {
        QImage shot(f.view->size(), QImage::Format_ARGB32_Premultiplied);
        // The image starts transparent, so any alpha at the corner pixel (1,1) comes from what the
        // view itself paints.
        shot.fill(Qt::transparent);
        f.view->render(&shot, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        return qAlpha(shot.pixel(1, 1));
    };

    // In Qt, setWindowFlags hides a widget, so the window is shown again before it is resized.
    f.window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    f.window.show();
    f.window.resize(700, 450);
    QCoreApplication::processEvents();
    ASSERT_TRUE(f.view->squareWindow());
    // Where nothing composites a clear corner shows black: the window is opaque to its edges.
    EXPECT_TRUE(f.windows.windowFor(&f.window)->attributes().isOpaque);
    // A corner alpha of 255 means the view paints its background right into the corner instead of
    // leaving a rounded clear area.
    EXPECT_EQ(cornerAlpha(), 255);

    f.window.setWindowFlags(Qt::Window);
    f.window.show();
    f.window.resize(720, 460);
    QCoreApplication::processEvents();
    // Putting the frame back turns the square-window mode off again.
    EXPECT_FALSE(f.view->squareWindow());
}

TEST(SettingsView, EdgesOfTheSectionList) {
    {
        SCOPED_TRACE("no sections");
        ViewFixture f({});
        // With no sections the selected id is the empty string. No cells, content or header are
        // shown and nothing is built.
        EXPECT_EQ(f.view->selectedSectionID(), "");
        EXPECT_TRUE(f.cells().empty());
        EXPECT_EQ(f.view->content(), nullptr);
        EXPECT_FALSE(f.view->header()->isVisibleTo(f.view));
        EXPECT_TRUE(f.built.empty());
        EXPECT_TRUE(f.view->trafficLights()->isVisibleTo(f.view)) << "the chrome is drawn in every case";
    }
    {
        SCOPED_TRACE("two sections share an id");
        ViewFixture f({"same", "same", "other"});
        // Both rows with the duplicated id count as selected, yet the page for that id is built
        // only once.
        EXPECT_EQ(f.selectedRows(), (std::vector<bool>{true, true, false}));
        EXPECT_EQ(f.built, (std::vector<std::string>{"same"}));
    }
    {
        SCOPED_TRACE("the shown section leaves the list");
        ViewFixture f({"a", "b"});
        f.configuration->setIDs({"b"});
        f.view->reloadSections();
        // reloadSections keeps the selected id even though no section has it any more, so no
        // content is shown and no row is selected until a click picks a section that does exist.
        EXPECT_EQ(f.view->selectedSectionID(), "a") << "the selection keeps its value";
        EXPECT_EQ(f.view->content(), nullptr);
        EXPECT_EQ(f.selectedRows(), (std::vector<bool>{false}));
        f.click(0);
        EXPECT_EQ(f.shownPage(), "b");
    }
}

TEST(SettingsView, SidebarKeepsItsWidthAndContentScrollsWithoutScrollBars) {
    // Pages 2000 px tall exceed the 500 px window, so the content must scroll.
    ViewFixture f({"general", "rules"}, 2000);
    for (int width : {500, 800, 1400}) {
        f.window.resize(width, 500);
        // Delivers the pending layout requests right away, so geometry reflects the new window
        // width.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_EQ(f.view->sidebar()->width(), 180) << "at " << width;
        EXPECT_EQ(f.view->sidebar()->geometry().left(), 0);
    }
    QScrollArea* scroll = f.view->scrollArea();
    EXPECT_EQ(scroll->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0) << "tall content still scrolls";
    // The page sits 24 px in from both edges of the scroll area's widget.
    EXPECT_EQ(f.view->content()->mapTo(scroll->widget(), QPoint(0, 0)), QPoint(24, 24)) << "padded by spacing.xl";
}

TEST(SettingsView, RowsAndContentSeeTheSettingsPresetWhileTheHeaderReadsTheEnclosingTokens) {
    ViewFixture f({"general"});
    // Content reads fillOpacity 0.035 from the settings preset, and the cell row fill is primary
    // at 0.07.
    EXPECT_EQ(Environment::read(f.view->content(), env::fillOpacity), 0.035);
    EXPECT_EQ(f.cells()[0]->targetLook().rowFill, Color::primary().opacity(0.07));
    // These tokens are written on the enclosing window after construction. look() reads them at
    // call time, which shows that the header and sidebar take them from outside the preset.
    EnvScope::on(&f.window).write(env::borderOpacity, 0.3);
    EnvScope::on(&f.window).write(env::horizontalPadding, 20.0);
    const SettingsViewLook look = f.view->look();
    EXPECT_EQ(look.dividerColor, Color::primary().opacity(0.3));
    EXPECT_EQ(look.sidebarPadding, 20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The padding of 20 moves the traffic lights and cells to x = 20; the cells start at y = 56.
    EXPECT_EQ(f.view->trafficLights()->geometry().topLeft(), QPoint(20, 18));
    EXPECT_EQ(f.cells()[0]->geometry().left(), 20);
    EXPECT_EQ(f.cells()[0]->geometry().top(), 56);
}

TEST(SettingsView, ChromeFollowsTheConfigurationAndTheDefaults) {
    // A configuration that gives only its sections.
    const SectionsOnly only({"general"});
    EXPECT_EQ(only.windowTitle(), "Settings");
    EXPECT_EQ(only.initialWindowSize(), (settingskit::WindowSize{800, 500}));
    EXPECT_EQ(only.windowCornerRadius(), 12);

    // The look built from default tokens and the configuration's radius of 12 gives the expected
    // outline, header tile, fonts and spacings.
    const SettingsViewLook look = settingsViewLook(SettingsViewTokens{}, only.windowCornerRadius());
    EXPECT_EQ(look.cornerRadius, 12);
    EXPECT_EQ(look.outline, (StrokeLook{Color::primary().opacity(0.12), 0.8, StrokePlacement::inside}));
    EXPECT_EQ(look.background, ShapeStyle(Material::thin));
    EXPECT_EQ(look.headerTile, (ShapeLook{6, ShapeStyle(Color::primary().opacity(0.12)),
                                          StrokeLook{Color::primary().opacity(0.14), 0.8, StrokePlacement::inside}}));
    EXPECT_EQ(look.headerTitleFont, Font::system(17, FontWeight::semibold));
    EXPECT_EQ(look.headerSymbolFont, Font::system(10, FontWeight::semibold));
    EXPECT_EQ((std::vector<double>{look.headerGap, look.headerPaddingH, look.headerPaddingV, look.contentPadding}),
              (std::vector<double>{8, 24, 16, 24}));

    // The style for other hosts: the settings preset, with the tint innermost.
    const EnvChain style = settingsStyleWrites(Color::systemGreen());
    EXPECT_EQ(style.read(env::tintColor), Color::systemGreen());
    EXPECT_EQ(style.read(env::fillOpacity), 0.035);

    platform::VirtualMainLoop loop;
    componentkit::testing::SimWindowLocator windows;
    QWidget window;
    // An empty builder is fine here because SquareCorners has no sections to build.
    auto* view = new SettingsView(std::make_shared<SquareCorners>(), {}, {windows, loop}, &window);
    EXPECT_EQ(view->look().cornerRadius, 0);
    loop.runUntilIdle();
    const SimWindow& sim = windows.simFor(&window);
    // A radius of 0 still leaves the hosting window not opaque but movable by its background.
    // These attributes appear only after the loop has run the restyle the view queued.
    EXPECT_FALSE(sim.attributes().isOpaque) << "the plain-window restyle reaches the hosting window";
    EXPECT_TRUE(sim.attributes().isMovableByWindowBackground);
}
