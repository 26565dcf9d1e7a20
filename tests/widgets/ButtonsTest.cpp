/*
 * Tests the editor's clickable widgets headless. One ClickCounter implements every delegate and
 * listener interface, so a click on any kind is counted the same way, and makeClickable builds
 * each kind with a blank face so that only hit testing matters. Presses and releases go through
 * MouseSimulation, either directly or through a Router from a parent. Pixel checks use
 * Snapshots::render, with nearlyEqual allowing for rounding in dimmed faces. VoiceRow binds a
 * radio row to a RecordingCallback so the gesture calls and reported values can be read back, and
 * the last test writes PNGs with the real art for a person to look at.
 */
#include "tests/support/MouseSimulation.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/Snapshots.h"
#include "tests/support/WidgetTestSupport.h"
#include "widgets/RevealButton.h"
#include "widgets/SwitchButton.h"
#include "widgets/THButton.h"
#include "widgets/THRadioButtons.h"
#include "widgets/Tabs.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

namespace ms = MouseSimulation;

namespace
{
// Each notification that stands for a click raises the same counter. This lets one table of cases
// cover five widget kinds.
struct ClickCounter : THButton::Delegate,
                      SwitchButton::Delegate,
                      RevealButton::Listener,
                      TabDelegate,
                      RadioButtonDelegate
{
    // Each case expects either 0 or 1 here, because a fresh counter is made for every case.
    int clicks = 0;
    // Set from the coordinates THButton reports. These are in the button's own space, so a click
    // at (40, 30) reports (40, 30).
    juce::Point<int> lastPosition;
    // The state each switch change reported, in the order the changes came.
    std::vector<bool> switchStates;

    void buttonClicked(THButton*, int x, int y) override
    {
        ++clicks;
        lastPosition = {x, y};
    }
    void switchChanged(SwitchButton*, bool on) override
    {
        ++clicks;
        switchStates.push_back(on);
    }
    void revealButtonClicked() override { ++clicks; }
    // The reveal button's navigation is not exercised. These stubs only satisfy the listener.
    void showNextItem() override {}
    void showPreviousItem() override {}
    bool hasPreviousItem() const override { return false; }
    bool hasNextItem() const override { return false; }
    void tabSelected(int) override { ++clicks; }
    // A ctrl-click on a tab counts as a click too.
    void tabCtrlClicked(int) override { ++clicks; }
    void radioButtonSelected(int) override { ++clicks; }
};

// A 4 x 4 image created cleared, so it is fully transparent. It is shared by every widget built
// below.
const juce::Image blank(juce::Image::ARGB, 4, 4, true);

// Any kind not matched above falls through to a radio button. That is how "radio button" in the
// cases is reached, and an unknown name would silently build one too.
std::unique_ptr<juce::Component> makeClickable(const std::string& kind, ClickCounter& counter)
{
    if (kind == "button")
    {
        auto button = std::make_unique<THButton>();
        button->setImage(blank, 10, 10);
        button->setDelegate(&counter);
        return button;
    }
    if (kind == "switch")
    {
        auto button = std::make_unique<SwitchButton>();
        // The third argument is the starting state. The snapshot test passes true for the switch
        // it wants shown on, so this switch starts off.
        button->setImages(blank, blank, false, &counter);
        return button;
    }
    if (kind == "list face")
    {
        auto face = std::make_unique<RevealButton>();
        face->setListener(&counter);
        return face;
    }
    if (kind == "tab")
    {
        auto tab = std::make_unique<Tabs::Tab>();
        tab->setup(1, blank, blank, blank, blank, &counter);
        return tab;
    }
    auto radio = std::make_unique<THRadioButtons::RadioButton>();
    radio->configure(0, blank, blank, blank, 32, 40, 1, &counter);
    return radio;
}

// Allows up to 2 per channel, because a face dimmed by alpha and then blended into the image can
// be off by one or two from the exact colour. For example, alpha 0.6 is about 153 of 255.
bool nearlyEqual(juce::Colour a, juce::Colour b)
{
    return std::abs(a.getRed() - b.getRed()) <= 2 && std::abs(a.getGreen() - b.getGreen()) <= 2 &&
           std::abs(a.getBlue() - b.getBlue()) <= 2 && std::abs(a.getAlpha() - b.getAlpha()) <= 2;
}
} // namespace

