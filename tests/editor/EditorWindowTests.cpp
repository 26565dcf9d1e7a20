/*
 * Checks the editor window against a live processor rig: layout at the design size and when
 * enlarged, zoom, page switching, drag gestures and value read-outs, list choices, meters,
 * controller learning, repaint economy, restored state and shared fonts. Tests open the editor
 * through the fixture and advance its timer only with tick(), so every timed effect is counted in
 * ticks. Placed rows pair a widget getter with its bounds at the 1024 by 335 design size, and the
 * layout test adds a shift to those bounds for a larger window. Numbered parameters are read and
 * set as normalised host values.
 */
#include "tests/editor/EditorWindowTestSupport.h"

#include "editor/ValueTexts.h"
#include "widgets/ImageResources.h"
#include "processor/ParameterTable.h"
#include "widgets/SharedFontSet.h"

#include <functional>

namespace
{
using Editor = FennorAudioProcessorEditor;

// A row holds a name for failure messages, a getter that finds the widget in a given editor, and
// the bounds it must have at the design size.
struct PlacedRow
{
    const char* name;
    std::function<juce::Component&(Editor&)> component;
    juce::Rectangle<int> bounds; // at the design size
};

// Builds the table fresh on each call. The page rows capture page and k by value, so each lambda
// still reaches its own group after the loop has moved on.
std::vector<PlacedRow> placedRows()
{
    std::vector<PlacedRow> rows = {
        {"fluctuation", [](Editor& e) -> juce::Component& { return e.getMainControl(0); }, {16, 111, 48, 48}},
        {"randomness", [](Editor& e) -> juce::Component& { return e.getMainControl(1); }, {80, 111, 48, 48}},
        {"vowel", [](Editor& e) -> juce::Component& { return e.getMainControl(2); }, {291, 28, 107, 42}},
        {"dynamics", [](Editor& e) -> juce::Component& { return e.getMainControl(3); }, {291, 76, 107, 42}},
        {"body", [](Editor& e) -> juce::Component& { return e.getMainControl(4); }, {460, 10, 40, 109}},
        {"nose", [](Editor& e) -> juce::Component& { return e.getMainControl(5); }, {501, 10, 40, 109}},
        {"air", [](Editor& e) -> juce::Component& { return e.getMainControl(6); }, {541, 10, 40, 109}},
        {"spatial width",
         [](Editor& e) -> juce::Component& { return e.getMainControl(7); },
         {604, 76, 107, 42}},
        {"reverb level",
         [](Editor& e) -> juce::Component& { return e.getMainControl(8); },
         {796, 111, 48, 48}},
        {"reverb width",
         [](Editor& e) -> juce::Component& { return e.getMainControl(9); },
         {766, 187, 107, 42}},
        {"reverb size",
         [](Editor& e) -> juce::Component& { return e.getMainControl(10); },
         {766, 243, 107, 42}},
        {"room level",
         [](Editor& e) -> juce::Component& { return e.getMainControl(11); },
         {932, 111, 48, 48}},
        {"output gain",
         [](Editor& e) -> juce::Component& { return e.getMainControl(12); },
         {914, 245, 48, 48}},
        {"gain release",
         [](Editor& e) -> juce::Component& { return e.getMainControl(13); },
         {704, 148, 32, 32}},
        {"voices", [](Editor& e) -> juce::Component& { return e.getVoiceButtons(); }, {154, 120, 64, 40}},
        {"list 1",
         [](Editor& e) -> juce::Component& { return e.getMainList(0).getFace(); },
         {118, 77, 114, 21}},
        {"list 2",
         [](Editor& e) -> juce::Component& { return e.getMainList(1).getFace(); },
         {597, 41, 114, 21}},
        {"list 3",
         [](Editor& e) -> juce::Component& { return e.getMainList(2).getFace(); },
         {761, 74, 114, 21}},
        {"list 4",
         [](Editor& e) -> juce::Component& { return e.getMainList(3).getFace(); },
         {897, 74, 114, 21}},
        {"left meter", [](Editor& e) -> juce::Component& { return e.getMeter(0); }, {906, 223, 100, 3}},
        {"right meter", [](Editor& e) -> juce::Component& { return e.getMeter(1); }, {906, 228, 100, 3}},
        {"vowel popup",
         [](Editor& e) -> juce::Component& { return e.getModulationPopup(0).getButton(); },
         {402, 32, 32, 32}},
        {"dynamics popup",
         [](Editor& e) -> juce::Component& { return e.getModulationPopup(1).getButton(); },
         {402, 80, 32, 32}},
        {"master popup",
         [](Editor& e) -> juce::Component& { return e.getModulationPopup(2).getButton(); },
         {970, 252, 32, 32}},
        {"settings button",
         [](Editor& e) -> juce::Component& { return e.getSettingsPopup().getSettingsButton(); },
         {152, 15, 64, 24}},
        {"tabs", [](Editor& e) -> juce::Component& { return e.getTabs(); }, {271, 152, 256, 24}},
        {"envelope view",
         [](Editor& e) -> juce::Component& { return e.getEnvelopeView(); },
         {272, 184, 464, 130}},
        {"version", [](Editor& e) -> juce::Component& { return e.getVersionLabel(); }, {87, 31, 39, 17}},
        {"preset bar",
         [](Editor& e) -> juce::Component& { return e.getPresetManager().getView().getPresetBar(); },
         {752, 0, 265, 32}},
        {"preset manager",
         [](Editor& e) -> juce::Component& { return e.getPresetManager().getView(); },
         {655, 10, 370, 305}},
    };
    // Every page's group shares the same places, hidden ones included.
    for (int page = 0; page < Editor::numPages; ++page)
    {
        // Three places, one per page knob; the loop reads knobs[k], so knobsPerPage must not
        // exceed three.
        const juce::Rectangle<int> knobs[] = {{16, 256, 48, 48}, {80, 256, 48, 48}, {144, 256, 48, 48}};
        for (int k = 0; k < Editor::knobsPerPage; ++k)
            rows.push_back({"page knob",
                            [page, k](Editor& e) -> juce::Component& { return e.getPageKnob(page, k); },
                            knobs[k]});
        // The shape list face and the velocity knob take the same spot on every page, hidden pages
        // included.
        rows.push_back({"shape list",
                        [page](Editor& e) -> juce::Component& { return e.getLfoShapeList(page).getFace(); },
                        {208, 264, 32, 32}});
        rows.push_back({"velocity knob",
                        [page](Editor& e) -> juce::Component& { return e.getVelocityKnob(page); },
                        {208, 207, 32, 32}});
    }
    return rows;
}
} // namespace

