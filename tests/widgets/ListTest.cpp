/*
 * Tests THList, a drop-down whose face opens a panel that the delegate's getPopupBounds places
 * over a plate covering the whole owner. The fixture puts the face at (10, 10, 100, 24) in a 300 x
 * 200 owner, and the router sends clicks in owner coordinates to whatever component lies there.
 * The tests check how panel points map to text rows and image-grid cells, which clicks reach the
 * delegate, every way of closing, indexes outside the items, and face setters that report nothing.
 * The last test writes snapshot images. Each test calls initialise before opening the list.
 */
#include "tests/support/MouseSimulation.h"
#include "tests/support/Snapshots.h"
#include "tests/support/WidgetTestSupport.h"
#include "widgets/THList.h"

#include <gtest/gtest.h>

namespace ms = MouseSimulation;

namespace
{
// Passed to initialise and expected back as the first member of every recorded choice.
constexpr int listId = 3;
const char* const threeItems[] = {"Small Hall", "Plate", "Cathedral"};
const char* const fourShapes[] = {"Sine", "Triangle", "Saw", "Square"};

// The background the tests expect the open panel to paint; isNear compares against it.
const juce::Colour panelColour(0xffeeeeee);

// Records each listSelectionChanged as an (id, index) pair. getPopupBounds ignores its argument,
// so a test moves the panel by changing popupBounds before opening.
struct RecordingListDelegate : THList::Delegate
{
    std::vector<std::pair<int, int>> choices;
    // These default bounds are the panel bounds that the first test checks once the list is open.
    juce::Rectangle<float> popupBounds{50.0f, 40.0f, 120.0f, 100.0f};

    void listSelectionChanged(int id, int index) override { choices.emplace_back(id, index); }
    juce::Rectangle<float> getPopupBounds(int) override { return popupBounds; }
};

// An owner 300 x 200 with the list's face at (10, 10, 100, 24); the open panel sits at (50, 40).
class ListTest : public WithSharedFonts
{
protected:
    void SetUp() override
    {
        WithSharedFonts::SetUp();
        owner.setSize(300, 200);
        // The face must be a child of the owner so that router clicks given in owner coordinates
        // reach it.
        owner.addAndMakeVisible(list.getFace());
        list.getFace().setBounds(10, 10, 100, 24);
    }

    // selected may lie outside the items; NoCurrentItemWhenTheIndexIsOutsideTheItems relies on
    // that.
    void initialise(const char* const* items, int count, int selected, bool dark = false)
    {
        list.initialise(&delegate, &owner, listId, items, count, selected, dark);
    }

    // A press and release at a point of the panel, routed from the owner.
    void clickPanel(juce::Point<int> inPanel) { router.click(inPanel + list.getPosition()); }
    // (60, 20) lies inside the face, which spans x 10 to 110 and y 10 to 34. Once the list is
    // open, the same point hits the plate instead.
    void openWithAClickOnTheFace() { router.click({60, 20}); }

    juce::Component owner;
    RecordingListDelegate delegate;
    THList list;
    // Declared after owner, so the router is built after the component it routes into.
    ms::Router router{owner};
};

// Allows 3 per channel and ignores alpha, to absorb rounding in blended pixels.
bool isNear(juce::Colour a, juce::Colour b)
{
    return std::abs(a.getRed() - b.getRed()) <= 3 && std::abs(a.getGreen() - b.getGreen()) <= 3 &&
           std::abs(a.getBlue() - b.getBlue()) <= 3;
}

// The highlight (white at alpha 0.8) over the panel.
const juce::Colour highlightOnPanel = panelColour.interpolatedWith(juce::Colours::white, 0.8f);
} // namespace