// The widget spans x 10 to 50 and y 10 to 40 of the root. Most kinds accept a release on their
// right or bottom edge, one past the last pixel (40 or 30), but reject 41 and -1. Radio buttons
// accept only positions strictly inside: (39, 29) counts, while (40, 15) and (20, 30) do not.
TEST(Buttons, AReleaseIsAClickOnlyInsideTheWidgetWithEdgesAsEachKindCountsThem)
{
    struct Case
    {
        std::string kind;
        int releaseX, releaseY;
        bool click;
    };
    // The widget is 40 x 30 at (10, 10) of the root; positions are the widget's own.
    const Case cases[] = {
        {"button", 40, 15, true},        {"button", 41, 15, false},       {"button", -1, 15, false},
        {"button", 20, 30, true},        {"button", 20, 31, false},       {"switch", 40, 15, true},
        {"switch", 41, 15, false},       {"switch", -1, 15, false},       {"list face", 40, 30, true},
        {"list face", 41, 15, false},    {"list face", -1, 15, false},    {"tab", 40, 15, true},
        {"tab", 41, 15, false},          {"tab", 0, -1, false},           {"radio button", 39, 29, true},
        {"radio button", 40, 15, false}, {"radio button", 41, 15, false}, {"radio button", -1, 15, false},
        {"radio button", 20, 30, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.kind << " released at (" << c.releaseX << ", " << c.releaseY << ")");
        // A new counter, root and widget for each case, so that no press state or count carries
        // over.
        ClickCounter counter;
        juce::Component root;
        root.setSize(100, 100);
        auto widget = makeClickable(c.kind, counter);
        widget->setBounds(10, 10, 40, 30);
        root.addAndMakeVisible(*widget);

        ms::Router router(root);
        // (30, 25) of the root is (20, 15) of the widget, near its middle. The widget that takes
        // the press then judges the release, wherever the release lands.
        EXPECT_EQ(router.press({30, 25}), widget.get());
        // The case gives the release in widget coordinates. Adding the widget's (10, 10) origin
        // turns it into root coordinates.
        router.release({10 + c.releaseX, 10 + c.releaseY});
        EXPECT_EQ(counter.clicks, c.click ? 1 : 0);
    }
}

TEST(Buttons, ButtonDimsWhilePressedAndReportsTheReleasePosition)
{
    ClickCounter counter;
    THButton button;
    button.setBounds(0, 0, 40, 30);
    button.setImage(makeTestImage(8, 8, juce::Colours::red), 20, 10);
    button.setDelegate(&counter);

    // Centred at its set size, whatever the button's size.
    auto image = Snapshots::render(button);
    // The 20 x 10 face is centred in the 40 x 30 button: left = (40 - 20) / 2 = 10 and top = (30 -
    // 10) / 2 = 10. So pixels 10 to 29 across and 10 to 19 down are red, and the pixels just
    // outside stay transparent.
    EXPECT_EQ(image.getPixelAt(10, 10), juce::Colours::red);
    EXPECT_EQ(image.getPixelAt(29, 19), juce::Colours::red);
    EXPECT_EQ(image.getPixelAt(9, 10).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(30, 19).getAlpha(), 0);

    // While pressed, the face is drawn at 60 % alpha.
    ms::press(button, {20, 15});
    EXPECT_TRUE(
        nearlyEqual(Snapshots::render(button).getPixelAt(20, 15), juce::Colours::red.withAlpha(0.6f)));

    // A release outside the button still repaints it exactly once, to take the dimming off, but
    // reports no click.
    const int repaints = button.getRepaintCount();
    ms::release(button, {41, 15});
    EXPECT_EQ(counter.clicks, 0);
    EXPECT_EQ(button.getRepaintCount(), repaints + 1);
    EXPECT_EQ(Snapshots::render(button).getPixelAt(20, 15), juce::Colours::red);

    // The bottom-right edge counts as inside. The delegate gets the release position unchanged.
    ms::click(button, {40, 30});
    EXPECT_EQ(counter.clicks, 1);
    EXPECT_EQ(counter.lastPosition, juce::Point<int>(40, 30));
}