// The larger size is 100 wider and 100 taller, so every row moves by half of that, (50, 50), which
// keeps the layout centred. The zoom button stays at the top-left corner at both sizes and is
// never shifted.
TEST_F(EditorWindowTest, EveryRowSitsAtItsPlaceAndMovesWithTheCentreOfALargerEditor)
{
    auto& e = open();
    ASSERT_EQ(e.getWidth(), 1024);
    ASSERT_EQ(e.getHeight(), 335);

    for (const auto& [size, shift] : {std::pair{juce::Point<int>(1024, 335), juce::Point<int>(0, 0)},
                                      std::pair{juce::Point<int>(1124, 435), juce::Point<int>(50, 50)}})
    {
        e.setSize(size.x, size.y);
        for (const auto& row : placedRows())
            EXPECT_EQ(row.component(e).getBounds(), row.bounds + shift)
                << row.name << " at " << size.toString();
        EXPECT_EQ(e.getZoom().getButton().getBounds(), juce::Rectangle<int>(0, 0, 16, 16));
        EXPECT_EQ(e.getSettingsPopup().getBounds(), juce::Rectangle<int>(260, 23, 490, 282) + shift);
    }
}

// A plug-in client that takes the host window's pixels for points gives the editor the design size
// times the zoom; that size goes back to the design, any other size is laid out centred.
TEST_F(EditorWindowTest, TheHostWindowsPixelSizeGoesBackToTheDesignSize)
{
    auto& e = open();
    struct Case
    {
        float zoom;
        juce::Point<int> given, kept;
    };
    // The first two sizes are close to the design size times the zoom: 1024 × 1.5 = 1536 and 335 ×
    // 1.5 = 502.5, and 1024 × 1.25 = 1280 and 335 × 1.25 = 418.75. Both go back to 1024 by 335.
    // The size 1124 by 435 fits no zoom multiple, so it is kept at both scales.
    for (const auto& c : {Case{1.5f, {1536, 502}, {1024, 335}}, Case{1.25f, {1280, 419}, {1024, 335}},
                          Case{1.5f, {1124, 435}, {1124, 435}}, Case{1.0f, {1124, 435}, {1124, 435}}})
    {
        juce::Desktop::getInstance().setGlobalScaleFactor(c.zoom);
        e.setSize(c.given.x, c.given.y);
        // The size goes back in an asynchronous update: waited for, however late it comes.
        const auto giveUp = juce::Time::getMillisecondCounterHiRes() + 30000.0;
        do
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        while (e.getLocalBounds().getBottomRight() != c.kept &&
               juce::Time::getMillisecondCounterHiRes() < giveUp);
        EXPECT_EQ(e.getLocalBounds().getBottomRight(), c.kept) << c.zoom << " " << c.given.toString();
        // The layout must be centred as well. At 1124 by 435 the first control moves by (100, 100)
        // / 2 = (50, 50); at the design size it does not move.
        EXPECT_EQ(e.getMainControl(0).getBounds().getPosition(),
                  juce::Point<int>(16, 111) + (c.kept - juce::Point<int>(1024, 335)) / 2);
    }
}