TEST_F(ListTest, TextRowsFillThePanelBetweenItsMargins)
{
    initialise(threeItems, 3, 1);
    openWithAClickOnTheFace();
    ASSERT_TRUE(list.isOpen());
    // The panel takes exactly the delegate's popupBounds, converted to integers.
    ASSERT_EQ(list.getBounds(), juce::Rectangle<int>(50, 40, 120, 100));

    struct Case
    {
        int y, row;
    };
    // Rows start at y 17, 39 and 61 and are 22 high; a point less than a row above the first still counts.
    const Case cases[] = {{-4, 0}, {0, 0},  {16, 0}, {17, 0},  {38, 0},  {39, 1},
                          {60, 1}, {61, 2}, {82, 2}, {83, -1}, {99, -1}, {-10, -1}};
    // Every y is probed at x 60, inside the 120-wide panel. Row 0 ends at 38 (17 + 21), and 83 (61
    // + 22) is the first point past row 2. At -4 the point is 21 above row 0 and still counts; at
    // -10 it is 27 above and does not.
    for (const auto& c : cases)
        EXPECT_EQ(list.getItemAt({60, c.y}), c.row) << "y " << c.y;

    // Row 1, the current item, is marked: 80 wide from x 20, from y 39 to 60.
    const auto image = Snapshots::render(list);
    EXPECT_TRUE(isNear(image.getPixelAt(22, 39), highlightOnPanel));
    EXPECT_TRUE(isNear(image.getPixelAt(22, 60), highlightOnPanel));
    EXPECT_TRUE(isNear(image.getPixelAt(98, 50), highlightOnPanel));
    EXPECT_TRUE(isNear(image.getPixelAt(22, 38), panelColour));
    EXPECT_TRUE(isNear(image.getPixelAt(22, 61), panelColour));
    EXPECT_TRUE(isNear(image.getPixelAt(101, 50), panelColour));
    EXPECT_TRUE(isNear(image.getPixelAt(18, 50), panelColour));
}

TEST_F(ListTest, ShortPanelsAndEmptyListsHaveNoRows)
{
    struct Case
    {
        int count, height;
    };
    // A 34-high panel ends before row 0 does (17 + 22 = 39). Heights 20 and 0 are shorter still,
    // and the last case has no items at all.
    const Case cases[] = {{3, 34}, {3, 20}, {3, 0}, {0, 100}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.count << " items, panel " << c.height << " high");
        initialise(threeItems, c.count, 0);
        // Sets the bounds directly without opening, so only hit-testing and painting of the short
        // panel are exercised.
        list.setBounds(0, 0, 120, c.height);
        for (int y = -20; y < 120; ++y)
            ASSERT_EQ(list.getItemAt({60, y}), -1) << "y " << y;
        // Calls the handlers directly, bypassing the router, at the first row's top edge.
        list.mouseDown(ms::makeEvent(list, {60, 17}));
        list.mouseUp(ms::makeEvent(list, {60, 17}));
        EXPECT_TRUE(delegate.choices.empty());
        // Painting draws the frame and panel but no row.
        Snapshots::render(list);
    }
}

TEST_F(ListTest, ChoosingFromTheOpenPanel)
{
    initialise(threeItems, 3, 0);
    openWithAClickOnTheFace();

    // A press on row 1 released on row 2 chooses nothing and clears the pressed mark.
    router.press(list.getPosition() + juce::Point<int>(60, 45));
    EXPECT_EQ(list.getPressedRow(), 1);
    router.release(list.getPosition() + juce::Point<int>(60, 70));
    EXPECT_EQ(list.getPressedRow(), -1);
    EXPECT_TRUE(delegate.choices.empty());
    EXPECT_TRUE(list.isOpen());

    // Another item: reported once, the panel stays open with it marked and the face shows it.
    clickPanel({60, 70});
    EXPECT_EQ(delegate.choices, (std::vector<std::pair<int, int>>{{listId, 2}}));
    EXPECT_TRUE(list.isOpen());
    EXPECT_EQ(list.getSelectedIndex(), 2);
    EXPECT_EQ(list.getFace().getText(), "Cathedral");

    // The current item: closes silently.
    clickPanel({60, 70});
    EXPECT_EQ(delegate.choices.size(), 1u);
    EXPECT_FALSE(list.isOpen());
    EXPECT_EQ(owner.getIndexOfChildComponent(&list.getPlate()), -1);
}

