// The editor's popups as the user meets them: where each list and modulation panel opens, at the
// design size, after a zoom and in a larger window; what each list offers, in which order, and what
// the engine receives for each row (and which row an engine value shows); and the settings panel
// closing on a click outside it only.

#include "tests/editor/EditorWindowTestSupport.h"

#include "widgets/ImageResources.h"

#include <functional>

namespace
{
using Editor = FennorAudioProcessorEditor;
namespace Mouse = MouseSimulation;

// --- Where the popups open -------------------------------------------------------------------

struct PopupPlace
{
    const char* name;
    // Opens the popup the way a click does and returns it (the panel, in the editor's coordinates).
    std::function<juce::Component&(Editor&)> open;
    std::function<void(Editor&)> close;
    std::function<bool(Editor&)> isOpen;
    juce::Rectangle<int> atDesignSize;
    bool movesWithTheDesign;
};

THList& listWithId(Editor& e, int id)
{
    if (id >= 1 && id <= 4)
        return e.getMainList(id - 1);
    if (id == 5 || id == 6)
        return e.getSettingsPopup().getSourceList(id - 5);
    return e.getLfoShapeList(id - 7); // 7 gain, 8 pitch, 9 dynamics, 10 vowel
}

PopupPlace listPlace(int id, juce::Rectangle<int> bounds, bool moves)
{
    static const char* const names[] = {"",       "list 1", "list 2", "list 3", "list 4", "list 5",
                                        "list 6", "list 7", "list 8", "list 9", "list 10"};
    return {names[id],
            [id](Editor& e) -> juce::Component&
            {
                auto& list = listWithId(e, id);
                Mouse::click(list.getFace(), list.getFace().getLocalBounds().getCentre().toFloat());
                return list;
            },
            [id](Editor& e) { listWithId(e, id).closePopup(); },
            [id](Editor& e) { return listWithId(e, id).isOpen(); },
            bounds,
            moves};
}

PopupPlace modulationPlace(int type, juce::Rectangle<int> bounds)
{
    static const char* const names[] = {"vowel panel", "dynamics panel", "master panel"};
    return {names[type],
            [type](Editor& e) -> juce::Component&
            {
                auto& button = e.getModulationPopup(type).getButton();
                Mouse::click(button, button.getLocalBounds().getCentre().toFloat());
                return e.getModulationPopup(type);
            },
            [type](Editor& e) { e.getModulationPopup(type).backgroundClicked(); },
            [type](Editor& e) { return e.getModulationPopup(type).isOpen(); },
            bounds,
            false};
}

const std::vector<PopupPlace>& popupPlaces()
{
    static const std::vector<PopupPlace> places = {
        listPlace(1, {113, 97, 120, 100}, true),
        listPlace(2, {594, 64, 120, 100}, true),
        listPlace(3, {762, 97, 110, 150}, true),
        listPlace(4, {895, 97, 110, 150}, true),
        listPlace(5, {525, 10, 130, 260}, true),
        listPlace(6, {525, 40, 130, 260}, true),
        // The shape panels and the modulation panels keep their place in the editor.
        listPlace(7, {103, 117, 240, 140}, false),
        listPlace(8, {103, 117, 240, 140}, false),
        listPlace(9, {103, 117, 240, 140}, false),
        listPlace(10, {103, 117, 240, 140}, false),
        modulationPlace(0, {440, 5, 235, 200}),
        modulationPlace(1, {440, 55, 235, 200}),
        modulationPlace(2, {784, 55, 235, 200}),
    };
    return places;
}

TEST_F(EditorWindowTest, EveryPopupOpensAtItsPlaceAtAnyZoomAndInALargerWindow)
{
    auto& e = open();
    struct Window
    {
        const char* name;
        std::function<void()> set;
        juce::Point<int> designShift;
    };
    const Window windows[] = {
        {"design size at 100 %", [] {}, {0, 0}},
        {"after choosing 150 %",
         [&] { e.getZoom().listSelectionChanged(THWindowZoom::zoomListId, 3); },
         {0, 0}},
        {"after choosing 75 %",
         [&] { e.getZoom().listSelectionChanged(THWindowZoom::zoomListId, 0); },
         {0, 0}},
        {"given 1124 x 435", [&] { e.setSize(1124, 435); }, {50, 50}},
    };
    for (const auto& window : windows)
    {
        SCOPED_TRACE(window.name);
        window.set();
        for (const auto& place : popupPlaces())
        {
            auto& panel = place.open(e);
            ASSERT_TRUE(place.isOpen(e)) << place.name;
            const auto shift = place.movesWithTheDesign ? window.designShift : juce::Point<int>();
            EXPECT_EQ(e.getLocalArea(panel.getParentComponent(), panel.getBounds()).toString(),
                      (place.atDesignSize + shift).toString())
                << place.name;
            place.close(e);
            EXPECT_FALSE(place.isOpen(e)) << place.name;
        }
        // A popup type the editor has no button for opens at the fourth place.
        EXPECT_EQ(e.getModulationPopupBounds(3), juce::Rectangle<float>(744, 55, 235, 200));
        EXPECT_EQ(e.getModulationPopupBounds(-1), juce::Rectangle<float>(744, 55, 235, 200));
    }
    EXPECT_FLOAT_EQ(juce::Desktop::getInstance().getGlobalScaleFactor(), 0.75f);
}

// --- What the lists offer and what the engine receives ---------------------------------------

struct ListRow
{
    const char* text;
    float engineValue;
};

struct ListTable
{
    int id;
    std::vector<ListRow> rows;
    std::vector<const char*> cellImages; // the shape lists' face icons, by row
};

// Rows, texts and values as the user and the engine know them.
std::vector<ListTable> listTables()
{
    const std::vector<ListRow> sources = {
        {"Mod Wheel", 1},   {"Breath Ctrl", 2}, {"Foot Ctrl", 4},   {"Expression", 11},    {"Gen Purp 1", 16},
        {"Gen Purp 2", 17}, {"Gen Purp 3", 18}, {"Gen Purp 4", 19}, {"Ch Aftertouch", -1}, {"Key track", -2}};
    const std::vector<ListRow> shapes = {{"Sine", 0}, {"Triangle", 1}, {"Square", 2}, {"Saw", 3}};
    const std::vector<const char*> shapeCells = {"btn_wave_sine", "btn_wave_triangle", "btn_wave_square",
                                                 "btn_wave_saw"};
    return {
        {1, {{"Mixed", 0}, {"Male", 1}, {"Female", 2}}, {}},
        {2, {{"Random pan", 0.0f}, {"Panorama", 0.5f}, {"Dubbing pan", 1.0f}}, {}},
        {3, {{"Normal", 0}, {"Dark", 1}, {"Bright", 2}, {"Cold", 3}, {"Warm", 4}, {"Boomy", 5}}, {}},
        {4, {{"Wooden", 0}, {"Bright", 1}, {"Spacey", 2}, {"Song Booth", 3}, {"Closet", 4}}, {}},
        {5, sources, {}},
        {6, sources, {}},
        {7, shapes, shapeCells},
        {8, shapes, shapeCells},
        {9, shapes, shapeCells},
        {10, shapes, shapeCells},
    };
}

// The LFO lane of each shape list: 7 gain, 8 pitch, 9 dynamics, 10 vowel.
int laneOfShapeList(int id)
{
    constexpr int lanes[] = {3, 0, 2, 1};
    return lanes[id - 7];
}

class EditorListTest : public EditorWindowTest
{
protected:
    // What the engine holds for a list.
    float engineValue(int id)
    {
        switch (id)
        {
            case 1:
                return (float)processor().getWaveletSetIndex();
            case 2:
                return parameter(45).getValue();
            case 3:
                return (float)processor().getReverbToneIndex();
            case 4:
                return (float)processor().getRoomIndex();
            case 5:
            case 6:
                return (float)processor().getControllerSource(id - 5);
            default:
                return (float)processor().getLfoShape(laneOfShapeList(id));
        }
    }