TEST_F(EditorWindowTest, OpensOnTheStoredPageWithOnlyItsGroupAndBackground)
{
    // The page is stored before the editor exists, so the editor reads it while being built. On
    // page 2 the first page knob drives parameter 7 and the velocity knob drives parameter 58.
    processor().setEnvelopePage(2);
    auto& e = open();

    EXPECT_EQ(e.getTabs().getSelectedTab(), 2);
    EXPECT_EQ(e.getEnvelopeView().getSelectedPage(), 2);
    for (int page = 0; page < Editor::numPages; ++page)
    {
        for (int k = 0; k < Editor::knobsPerPage; ++k)
            EXPECT_EQ(e.getPageKnob(page, k).isVisible(), page == 2) << page;
        EXPECT_EQ(e.getLfoShapeList(page).getFace().isVisible(), page == 2) << page;
        EXPECT_EQ(e.getVelocityKnob(page).isVisible(), page == 2) << page;
    }
    EXPECT_EQ(e.getPageKnob(2, 0).getParameterIndex(), 7);
    EXPECT_EQ(e.getVelocityKnob(2).getParameterIndex(), 58);

    // The background is the page's image, and the pages' images differ (their titles name the lane).
    auto render = [&](const char* pageImage)
    {
        juce::Image image(juce::Image::ARGB, e.getWidth(), e.getHeight(), true);
        juce::Graphics g(image);
        if (pageImage == nullptr)
            e.paint(g);
        else
        {
            g.fillAll(e.getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId));
            g.drawImage(loadImageResource(pageImage), image.getBounds().toFloat());
        }
        return image;
    };
    const auto painted = render(nullptr);
    const auto dynamics = render("main_dynamics");
    const auto gain = render("main_gain");
    int differing = 0;
    for (int y = 0; y < painted.getHeight(); ++y)
        for (int x = 0; x < painted.getWidth(); ++x)
        {
            // Uses ASSERT, so the first pixel that differs ends the test rather than reporting one
            // failure per pixel.
            ASSERT_EQ(painted.getPixelAt(x, y).getARGB(), dynamics.getPixelAt(x, y).getARGB())
                << x << ", " << y;
            // Counts the pixels where the gain page differs from the dynamics page. A count above
            // zero shows that matching the dynamics image really picks out page 2.
            differing += gain.getPixelAt(x, y) != dynamics.getPixelAt(x, y) ? 1 : 0;
        }
    EXPECT_GT(differing, 0);

    // A press and release through the tab's own mouse handlers switches the page. The processor's
    // stored page follows, only page 3's shape list shows, and the envelope view's weight slider 2
    // and view 3 stay visible.
    e.getTabs().getTab(3).mouseDown(MouseSimulation::makeEvent(e.getTabs().getTab(3), {5, 5}));
    e.getTabs().getTab(3).mouseUp(MouseSimulation::makeEvent(e.getTabs().getTab(3), {5, 5}));
    EXPECT_EQ(processor().getEnvelopePage(), 3);
    EXPECT_TRUE(e.getLfoShapeList(3).getFace().isVisible());
    EXPECT_FALSE(e.getLfoShapeList(2).getFace().isVisible());
    EXPECT_TRUE(e.getEnvelopeView().getWeightSlider(2).isVisible());
    EXPECT_TRUE(e.getEnvelopeView().getView(3).isVisible());
}

TEST_F(EditorWindowTest, ADragSetsItsParameterInsideOneGestureAndADoubleClickTheDefault)
{
    auto& e = open();
    MouseSimulation::Router router(e);
    auto& knob = e.getMainControl(12); // output gain
    // The drag must produce one "begin" first, one "end" last and at least two values in between,
    // one for each dragTo step.
    ParameterRecorder recorder(parameter(53));
    const float before = parameter(53).getValue();

    const auto centre = knob.getBounds().getCentre();
    router.press(centre);
    router.dragTo(centre.translated(0, -10));
    router.dragTo(centre.translated(0, -20));
    router.release(centre.translated(0, -20));

    ASSERT_GE(recorder.events.size(), 3u);
    EXPECT_EQ(recorder.events.front(), "begin");
    EXPECT_EQ(recorder.events.back(), "end");
    EXPECT_EQ(recorder.count("begin"), 1);
    EXPECT_EQ(recorder.count("end"), 1);
    EXPECT_GE(recorder.count("value"), 2);
    EXPECT_GT(parameter(53).getValue(), before);
    // The read-out must match valueTexts::format applied to the new plain value, with other
    // parameters read live through the lambda, so the editor and this test use the same formatter.
    EXPECT_EQ(e.getReadOut().getText(), valueTexts::format(
                                            53, valueTexts::plainValue(53, parameter(53).getValue()),
                                            [&](int k) { return parameter(k).getValue(); }, 0));

    // A double-click resets to the normalised default. Parameter 30's default, 2/24, is also
    // checked directly, and it matches the "2" row in the value-text test.
    router.doubleClick(centre);
    EXPECT_FLOAT_EQ(parameter(53).getValue(), valueTexts::normalisedDefault(53));
    EXPECT_FLOAT_EQ(valueTexts::normalisedDefault(30), 2.0f / 24.0f);
}