TEST_F(ListTest, EveryWayOfClosingLeavesTheListReadyToOpenAgain)
{
    initialise(threeItems, 3, 0);
    const std::pair<const char*, std::function<void()>> closers[] = {
        {"plate outside the panel",
         [this] {
             // (250, 180) is inside the owner but outside the panel (x 50 to 170, y 40 to 140), so
             // it lands on the plate.
             router.click({250, 180});
         }},
        {"face under the plate",
         [this] {
             router.click({60, 20});
         }},
        {"current item",
         [this] {
             // Panel y 20 is row 0, which is the current item because the list was initialised at
             // 0.
             clickPanel({60, 20});
         }},
        {"owner", [this] { list.closePopup(); }},
    };
    for (const auto& [how, close] : closers)
    {
        SCOPED_TRACE(how);
        openWithAClickOnTheFace();
        ASSERT_TRUE(list.isOpen());
        // The plate covers the whole owner, on top of everything.
        EXPECT_EQ(list.getPlate().getBounds(), owner.getLocalBounds());
        EXPECT_EQ(owner.getChildComponent(owner.getNumChildComponents() - 1), &list.getPlate());
        EXPECT_EQ(router.componentAt({60, 20}), &list.getPlate());
        EXPECT_EQ(router.componentAt({60, 60}), &list);
        close();
        EXPECT_FALSE(list.isOpen());
        // Once closed, the face point reaches the face again, so the next pass can reopen the
        // list.
        EXPECT_EQ(router.componentAt({60, 20}), &list.getFace());
    }
    // No closer reports a choice.
    EXPECT_TRUE(delegate.choices.empty());
}

TEST_F(ListTest, NoCurrentItemWhenTheIndexIsOutsideTheItems)
{
    for (const int index : {-1, 3, 100})
    {
        SCOPED_TRACE(testing::Message() << "index " << index);
        // The delegate is shared across passes, so each pass starts from an empty record.
        delegate.choices.clear();
        initialise(threeItems, 3, index);
        EXPECT_EQ(list.getSelectedIndex(), -1);
        EXPECT_EQ(list.getFace().getText(), "");
        EXPECT_EQ(list.getFace().getIcon(), nullptr);

        openWithAClickOnTheFace();
        const auto image = Snapshots::render(list);
        // Rows at y 20, 45 and 70 all show the plain panel colour, so no row is highlighted.
        for (const int y : {20, 45, 70})
            EXPECT_TRUE(isNear(image.getPixelAt(22, y), panelColour)) << "row at y " << y;

        // Any row is reported, the first included.
        clickPanel({60, 20});
        // With no current item, row 0 counts as a different item, so it is reported and the panel
        // stays open. closePopup then resets the list for the next pass.
        EXPECT_EQ(delegate.choices, (std::vector<std::pair<int, int>>{{listId, 0}}));
        list.closePopup();
    }

    // A valid index changed to -1 afterwards also clears the face.
    initialise(threeItems, 3, 1);
    list.setSelectedIndex(-1);
    EXPECT_EQ(list.getSelectedIndex(), -1);
    EXPECT_EQ(list.getFace().getText(), "");
}

TEST_F(ListTest, SetSelectedIndexAndSetTextChangeTheFaceWithoutReporting)
{
    initialise(fourShapes, 4, 0);
    const std::array<juce::Image, 4> icons{
        makeTestImage(4, 4, juce::Colours::red), makeTestImage(4, 4, juce::Colours::green),
        makeTestImage(4, 4, juce::Colours::blue), makeTestImage(4, 4, juce::Colours::pink)};
    // The face at once shows the icon of the selected item 0.
    list.setItemIcons(icons);
    EXPECT_EQ(list.getFace().getIcon()->getPixelAt(1, 1), juce::Colours::red);

    // The panel repaint count is taken before the change, so the check can see that
    // setSelectedIndex repaints the panel.
    const int panelRepaints = list.getRepaintCount();
    list.setSelectedIndex(2);
    EXPECT_EQ(list.getFace().getText(), "Saw");
    ASSERT_NE(list.getFace().getIcon(), nullptr);
    // (50, 12) is the centre of the 100 x 24 face, where item 2's blue icon is expected.
    EXPECT_EQ(Snapshots::render(list.getFace()).getPixelAt(50, 12), juce::Colours::blue);
    EXPECT_GT(list.getRepaintCount(), panelRepaints);

    // setText replaces the face text and drops the icon, but keeps the selected index and reports
    // nothing.
    list.setText("CC 74");
    EXPECT_EQ(list.getFace().getText(), "CC 74");
    EXPECT_EQ(list.getFace().getIcon(), nullptr);
    EXPECT_EQ(list.getSelectedIndex(), 2);
    EXPECT_TRUE(delegate.choices.empty());
}