    // Gives the engine a value from elsewhere (a host, a preset) and lets the editor follow it.
    void setEngineValue(int id, float value)
    {
        switch (id)
        {
            case 1:
                processor().loadWaveletSet((int)value);
                break;
            case 2:
                parameter(45).setValueNotifyingHost(value);
                break;
            case 3:
                processor().setReverbTone((int)value);
                break;
            case 4:
                processor().setRoom((int)value);
                break;
            case 5:
            case 6:
                processor().setControllerSource(id - 5, (int)value);
                break;
            default:
                processor().setLfoShape((int)value, laneOfShapeList(id), true);
                break;
        }
        processor().getChangeBroadcaster().sendSynchronousChangeMessage();
        tick();
    }

    // A press and release on a row of the open panel, as the user chooses it.
    static void chooseRow(THList& list, int row, bool grid)
    {
        juce::Point<float> at;
        if (grid)
        {
            const int cell = (list.getWidth() - 60) / 4;
            at = {30.0f + (float)(row * cell) + (float)cell / 2.0f, 80.0f};
        }
        else
        {
            const float rowHeight = (float)(list.getHeight() - 34) / (float)list.getNumItems();
            at = {(float)list.getWidth() / 2.0f, 17.0f + ((float)row + 0.5f) * rowHeight};
        }
        ASSERT_EQ(list.getItemAt(at.toInt()), row);
        Mouse::click(list, at);
    }
};

TEST_F(EditorListTest, EveryRowShowsItsTextAndSetsItsEngineValueAndBack)
{
    auto& e = open();
    for (const auto& table : listTables())
    {
        SCOPED_TRACE(testing::Message() << "list " << table.id);
        auto& list = listWithId(e, table.id);
        const int n = (int)table.rows.size();
        ASSERT_EQ(list.getNumItems(), n);

        // Row -> text -> the engine's value, chosen in the open panel.
        for (int row = 0; row < n; ++row)
        {
            SCOPED_TRACE(table.rows[(size_t)row].text);
            list.setSelectedIndex((row + 1) % n); // another row is current, so this one is reported
            Mouse::click(list.getFace(), list.getFace().getLocalBounds().getCentre().toFloat());
            ASSERT_TRUE(list.isOpen());
            chooseRow(list, row, !table.cellImages.empty());
            EXPECT_EQ(list.getFace().getText(), juce::String(table.rows[(size_t)row].text));
            EXPECT_FLOAT_EQ(engineValue(table.id), table.rows[(size_t)row].engineValue);
            if (!table.cellImages.empty())
            {
                ASSERT_NE(list.getFace().getIcon(), nullptr);
                EXPECT_TRUE(*list.getFace().getIcon() == loadImageResource(table.cellImages[(size_t)row]));
            }
            list.closePopup();
        }

        // The engine's value -> the row shown, last row first so that each one is a change.
        for (int row = n - 1; row >= 0; --row)
        {
            SCOPED_TRACE(table.rows[(size_t)row].text);
            setEngineValue(table.id, table.rows[(size_t)row].engineValue);
            EXPECT_EQ(list.getSelectedIndex(), row);
            EXPECT_EQ(list.getFace().getText(), juce::String(table.rows[(size_t)row].text));
        }
    }
}

// --- The settings panel closes on a click outside it ------------------------------------------

TEST_F(EditorWindowTest, TheSettingsPanelClosesOnAClickOutsideItOnly)
{
    auto& e = open();
    auto& settings = e.getSettingsPopup();
    Mouse::Router router(e);
    const juce::Point<int> button{152 + 32, 15 + 12};
    const juce::Point<int> emptyPartOfThePanel{260 + 40, 23 + 150};
    const juce::Point<int> outside{5, 330};

    for (int round = 0; round < 2; ++round) // and it opens again afterwards
    {
        SCOPED_TRACE(round);
        router.click(button);
        ASSERT_TRUE(settings.isOpen());
        EXPECT_EQ(settings.getParentComponent(), &e);
        EXPECT_EQ(settings.getPlate().getParentComponent(), &e);

        ASSERT_EQ(router.componentAt(emptyPartOfThePanel), &settings);
        router.click(emptyPartOfThePanel);
        EXPECT_TRUE(settings.isOpen());
        router.click(
            e.getLocalPoint(&settings.getFader(0), settings.getFader(0).getLocalBounds().getCentre()));
        EXPECT_TRUE(settings.isOpen());

        ASSERT_EQ(router.componentAt(outside), &settings.getPlate());
        router.click(outside);
        EXPECT_FALSE(settings.isOpen());
        EXPECT_EQ(settings.getPlate().getParentComponent(), nullptr);
    }

    // The settings button lies under the plate while the panel is open: a click on it closes too.
    router.click(button);
    ASSERT_TRUE(settings.isOpen());
    EXPECT_EQ(router.componentAt(button), &settings.getPlate());
    router.click(button);
    EXPECT_FALSE(settings.isOpen());
}
} // namespace