TEST_F(EditorWindowTest, ValueTextsFollowTheirRules)
{
    // Each row sets the listed parameters, selects a tab, then shows one parameter's plain value.
    // Envelope rows name both a time and a curve, so both parameters are set: rows 13 and 11 set
    // the same pair and expect the same text.
    struct Row
    {
        int index;
        std::vector<std::pair<int, float>> normalised; // parameters set first
        int tab;
        const char* expected;
    };
    // Parameters 51 and 52 show 20·log10 of the normalised value: 0.5 gives −6.02 dB and 1/3 gives
    // −9.54 dB. Parameter 53 shows −1.94 with two decimals but −12.0 with one, so the precision
    // depends on the size of the number. Parameter 10 spans 0.1 to 10 Hz: 0.1 + 0.5 × 9.9 = 5.050
    // Hz.
    const Row rows[] = {
        {53, {{53, 0.8f}}, 0, "-1.94 dB"},
        {53, {{53, 1.0f}}, 0, "0.00 dB"},
        {53, {{53, 0.0f}}, 0, "-inf dB"},
        {53, {{53, 0.25f}}, 0, "-12.0 dB"},
        {51, {{51, 0.5f}}, 0, "-6.02 dB"},
        {52, {{52, 1.0f}}, 0, "0.00 dB"},
        {52, {{52, 1.0f / 3.0f}}, 0, "-9.54 dB"},
        {9, {{9, 0.0f}}, 0, "0.00 dB"},
        {9, {{9, 1.0f}}, 0, "6.00 dB"},
        {3, {{3, 0.02f}}, 0, "3.2 c"},
        {30, {{30, 2.0f / 24.0f}}, 0, "2"},
        {13, {{13, 0.2f}, {11, 1.0f / 3.0f}}, 0, "Attack: 0.20s, Curve: -33.3%"},
        {11, {{13, 0.2f}, {11, 1.0f / 3.0f}}, 0, "Attack: 0.20s, Curve: -33.3%"},
        {19, {{19, 0.5f}, {17, 1.0f}}, 0, "Attack: 1.25s, Curve: 100.0%"},
        {12, {{16, 1.0f}, {12, 0.0f}, {26, 0.75f}}, 2, "Release: 5.00s, Curve: 50.0%"},
        {18, {{16, 1.0f}, {18, 0.0f}, {26, 0.75f}}, 2, "Release: 5.00s, Curve: 50.0%"},
        {16, {{16, 0.0f}, {22, 0.5f}}, 3, "Release: 0.00s, Curve: 0.0%"},
        {59, {{59, 0.1f}}, 0, "10 ms"},
        {49, {{49, 0.5f}}, 0, "50.0%"},
        {46, {{46, 0.5f}}, 0, "0.0%"},
        {47, {{47, 1.0f}}, 0, "100.0%"},
        {4, {{4, 0.0f}}, 0, ""},   // filled in below: three decimals and Hz
        {41, {{41, 0.0f}}, 0, ""}, // two decimals and s
        {14, {{14, 1.0f}}, 0, "5.00 s"},
        {15, {{15, 1.0f}}, 0, "0.00 dB"},
        {2, {{2, 0.25f}}, 0, "25.0%"},
        {6, {{6, 0.0f}}, 0, "0.100 Hz"},
        {8, {{8, 1.0f}}, 0, "10.000 Hz"},
        {10, {{10, 0.5f}}, 0, "5.050 Hz"},
        {37, {{37, 0.25f}}, 0, "0.25 s"},
        {37, {{37, 1.0f}}, 0, "1.00 s"},
        {60, {{60, 0.5f}}, 0, "250 ms"},
        {60, {{60, 1.0f}}, 0, "1000 ms"},
    };

    auto& e = open();
    for (const auto& row : rows)
    {
        for (const auto& [k, v] : row.normalised)
            parameter(k).setValueNotifyingHost(v);
        e.getTabs().setSelectedTab(row.tab);
        const float plain = valueTexts::plainValue(row.index, parameter(row.index).getValue());
        e.showParameterValue(row.index, plain);
        juce::String expected = row.expected;
        // Parameters 4 and 41 compare against their own plain value, rounded to three and two
        // decimals, so these rows hold whatever mapping the parameter table gives them.
        if (row.index == 4)
            expected = juce::String(plain, 3) + " Hz";
        if (row.index == 41)
            expected = juce::String(plain, 2) + " s";
        EXPECT_EQ(e.getReadOut().getText(), expected) << "parameter " << row.index;
    }
    // format needs no editor: 1.5, with a lookup that returns 0 for every other parameter, gives
    // "1.500 Hz".
    EXPECT_TRUE(juce::String(valueTexts::format(
                    4, 1.5f, [](int) { return 0.0f; }, 0)) == "1.500 Hz");
}