TEST(Buttons, SwitchTogglesOnEveryInsideReleaseAndOwnersSetItSilently)
{
    ClickCounter counter;
    SwitchButton button;
    button.setBounds(0, 0, 24, 16);
    button.setImages(makeTestImage(4, 4, juce::Colours::green), makeTestImage(4, 4, juce::Colours::grey),
                     false, &counter);

    // Expected sequence: on at (5, 5), off at the edge (24, 16), then a press released at x 30,
    // outside, which changes nothing.
    ms::click(button, {5, 5});
    ms::click(button, {24, 16});
    ms::press(button, {5, 5});
    ms::release(button, {30, 5});
    EXPECT_EQ(counter.switchStates, (std::vector<bool>{true, false}));
    EXPECT_FALSE(button.isOn());

    // setOn changes the state and repaints once, but does not call the delegate, so the count
    // stays at the two clicks above. A pressed switch dims to 80 %, less than a button's 60 %.
    const int repaints = button.getRepaintCount();
    button.setOn(true);
    EXPECT_TRUE(button.isOn());
    EXPECT_EQ(counter.clicks, 2);
    EXPECT_EQ(button.getRepaintCount(), repaints + 1);
    EXPECT_EQ(Snapshots::render(button).getPixelAt(12, 8), juce::Colours::green);
    ms::press(button, {5, 5});
    EXPECT_TRUE(
        nearlyEqual(Snapshots::render(button).getPixelAt(12, 8), juce::Colours::green.withAlpha(0.8f)));
}

namespace
{
// The index the row reports under. Tests check it in the recorded calls and use it as the key into
// hostValues.
constexpr int voiceParameter = 43;

// The editor's voice-count row: two buttons 32 x 40, one pixel apart.
struct VoiceRow
{
    RecordingCallback callback;
    THRadioButtons row;
    juce::Image normal = makeTestImage(8, 8, juce::Colours::grey);
    juce::Image active = makeTestImage(8, 8, juce::Colours::orange);
    juce::Image hover = makeTestImage(8, 8, juce::Colours::white);

    // The button count defaults to two, the editor's row; other tests pass more.
    explicit VoiceRow(int buttons = 2)
    {
        row.setParameterIndex(voiceParameter);
        row.setCallback(&callback);
        for (int i = 0; i < buttons; ++i)
            row.addButton(normal, active, hover, 32, 40, 1);
        row.setBounds(0, 0, 65, 40);
    }
};
} // namespace

// Button i stands for the value i / count, the nearest one wins, and a tie goes to the higher
// button. With 2 buttons, 0.24 gives 0 while 0.25 gives 1. With 3 buttons, 0.16 and 0.17 fall
// either side of the midpoint 1/6 between 0 and 1/3, and 0.5 ties between 1/3 and 2/3, so it gives
// 2. Values above 1 give the last button. Negative and NaN values select none.
TEST(RadioButtons, HostValueSelectsTheNearestButton)
{
    struct Case
    {
        int buttons;
        float value;
        int selected;
    };
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {2, 0.0f, 0},        {2, 0.24f, 0}, {2, 0.25f, 1}, {2, 0.5f, 1},  {2, 1.0f, 1},  {2, -0.1f, -1},
        {2, notANumber, -1}, {2, 7.0f, 1},  {3, 0.5f, 2},  {3, 0.16f, 0}, {3, 0.17f, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.buttons << " buttons, host value " << c.value);
        VoiceRow voices(c.buttons);
        // Starting from button 0 shows that a negative or NaN value clears an existing selection
        // rather than leaving it in place.
        voices.row.setValueFromHost(0.0f);
        voices.row.setValueFromHost(c.value);
        EXPECT_EQ(voices.row.getSelectedButton(), c.selected);
        // Exactly the selected button reports itself selected, and every other button reports
        // false.
        for (int i = 0; i < c.buttons; ++i)
            EXPECT_EQ(voices.row.getButton(i).isSelected(), i == c.selected);
    }

    // Without buttons the value is only stored.
    THRadioButtons empty;
    empty.setValueFromHost(0.5f);
    EXPECT_EQ(empty.getValue(), 0.5f);
    EXPECT_EQ(empty.getSelectedButton(), -1);
}