TEST_F(ListTest, GridCellsAreHitInOrderOfTheirOverlappingAreas)
{
    initialise(fourShapes, 4, 0);
    // Empty arguments switch the list to grid cells without art.
    list.setImageGrid({}, {}, {});
    delegate.popupBounds = {20.0f, 20.0f, 240.0f, 150.0f};
    openWithAClickOnTheFace();
    ASSERT_EQ(list.getWidth(), 240);

    struct Case
    {
        int x, y, cell;
    };
    // Cells are 52 wide from x 26.5, 71.5, 116.5 and 161.5, between y 60 and 102; the first match wins.
    const Case cases[] = {{26, 80, -1}, {27, 80, 0},  {75, 80, 0},  {78, 80, 0},  {79, 80, 1},   {123, 80, 1},
                          {124, 80, 2}, {168, 80, 2}, {169, 80, 3}, {213, 80, 3}, {214, 80, -1}, {75, 50, -1},
                          {75, 59, -1}, {75, 60, 0},  {75, 101, 0}, {75, 102, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(list.getItemAt({c.x, c.y}), c.cell) << "(" << c.x << ", " << c.y << ")";

    // A list with fewer items has fewer cells.
    initialise(fourShapes, 2, 0);
    EXPECT_EQ(list.getItemAt({124, 80}), -1);

    initialise(fourShapes, 4, 0);
    // x 130 falls only in cell 2, and the selected item is 0, so the click is reported.
    clickPanel({130, 80});
    EXPECT_EQ(delegate.choices, (std::vector<std::pair<int, int>>{{listId, 2}}));
}

TEST_F(ListTest, Snapshots)
{
    owner.setSize(320, 240);
    initialise(threeItems, 3, 1);
    list.getFace().setBounds(10, 10, 140, 24);
    EXPECT_TRUE(Snapshots::write(owner, "widgets", "list_closed"));

    // The handlers are called directly so that the pressed face is captured before the release
    // opens the panel.
    list.getFace().mouseDown(ms::makeEvent(list.getFace(), {5, 5}));
    EXPECT_TRUE(Snapshots::write(owner, "widgets", "list_face_pressed"));
    list.getFace().mouseUp(ms::makeEvent(list.getFace(), {5, 5}));
    ASSERT_TRUE(list.isOpen());
    EXPECT_TRUE(Snapshots::write(owner, "widgets", "list_open_rows"));
    // Panel y 75 is row 2. The snapshot is taken between press and release to show the pressed
    // row.
    router.press(list.getPosition() + juce::Point<int>(60, 75));
    EXPECT_TRUE(Snapshots::write(owner, "widgets", "list_open_rows_pressed"));
    router.release(list.getPosition() + juce::Point<int>(60, 75));
    list.closePopup();

    const char* const longItems[] = {"A name far too long for its row", "Short"};
    THList darkList;
    // A second list with id 2 and the dark flag, initialised at item 0.
    darkList.initialise(&delegate, &owner, 2, longItems, 2, 0, true);
    owner.addAndMakeVisible(darkList.getFace());
    darkList.getFace().setBounds(160, 10, 140, 24);
    EXPECT_TRUE(Snapshots::write(darkList.getFace(), "widgets", "list_face_dark", juce::Colour(0xffdddddd)));
    // Opens the list without a mouse event.
    darkList.revealButtonClicked();
    EXPECT_TRUE(Snapshots::write(owner, "widgets", "list_open_long_item"));
    darkList.closePopup();

    THList shapes;
    const char* const icons[] = {"btn_wave_sine", "btn_wave_triangle", "btn_wave_saw", "btn_wave_square"};
    const char* const activeIcons[] = {"btn_wave_sine_active", "btn_wave_triangle_active",
                                       "btn_wave_saw_active", "btn_wave_square_active"};
    shapes.initialise(&delegate, &owner, 7, fourShapes, 4, 2, false);
    shapes.setItemIcons(icons);
    shapes.setImageGrid("label_lfoshape", icons, activeIcons);
    owner.addAndMakeVisible(shapes.getFace());
    shapes.getFace().setBounds(10, 200, 32, 32);
    // Set before revealButtonClicked, since the panel takes its bounds from the delegate when it
    // opens.
    delegate.popupBounds = {40.0f, 40.0f, 240.0f, 150.0f};
    EXPECT_TRUE(Snapshots::write(owner, "widgets", "list_icon_face"));
    shapes.revealButtonClicked();
    EXPECT_TRUE(Snapshots::write(owner, "widgets", "list_open_grid"));
    // A press with no release, captured before closePopup.
    shapes.mouseDown(ms::makeEvent(shapes, {40, 80}));
    EXPECT_TRUE(Snapshots::write(owner, "widgets", "list_open_grid_pressed"));
    shapes.closePopup();
}