TEST_F(EditorWindowTest, TheReadOutSitsOverTheWidgetAndAppearsOnlyForDrags)
{
    auto& e = open();
    struct Case
    {
        EComponent* widget;
        juce::Rectangle<int> expected;
        bool shows;
    };
    auto& popup = e.getModulationPopup(0);
    popup.buttonClicked(&popup.getButton(), 0, 0);
    ASSERT_TRUE(popup.isOpen());
    const auto fader = popup.getFader(0).getBounds();
    // A knob's read-out is 50 by 18, centred over the widget and 22 pixels above it. The reverb
    // level knob at (796, 111), 48 wide, gives x = 796 + 24 − 25 = 795 and y = 111 − 22 = 89. The
    // body fader at (460, 10) gives x = 455 and y = −12, which is moved down to 0. The popup
    // fader's read-out gets bounds but is not showing.
    const Case cases[] = {
        {&e.getMainControl(8), {795, 89, 50, 18}, true}, // reverb level knob
        {&e.getMainControl(4), {455, 0, 50, 18}, true},  // body fader, moved in from the window's top
        {&e.getEnvelopeView().getView(0), {}, true},     // an envelope handle: wide read-out
        {&popup.getFader(0), {fader.getCentreX() + 440 - 25, fader.getY() + 5 - 22, 50, 18}, false},
    };
    for (const auto& c : cases)
    {
        // Ending first clears any earlier drag, so each case starts with no widget held. The
        // envelope view has no parameter index of its own, so 13 is passed for it.
        e.dragEnded(c.widget, 0);
        const int index = c.widget == &e.getEnvelopeView().getView(0) ? 13 : c.widget->getParameterIndex();
        e.dragStarted(c.widget, index, {});
        auto expected = c.expected;
        if (expected.isEmpty()) // 150 wide, centred over the view
        {
            const auto view = c.widget->getBounds();
            // The envelope read-out is 150 wide and centred over the view. The view's bounds are
            // offset by the envelope area's position, (272, 184), and the read-out sits 22 pixels
            // above.
            expected = {view.getWidth() / 2 + view.getX() + 272 - 75, view.getY() + 184 - 22, 150, 18};
        }
        EXPECT_EQ(e.getReadOut().getBounds(), expected) << index;
        EXPECT_EQ(e.getReadOut().isShowing(), c.shows) << index;
        EXPECT_FALSE(e.getReadOut().getText().isEmpty()) << index;
    }

    // The fade: 0.08 a tick up to 1 while held, then down to 0.
    e.dragEnded(nullptr, 0);
    tick(20);
    EXPECT_EQ(e.getReadOut().getLevel(), 0.0f);
    e.dragStarted(&e.getMainControl(0), 2, {});
    tick(1);
    EXPECT_NEAR(e.getReadOut().getLevel(), 0.08f, 1e-6f);
    EXPECT_NEAR(e.getReadOut().getAlpha(), 0.08f, 0.01f);
    tick(12);
    EXPECT_NEAR(e.getReadOut().getAlpha(), 1.0f, 0.01f);
    tick(1);
    EXPECT_EQ(e.getReadOut().getLevel(), 1.0f);
    e.dragEnded(&e.getMainControl(0), 2);
    tick(1);
    // One tick after release gives 1 − 0.08 = 0.92. Thirteen more ticks take away 1.04, which
    // stops at 0.
    EXPECT_NEAR(e.getReadOut().getLevel(), 0.92f, 1e-3f);
    tick(13);
    EXPECT_EQ(e.getReadOut().getLevel(), 0.0f);
}

TEST_F(EditorWindowTest, ThePresetManagerTakesAndGivesThePresetForm)
{
    auto& e = open();
    // The editor's state block is 300 bytes. Passing a size of 0 leaves parameter 0 unchanged. The
    // full block, applied after parameter 0 is flipped across 0.5 so it has surely moved, brings
    // the old value back.
    const auto block = e.getStateBlock();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->getSize(), 300u);

    const float before = parameter(0).getValue();
    e.setStateBlock(block->getData(), 0);
    EXPECT_EQ(parameter(0).getValue(), before);

    parameter(0).setValueNotifyingHost(before > 0.5f ? 0.1f : 0.9f);
    e.setStateBlock(block->getData(), (int)block->getSize());
    EXPECT_FLOAT_EQ(parameter(0).getValue(), before);
    // The owner component the editor reports is the editor itself.
    EXPECT_EQ(&e.getOwnerComponent(), &e);
}

TEST_F(EditorWindowTest, ListChoicesReachTheEngine)
{
    auto& e = open();
    ParameterRecorder spatial(parameter(45));
    struct Choice
    {
        int listId;
        int row;
        std::function<int()> readBack;
        int expected;
    };
    // listSelectionChanged takes a list id and a row, and the ids here are not getMainList
    // indices. Some rows map to other values: controller row 3 reads back as source 11, and row 9
    // as −2.
    const Choice choices[] = {
        {3, 5, [&] { return processor().getReverbToneIndex(); }, 5},              // "Boomy"
        {4, 3, [&] { return processor().getRoomIndex(); }, 3},                    // "Song Booth"
        {5, 3, [&] { return processor().getControllerSource(0); }, 11},           // "Expression"
        {6, 9, [&] { return processor().getControllerSource(1); }, -2},           // "Key track"
        {10, 3, [&] { return processor().getLfoShape(1); }, 3},                   // "Saw" on the vowel page
        {7, 2, [&] { return processor().getLfoShape(3); }, 2},                    // "Square" on the gain page
        {2, 2, [&] { return (int)(parameter(45).getValue() * 2.0f + 0.5f); }, 2}, // "Dubbing pan"
    };
    for (const auto& c : choices)
    {
        e.listSelectionChanged(c.listId, c.row);
        EXPECT_EQ(c.readBack(), c.expected) << "list " << c.listId;
    }
    // Row 2 of the spatial list sets parameter 45 to 1.0, which the read-back turns into 1.0 × 2 +
    // 0.5, cut to 2. The recorder sees exactly one value and no gesture edges, so list choices set
    // the parameter without a begin/end pair.
    EXPECT_EQ(parameter(45).getValue(), 1.0f);
    EXPECT_EQ(spatial.count("value"), 1);
    EXPECT_EQ(spatial.count("begin") + spatial.count("end"), 0);

    // Through the list itself: open list 3's panel and press a row.
    auto& list = e.getMainList(2);
    // Clicking the face opens the panel. The loop scans y down the middle of the panel for the
    // first point getItemAt reports as item 1, then clicks one pixel below that point.
    MouseSimulation::click(list.getFace(), list.getFace().getLocalBounds().getCentre().toFloat());
    ASSERT_TRUE(list.isOpen());
    for (int y = 0; y < list.getHeight(); ++y)
        if (list.getItemAt({list.getWidth() / 2, y}) == 1)
        {
            MouseSimulation::click(list, {(float)list.getWidth() / 2.0f, (float)y + 1.0f});
            break;
        }
    // Item 1 becomes reverb tone 1, and the face shows its name.
    EXPECT_EQ(processor().getReverbToneIndex(), 1);
    EXPECT_EQ(list.getFace().getText(), "Dark");
}