TEST(RadioButtons, ChoosingReportsIndexOverCountInsideOneGesture)
{
    VoiceRow voices;
    voices.row.setValueFromHost(0.0f);
    ms::Router router(voices.row);

    // (40, 20) is x 7 of the second button, which starts at x 33. Choosing it reports 1 / 2 = 0.5.
    EXPECT_EQ(router.click({40, 20}), &voices.row.getButton(1));
    EXPECT_EQ(voices.callback.operations(),
              (std::vector<std::string>{"beginGesture", "valueChanged", "endGesture"}));
    EXPECT_EQ(voices.callback.reportedValues(), std::vector<float>{0.5f});
    // calls[1] is the valueChanged between the gesture calls. It names the row, not the button,
    // along with the row's parameter.
    EXPECT_EQ(voices.callback.calls[1].widget, &voices.row);
    EXPECT_EQ(voices.callback.calls[1].parameterIndex, voiceParameter);
    EXPECT_EQ(voices.row.getSelectedButton(), 1);
    // The stored value waits for the host.
    EXPECT_EQ(voices.row.getValue(), 0.0f);

    // Cleared so the next check sees only the second click's calls.
    voices.callback.clear();
    router.click({40, 20});
    // Clicking the button that is already selected reports nothing at all, not even a gesture,
    // even though the stored value is still 0.
    EXPECT_TRUE(voices.callback.calls.empty());

    // The host's value comes back with the next refresh and finds the same button.
    voices.callback.hostValues[voiceParameter] = 0.5f;
    // Returns true because the host's 0.5 differs from the stored 0. The value maps back to button
    // 1.
    EXPECT_TRUE(voices.row.refreshFromHost(false));
    EXPECT_EQ(voices.row.getSelectedButton(), 1);
}

TEST(RadioButtons, VoiceCountLayoutAndFaces)
{
    VoiceRow voices;
    voices.row.setValueFromHost(0.0f);
    EXPECT_EQ(voices.row.getButton(0).getBounds(), juce::Rectangle<int>(0, 0, 32, 40));
    // The second button starts at 32 plus the one-pixel gap.
    EXPECT_EQ(voices.row.getButton(1).getBounds(), juce::Rectangle<int>(33, 0, 32, 40));
    // The face is one pixel shorter than the 40-high button and is centred, leaving half a pixel
    // above and below. At 2x, those halves become one whole row each, as traced next.
    EXPECT_EQ(voices.row.getButton(1).getImageBounds(), juce::Rectangle<float>(0, 0.5f, 32, 39));

    // At 2x the face covers rows 1 to 78 of the 80.
    auto image = Snapshots::render(voices.row, 2.0f);
    EXPECT_EQ(image.getPixelAt(10, 0).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(10, 1), juce::Colours::orange);
    EXPECT_EQ(image.getPixelAt(10, 78), juce::Colours::orange);
    EXPECT_EQ(image.getPixelAt(10, 79).getAlpha(), 0);
    // x 100 at 2x is x 50 at 1x, inside the second button. That button is unselected while the
    // value is 0, so it shows its normal grey face.
    EXPECT_EQ(image.getPixelAt(100, 40), juce::Colours::grey);

    // Hover shows the hover face, dimmed while pressed; a press without hover does not dim.
    auto& second = voices.row.getButton(1);
    ms::Router router(voices.row);
    router.moveTo({40, 20});
    EXPECT_TRUE(second.isHovered());
    EXPECT_EQ(Snapshots::render(voices.row).getPixelAt(50, 20), juce::Colours::white);
    // The press goes straight to the button in its own coordinates and is never released in this
    // test.
    second.mouseDown(ms::makeEvent(second, {5, 5}));
    EXPECT_TRUE(
        nearlyEqual(Snapshots::render(voices.row).getPixelAt(50, 20), juce::Colours::white.withAlpha(0.8f)));
    // (80, 80) lies outside the 65 x 40 row. The still-pressed button loses hover and shows its
    // normal face, undimmed.
    router.moveTo({80, 80});
    EXPECT_FALSE(second.isHovered());
    EXPECT_EQ(Snapshots::render(voices.row).getPixelAt(50, 20), juce::Colours::grey);
}