class EditorWithoutWavelets : public EditorWindowTest
{
protected:
    // Built over a data folder whose contents flags start with false; in this test no wavelet set
    // can load until files are copied in.
    EditorWithoutWavelets() : EditorWindowTest(TestDataFolder::Contents{false, true, true}) {}
};

TEST_F(EditorWithoutWavelets, TheWaveletListIsEmptyAndChoosingAsksAgain)
{
    auto& e = open();
    auto& list = e.getMainList(0);
    EXPECT_EQ(processor().getWaveletSetIndex(), -1);
    EXPECT_EQ(list.getSelectedIndex(), -1);
    EXPECT_TRUE(list.getFace().getText().isEmpty());

    // The notifier counts once at opening and once more for each choice made while no wavelets
    // exist. Each time the list keeps no selection and an empty face.
    EXPECT_EQ(rig.notifier.count, 1);
    e.listSelectionChanged(1, 1);
    EXPECT_EQ(rig.notifier.count, 2);
    EXPECT_EQ(processor().getWaveletSetIndex(), -1);
    EXPECT_EQ(list.getSelectedIndex(), -1);
    EXPECT_TRUE(list.getFace().getText().isEmpty());

    // The files arrive; the same row now loads.
    const auto source =
        TestDataFolder::getGeneratedDataFolder().getChildFile("appdata").getChildFile("Wavelets");
    ASSERT_TRUE(source.isDirectory());
    // The generated wavelet folder is copied into the rig's wavelet folder. Choosing row 0 then
    // loads set 0, shown as "Mixed", without reopening the editor.
    ASSERT_TRUE(source.copyDirectoryTo(rig.data.getWaveletFolder()));
    e.listSelectionChanged(1, 0);
    EXPECT_EQ(processor().getWaveletSetIndex(), 0);
    EXPECT_EQ(list.getSelectedIndex(), 0);
    EXPECT_EQ(list.getFace().getText(), "Mixed");
}

TEST_F(EditorWindowTest, TheSpatialListShowsTheModeThatPlays)
{
    // The normalised value maps to three rows, split at 0.25 and 0.75: 0.2 gives 0, 0.25 gives 1,
    // 0.75 gives 2.
    const std::pair<float, int> cases[] = {{0.0f, 0}, {0.2f, 0}, {0.25f, 1}, {0.49f, 1},
                                           {0.5f, 1}, {0.7f, 1}, {0.75f, 2}, {1.0f, 2}};
    for (const auto& [value, row] : cases)
    {
        parameter(45).setValueNotifyingHost(value);
        auto& e = open(); // at opening
        EXPECT_EQ(e.getMainList(1).getSelectedIndex(), row) << value;
        // Moving to the far side of 0.5 and back, with a tick after each move, makes the second
        // read come from an actual change rather than from the value the editor opened with.
        parameter(45).setValueNotifyingHost(value < 0.5f ? 1.0f : 0.0f);
        tick();
        parameter(45).setValueNotifyingHost(value); // and when automated
        tick();
        EXPECT_EQ(e.getMainList(1).getSelectedIndex(), row) << value;
    }
}

TEST_F(EditorWindowTest, MetersRiseAtOnceAndFallOneDecibelATick)
{
    auto& e = open();
    // The first tick drains whatever the rig left behind, so the next reading covers only the 0.2
    // s render after the note-on.
    tick(); // takes whatever the preparation left
    const auto audio = rig.render(0.2, {{0, juce::MidiMessage::noteOn(1, 60, (juce::uint8)127)}});
    const float peak = audio.getMagnitude(0, 0, audio.getNumSamples());
    ASSERT_GT(peak, 0.001f);

    tick();
    const float first = e.getMeter(0).getLevel();
    EXPECT_NEAR(first, valueTexts::gainToDecibels(peak), 0.01f);
    EXPECT_NEAR(e.getMeter(1).getLevel(),
                valueTexts::gainToDecibels(audio.getMagnitude(1, 0, audio.getNumSamples())), 0.01f);
    for (int t = 1; t <= 3; ++t)
    {
        tick(); // nothing rendered since: the level falls
        // With no new audio, each tick lowers the meter by exactly 1 dB from its first reading:
        // first − 1, first − 2, first − 3.
        EXPECT_NEAR(e.getMeter(0).getLevel(), first - (float)t, 1e-4f);
    }

    EXPECT_EQ(valueTexts::gainToDecibels(1.0f), 0.0f);
    // 20·log10(1) = 0 and 20·log10(1e-5) = −100.
    EXPECT_EQ(valueTexts::gainToDecibels(0.00001f), -100.0f);
}

TEST_F(EditorWindowTest, LearningAControllerShowsItsNumberAndTurnsTheSwitchOffUntilUsed)
{
    auto& e = open();
    auto& settings = e.getSettingsPopup();
    auto& learn = settings.getLearnSwitch(0);
    // Arming takes both calls: switchChanged tells the popup, and setOn sets the switch's drawn
    // state.
    settings.switchChanged(&learn, true);
    learn.setOn(true);

    // A CC 7 at sample 10 becomes controller source 7, the face reads "CC #7", and the switch
    // turns off.
    rig.render(0.02, {{10, juce::MidiMessage::controllerEvent(1, 7, 90)}});
    tick();
    EXPECT_EQ(processor().getControllerSource(0), 7);
    EXPECT_EQ(settings.getSourceList(0).getFace().getText(), "CC #7");
    EXPECT_FALSE(learn.isOn());

    // Until the switch is used again, every tick turns it off.
    learn.setOn(true);
    tick();
    EXPECT_FALSE(learn.isOn());
    settings.switchChanged(&learn, true);
    learn.setOn(true);
    tick();
    EXPECT_TRUE(learn.isOn());
}

TEST_F(EditorWindowTest, ASteadyTickRepaintsNothingAndAMovedParameterItsWidget)
{
    auto& e = open();
    // Three ticks let the opening settle before the counts are taken.
    tick(3);

    // Every counted widget of the window, by name.
    std::vector<std::pair<std::string, std::function<int()>>> counters;
    for (int row = 0; row < Editor::numMainControls; ++row)
        counters.push_back({"control " + std::to_string(row),
                            [&e, row] { return e.getMainControl(row).getRepaintCount(); }});
    for (int b = 0; b < 2; ++b)
        counters.push_back(
            {"voice button", [&e, b] { return e.getVoiceButtons().getButton(b).getRepaintCount(); }});
    for (int l = 0; l < Editor::numMainLists; ++l)
        counters.push_back({"list", [&e, l] { return e.getMainList(l).getRepaintCount(); }});
    const int page = processor().getEnvelopePage();
    for (int k = 0; k < Editor::knobsPerPage; ++k)
        counters.push_back({"page knob", [&e, page, k] { return e.getPageKnob(page, k).getRepaintCount(); }});
    counters.push_back({"velocity knob", [&e, page] { return e.getVelocityKnob(page).getRepaintCount(); }});
    for (int s = 0; s < SettingsPopup::numFaders; ++s)
        counters.push_back(
            {"settings fader", [&e, s] { return e.getSettingsPopup().getFader(s).getRepaintCount(); }});
    for (int p = 0; p < Editor::numPopups; ++p)
        for (int r = 0; r < ModulationPopup::numRows; ++r)
            counters.push_back({"popup fader", [&e, p, r]
                                { return e.getModulationPopup(p).getFader(r).getRepaintCount(); }});
    counters.push_back({"read-out", [&e] { return e.getReadOut().getRepaintCount(); }});

    std::vector<int> before;
    for (const auto& c : counters)
        before.push_back(c.second());
    const int meters = e.getMeter(0).getRepaintCount() + e.getMeter(1).getRepaintCount();
    const int envelope = e.getEnvelopeView().getView(page).getRepaintCount();
    // One steady tick must leave every counted widget, the two meters' sum and the shown page's
    // envelope view unrepainted.
    tick();
    for (size_t i = 0; i < counters.size(); ++i)
        EXPECT_EQ(counters[i].second(), before[i]) << counters[i].first;
    EXPECT_EQ(e.getMeter(0).getRepaintCount() + e.getMeter(1).getRepaintCount(), meters);
    EXPECT_EQ(e.getEnvelopeView().getView(page).getRepaintCount(), envelope);

    // A moved parameter repaints its widget at the next tick.
    parameter(2).setValueNotifyingHost(parameter(2).getValue() > 0.5f ? 0.1f : 0.9f);
    tick();
    EXPECT_EQ(counters[0].second(), before[0] + 1);
}