TEST(RadioButtons, AnEleventhButtonIsIgnored)
{
    // The row is filled to the limit, then one more button is offered.
    VoiceRow voices(THRadioButtons::maxButtons);
    voices.row.addButton(voices.normal, voices.active, voices.hover, 32, 40, 1);
    EXPECT_EQ(voices.row.getNumButtons(), THRadioButtons::maxButtons);
    // The extra button is neither counted nor added as a child.
    EXPECT_EQ(voices.row.getNumChildComponents(), THRadioButtons::maxButtons);
    voices.row.setValueFromHost(1.0f);
    // Host value 1.0 picks the last button kept.
    EXPECT_EQ(voices.row.getSelectedButton(), THRadioButtons::maxButtons - 1);
}

// The names passed to setImage and setImages select images from the editor's art. Each write fails
// the test when a PNG cannot be written.
TEST(Buttons, SnapshotsWithTheEditorArt)
{
    ClickCounter counter;
    juce::Component panel;
    panel.setSize(260, 60);

    THButton setup, mod, modPressed;
    setup.setImage("btn_master_setup", 64, 24);
    setup.setBounds(10, 18, 64, 24);
    mod.setImage("btn_mod", 32, 32);
    mod.setBounds(84, 14, 32, 32);
    modPressed.setImage("btn_mod", 32, 32);
    modPressed.setBounds(120, 14, 32, 32);
    // Left pressed so the snapshot shows the dimmed face beside the normal one.
    ms::press(modPressed, {16, 16});

    SwitchButton on, off;
    on.setImages("switch_on", "switch_off", true, &counter);
    on.setBounds(160, 22, 24, 16);
    off.setImages("switch_on", "switch_off", false, &counter);
    off.setBounds(190, 22, 24, 16);

    RecordingCallback callback;
    THRadioButtons voices;
    voices.setCallback(&callback);
    voices.setParameterIndex(voiceParameter);
    voices.addButton("btn_voice_one", "btn_voice_one_active", "btn_voice_one_hover", 32, 40, 1);
    voices.addButton("btn_voice_two", "btn_voice_two_active", "btn_voice_two_hover", 32, 40, 1);
    voices.setBounds(0, 0, 65, 40);
    voices.setValueFromHost(0.0f);

    // The voice row is not put on the panel. It is written on its own, in four states.
    for (auto* child : std::initializer_list<juce::Component*>{&setup, &mod, &modPressed, &on, &off})
        panel.addAndMakeVisible(child);
    EXPECT_TRUE(Snapshots::write(panel, "widgets", "buttons_and_switches"));

    EXPECT_TRUE(Snapshots::write(voices, "widgets", "voice_count_first_selected"));
    ms::Router router(voices);
    router.moveTo({40, 20});
    EXPECT_TRUE(Snapshots::write(voices, "widgets", "voice_count_second_hovered"));
    router.press({40, 20});
    EXPECT_TRUE(Snapshots::write(voices, "widgets", "voice_count_second_pressed"));
    // A press and release at the same point inside button 1 selects it for the last snapshot.
    router.release({40, 20});
    EXPECT_TRUE(Snapshots::write(voices, "widgets", "voice_count_second_selected"));
}