TEST_F(EditorWindowTest, ARestoredHostStateRefreshesListsSettingsAndBarButNotPageOrZoom)
{
    auto& store = processor().getPresetStore();
    const auto start = store.getCurrentPreset();
    ASSERT_TRUE(start.valid);
    const auto category = store.getCategories()[start.categoryIndex];
    ASSERT_GE(category.presets.size(), 2);
    // (index + 1) modulo the preset count picks a different preset in the same category, wrapping
    // to 0 from the last; this needs at least two presets.
    const auto other = category.presets[(start.presetIndex + 1) % category.presets.size()];

    // The state to restore: another preset, other list choices.
    ASSERT_TRUE(store.selectPreset(other.categoryIndex, other.presetIndex));
    processor().setReverbTone(4);
    processor().setRoom(2);
    // Shape 3 on lane 0 and shape 1 on lane 2; after the restore these appear in the pitch and
    // dynamics pages' shape lists.
    processor().setLfoShape(3, 0, true);
    processor().setLfoShape(1, 2, true);
    processor().setControllerSource(0, 16);
    processor().setControllerSource(1, 99);
    juce::MemoryBlock saved;
    processor().getStateInformation(saved);

    ASSERT_TRUE(store.selectPreset(start.categoryIndex, start.presetIndex));
    processor().setReverbTone(0);
    processor().setRoom(0);
    processor().setLfoShape(0, 0, true);
    processor().setLfoShape(0, 2, true);
    processor().setControllerSource(0, 1);
    processor().setControllerSource(1, -2);
    // Delivers the queued change messages before the editor opens, so the editor starts from the
    // starting state, not from the saved one.
    processor().dispatchPendingMessages();

    processor().setEnvelopePage(1);
    auto& e = open();
    e.getTabs().getTab(2).mouseDown(MouseSimulation::makeEvent(e.getTabs().getTab(2), {5, 5}));
    e.getTabs().getTab(2).mouseUp(MouseSimulation::makeEvent(e.getTabs().getTab(2), {5, 5}));
    const int zoomRow = e.getZoom().getList().getSelectedIndex();
    ASSERT_EQ(e.getPresetManager().getView().getPresetBar().getShownRecord().name, start.name);

    processor().setStateInformation(saved.getData(), (int)saved.getSize());
    // Delivers the restore's messages at once, so the checks below see the editor already
    // refreshed.
    processor().dispatchPendingMessages();

    EXPECT_EQ(e.getMainList(2).getSelectedIndex(), 4);
    EXPECT_EQ(e.getMainList(3).getSelectedIndex(), 2);
    EXPECT_EQ(e.getMainList(0).getSelectedIndex(), processor().getWaveletSetIndex());
    EXPECT_EQ(e.getLfoShapeList(1).getSelectedIndex(), 3); // pitch page, lane 0
    EXPECT_EQ(e.getLfoShapeList(2).getSelectedIndex(), 1); // dynamics page, lane 2
    EXPECT_EQ(e.getLfoShapeList(0).getSelectedIndex(), processor().getLfoShape(3));
    // Source 16 shows as a name while 99 shows as "CC #99", so the face's text depends on the
    // source number.
    EXPECT_EQ(e.getSettingsPopup().getSourceList(0).getFace().getText(), "Gen Purp 1");
    EXPECT_EQ(e.getSettingsPopup().getSourceList(1).getFace().getText(), "CC #99");
    EXPECT_EQ(e.getPresetManager().getView().getPresetBar().getShownRecord().name, other.name);
    // The restored state does not carry the page: the page chosen in the editor, 2, stays, and so
    // does the zoom row.
    EXPECT_EQ(processor().getEnvelopePage(), 2);
    EXPECT_EQ(e.getTabs().getSelectedTab(), 2);
    EXPECT_EQ(e.getZoom().getList().getSelectedIndex(), zoomRow);
}

TEST_F(EditorWindowTest, TwoEditorsShareTheFontsAndClosingOneKeepsTheOthersText)
{
    // The first editor is made outside the fixture, so the fixture's own editor is the second one.
    auto first = std::make_unique<Editor>(processor(), processor());
    auto* fonts = SharedFontSet::instance();
    ASSERT_NE(fonts, nullptr);
    auto& second = open();
    EXPECT_EQ(SharedFontSet::instance(), fonts);

    first.reset();
    EXPECT_EQ(SharedFontSet::instance(), fonts);

    // The version text, the build's own version, still draws: dark pixels inside the label.
    auto& label = second.getVersionLabel();
    // The label reads "v" plus the build's version string. Rendered on white at scale 1, more than
    // 10 pixels darker than 0.5 show the glyphs still draw after the first editor is gone.
    EXPECT_EQ(label.getText(), juce::String("v") + JucePlugin_VersionString);
    const auto image = Snapshots::render(label, 1.0f, juce::Colours::white);
    int dark = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            dark += image.getPixelAt(x, y).getBrightness() < 0.5f ? 1 : 0;
    EXPECT_GT(dark, 10);
    // Destroying the last editor clears the shared font set, so instance() returns null.
    editor.reset();
    EXPECT_EQ(SharedFontSet::instance(), nullptr);
}

TEST_F(EditorWindowTest, AStoredZoomOpensTheWindowAtThatScale)
{
    const std::pair<const char*, std::pair<int, float>> cases[] = {
        {"150", {3, 1.5f}}, {"90", {1, 0.9f}}, {"100", {1, 1.0f}}};
    for (const auto& [stored, expected] : cases)
    {
        auto& settings = processor().getSettingsStore().getProperties();
        settings.setValue(THWindowZoom::settingKey, stored);
        // The scale is reset before each open, so the previous case's zoom cannot carry over.
        juce::Desktop::getInstance().setGlobalScaleFactor(1.0f);
        auto& e = open();
        EXPECT_EQ(e.getZoom().getList().getSelectedIndex(), expected.first) << stored;
        EXPECT_FLOAT_EQ(juce::Desktop::getInstance().getGlobalScaleFactor(), expected.second) << stored;
        // The zoom goes to the desktop's global scale; the editor's own width stays 1024.
        EXPECT_EQ(e.getWidth(), 1024);
    }
    // Removes the stored zoom once the cases are done.
    processor().getSettingsStore().getProperties().removeValue(THWindowZoom::settingKey);
}

TEST_F(EditorWindowTest, CreateEditorMakesTheWindow)
{
    // The editor from createEditor is owned by the unique_ptr and destroyed at the end of the
    // test. It must be this editor type, at the 1024 by 335 design size.
    std::unique_ptr<juce::AudioProcessorEditor> made(processor().createEditor());
    EXPECT_NE(dynamic_cast<Editor*>(made.get()), nullptr);
    EXPECT_EQ(made->getWidth(), 1024);
    EXPECT_EQ(made->getHeight(), 335);
}
