#include "tests/support/MouseSimulation.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/Snapshots.h"
#include "tests/support/WidgetTestSupport.h"
#include "widgets/THImageKnob.h"
#include "widgets/THSlider.h"

#include <gtest/gtest.h>

#include <memory>

namespace ms = MouseSimulation;
using Sequence = std::vector<std::string>;

namespace
{
constexpr int parameter = 7;

enum class Kind
{
    knob,
    horizontalFader,
    verticalFader
};

const char* kindName(Kind kind)
{
    switch (kind)
    {
        case Kind::knob:
            return "knob";
        case Kind::horizontalFader:
            return "horizontal fader";
        case Kind::verticalFader:
            return "vertical fader";
    }
    return "";
}

std::unique_ptr<EComponent> makeWidget(Kind kind, int width, int height, THUICallback* callback, float value)
{
    std::unique_ptr<EComponent> widget;
    if (kind == Kind::knob)
        widget = std::make_unique<THImageKnob>();
    else
    {
        auto fader = std::make_unique<THSlider>();
        fader->setHorizontal(kind == Kind::horizontalFader);
        widget = std::move(fader);
    }
    widget->setBounds(0, 0, width, height);
    widget->setParameterIndex(parameter);
    widget->setCallback(callback);
    widget->setValue(value, false);
    return widget;
}

// A knob face with a pointer mark at the top centre, twice the knob's size as the real art is.
juce::Image makePointerImage()
{
    juce::Image image(juce::Image::ARGB, 96, 96, true);
    juce::Graphics g(image);
    g.setColour(juce::Colours::blue);
    g.fillRect(40, 4, 16, 16);
    return image;
}

bool isBlue(juce::Colour c)
{
    return c.getBlue() > 200 && c.getRed() < 60 && c.getAlpha() > 200;
}
} // namespace

TEST(KnobAndFader, DragMovesTheValueByTheTravelOverAtLeastSixtyPixels)
{
    struct Case
    {
        Kind kind;
        int width, height;
        float start;
        int dx, dy;
        bool alt;
        float expected;
    };
    const Case cases[] = {
        {Kind::knob, 48, 48, 0.2f, 0, -100, false, 0.95f},
        {Kind::knob, 48, 48, 0.2f, 0, -100, true, 0.275f},
        {Kind::knob, 48, 48, 0.2f, 0, -200, false, 1.0f},
        {Kind::knob, 48, 48, 0.6f, 0, 400, false, 0.0f},
        {Kind::knob, 48, 48, 0.5f, 100, 0, false, 0.5f}, // sideways travel does not turn a knob
        {Kind::knob, 96, 96, 0.0f, 0, -96, false, 0.45f},
        {Kind::horizontalFader, 107, 42, 0.0f, 53, 0, false, 53.0f / 107.0f},
        {Kind::horizontalFader, 107, 42, 0.0f, 53, 0, true, 5.3f / 107.0f},
        {Kind::horizontalFader, 107, 42, 0.5f, 0, -50, false, 0.5f},
        {Kind::verticalFader, 40, 40, 0.0f, 0, -30, false, 0.5f}, // short faders still need 60 pixels
        {Kind::verticalFader, 40, 40, 0.0f, 0, -60, false, 1.0f},
        {Kind::verticalFader, 40, 120, 0.5f, 0, 30, false, 0.25f},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << kindName(c.kind) << " " << c.width << "x" << c.height << " from " << c.start
                     << " by (" << c.dx << ", " << c.dy << ")" << (c.alt ? " with Alt" : ""));
        RecordingCallback callback;
        auto widget = makeWidget(c.kind, c.width, c.height, &callback, c.start);
        const juce::Point<float> from{10.0f, 20.0f};
        const auto to = from + juce::Point<int>(c.dx, c.dy).toFloat();
        ms::press(*widget, from, {c.alt});
        ms::drag(*widget, from, to, {c.alt});
        EXPECT_NEAR(widget->getValue(), c.expected, 1.0e-6f);
        ASSERT_EQ(callback.reportedValues().size(), 1u);
        EXPECT_EQ(callback.reportedValues()[0], widget->getValue());
    }
}

TEST(KnobAndFader, DragStepsAccumulateAndStayClamped)
{
    RecordingCallback callback;
    auto knob = makeWidget(Kind::knob, 48, 48, &callback, 0.2f);
    ms::press(*knob, {24, 150});
    ms::drag(*knob, {24, 150}, {24, 100}); // up 50: 0.2 + 0.375
    EXPECT_NEAR(knob->getValue(), 0.575f, 1.0e-6f);
    ms::drag(*knob, {24, 150}, {24, -50}); // a further 150 up: past the top
    EXPECT_EQ(knob->getValue(), 1.0f);
    ms::drag(*knob, {24, 150}, {24, -90});
    EXPECT_EQ(knob->getValue(), 1.0f);
    ms::drag(*knob, {24, 150}, {24, -50}); // back down 40 pixels from where the pointer is
    EXPECT_NEAR(knob->getValue(), 0.7f, 1.0e-6f);
    EXPECT_EQ(callback.reportedValues().size(), 4u);
}

TEST(KnobAndFader, WheelStepsAreAFifthPerUnitOrAFiftiethWithAlt)
{
    struct Case
    {
        Kind kind;
        float start, deltaY;
        bool alt;
        float expected;
    };
    const Case cases[] = {
        {Kind::knob, 0.5f, 0.25f, false, 0.55f},
        {Kind::knob, 0.5f, 0.25f, true, 0.505f},
        {Kind::horizontalFader, 0.5f, 0.25f, false, 0.55f},
        {Kind::verticalFader, 0.5f, -0.25f, true, 0.495f},
        {Kind::knob, 0.9f, 1.0f, false, 1.0f},
        {Kind::verticalFader, 0.1f, -1.0f, false, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << kindName(c.kind) << " from " << c.start << " wheel " << c.deltaY
                                        << (c.alt ? " with Alt" : ""));
        RecordingCallback callback;
        auto widget = makeWidget(c.kind, 48, 48, &callback, c.start);
        ms::turnWheel(*widget, {5, 5}, c.deltaY, {c.alt});
        EXPECT_FLOAT_EQ(widget->getValue(), c.expected);
        EXPECT_EQ(callback.operations(), Sequence{"valueChanged"});
    }
}

TEST(KnobAndFader, CallbackSequencesOfEachInteraction)
{
    const Sequence drag{"beginGesture", "dragStarted", "valueChanged",
                        "valueChanged", "dragEnded",   "endGesture"};
    const Sequence reset{"getDefaultValue", "beginGesture", "dragStarted",
                         "valueChanged",    "dragEnded",    "endGesture"};
    const Sequence pressAndRelease{"beginGesture", "dragStarted", "dragEnded", "endGesture"};

    for (const auto kind : {Kind::knob, Kind::horizontalFader, Kind::verticalFader})
    {
        SCOPED_TRACE(kindName(kind));
        RecordingCallback callback;
        callback.defaultValues[parameter] = 0.8f;
        auto widget = makeWidget(kind, 48, 48, &callback, 0.3f);

        ms::press(*widget, {10, 10});
        ms::drag(*widget, {10, 10}, {14, 6});
        ms::drag(*widget, {10, 10}, {18, 2});
        ms::release(*widget, {18, 2});
        EXPECT_EQ(callback.operations(), drag);
        for (const auto& call : callback.calls)
        {
            EXPECT_EQ(call.widget, widget.get());
            EXPECT_EQ(call.parameterIndex, parameter);
        }

        // As JUCE delivers a double-click: two presses, then the double-click itself.
        callback.clear();
        ms::doubleClick(*widget, {10, 10});
        Sequence expected = pressAndRelease;
        expected.insert(expected.end(), pressAndRelease.begin(), pressAndRelease.end());
        expected.insert(expected.end(), reset.begin(), reset.end());
        EXPECT_EQ(callback.operations(), expected);
        EXPECT_EQ(widget->getValue(), 0.8f);
        EXPECT_EQ(callback.reportedValues(), std::vector<float>{0.8f});

        callback.clear();
        widget->mouseEnter(ms::makeEvent(*widget, {1, 1}));
        widget->mouseExit(ms::makeEvent(*widget, {-1, 1}));
        EXPECT_EQ(callback.operations(), (Sequence{"componentEntered", "componentExited"}));
    }
}

TEST(KnobAndFader, ADisabledParentSilencesPressDragWheelAndDoubleClick)
{
    for (const auto kind : {Kind::knob, Kind::horizontalFader, Kind::verticalFader})
    {
        SCOPED_TRACE(kindName(kind));
        RecordingCallback callback;
        callback.defaultValues[parameter] = 0.8f;
        juce::Component parent;
        auto widget = makeWidget(kind, 48, 48, &callback, 0.3f);
        parent.addAndMakeVisible(*widget);
        parent.setEnabled(false);
        const int repaintsBefore = widget->getRepaintCount();

        ms::press(*widget, {10, 10});
        ms::drag(*widget, {10, 10}, {30, -30});
        ms::release(*widget, {30, -30});
        ms::turnWheel(*widget, {10, 10}, 1.0f);
        ms::doubleClick(*widget, {10, 10});

        EXPECT_TRUE(callback.calls.empty());
        EXPECT_EQ(widget->getValue(), 0.3f);
        EXPECT_EQ(widget->getRepaintCount(), repaintsBefore);
    }
}

TEST(KnobAndFader, WithoutCallbackDragAndWheelStillMoveButDoubleClickDoesNothing)
{
    for (const auto kind : {Kind::knob, Kind::verticalFader})
    {
        SCOPED_TRACE(kindName(kind));
        auto widget = makeWidget(kind, 48, 48, nullptr, 0.3f);
        ms::press(*widget, {10, 40});
        ms::drag(*widget, {10, 40}, {10, 20});
        ms::release(*widget, {10, 20});
        EXPECT_GT(widget->getValue(), 0.3f);
        const float afterDrag = widget->getValue();
        ms::turnWheel(*widget, {10, 10}, -0.5f);
        EXPECT_FLOAT_EQ(widget->getValue(), afterDrag - 0.1f);
        ms::doubleClick(*widget, {10, 10});
        EXPECT_FLOAT_EQ(widget->getValue(), afterDrag - 0.1f);
        EXPECT_FALSE(widget->refreshFromHost(true));
    }
}

TEST(KnobAndFader, KnobTurnsItsImageAboutTheCentre)
{
    // The pointer mark sits at the top centre at 0.5; 0 turns it 135 degrees anticlockwise (bottom left),
    // 1 turns it 135 degrees clockwise (bottom right).
    struct Case
    {
        float value;
        juce::Point<float> mark;
    };
    const float d = 18.0f * std::sqrt(0.5f);
    const Case cases[] = {
        {0.5f, {24.0f, 6.0f}}, {0.0f, {24.0f - d, 24.0f + d}}, {1.0f, {24.0f + d, 24.0f + d}}};
    const juce::Point<float> allMarks[] = {{24.0f, 6.0f}, {24.0f - d, 24.0f + d}, {24.0f + d, 24.0f + d}};

    THImageKnob knob;
    knob.setBounds(0, 0, 48, 48);
    knob.setImage(makePointerImage());
    for (const auto& c : cases)
    {
        knob.setValue(c.value, false);
        for (const float scale : {1.0f, 2.0f})
        {
            SCOPED_TRACE(testing::Message() << "value " << c.value << " at scale " << scale);
            const auto image = Snapshots::render(knob, scale);
            for (const auto& mark : allMarks)
            {
                const auto pixel = image.getPixelAt((int)(mark.x * scale), (int)(mark.y * scale));
                EXPECT_EQ(isBlue(pixel), mark == c.mark) << "at " << mark.toString();
            }
        }
    }
}

TEST(KnobAndFader, DrawRotatedImageIgnoresNullImagesAndEmptyRectangles)
{
    juce::Image canvas(juce::Image::ARGB, 10, 10, true);
    juce::Graphics g(canvas);
    drawRotatedImage(g, {}, {0, 0, 10, 10}, 1.0f, 0.5f);
    drawRotatedImage(g, makeTestImage(4, 4, juce::Colours::red), {2, 2, 0, 0}, 1.0f, 0.5f);
    drawRotatedImage(g, makeTestImage(4, 4, juce::Colours::red), {2, 2, 0, 4}, 1.0f, 0.0f);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(canvas.getPixelAt(x, y).getAlpha(), 0) << x << ", " << y;

    // An unturned image at its own size lands at the truncated corner, unscaled.
    drawRotatedImage(g, makeTestImage(4, 4, juce::Colours::red), {2.7f, 3.9f, 4, 4}, 1.0f, 0.0f);
    EXPECT_EQ(canvas.getPixelAt(2, 3), juce::Colours::red);
    EXPECT_EQ(canvas.getPixelAt(5, 6), juce::Colours::red);
    EXPECT_EQ(canvas.getPixelAt(6, 7).getAlpha(), 0);
}

TEST(KnobAndFader, VerticalFaderHandleTouchesBottomAtZeroAndTopAtOne)
{
    THSlider fader;
    fader.setBounds(0, 0, 40, 100);
    fader.setHandleImage(makeTestImage(36, 13, juce::Colours::red));
    fader.setHandleSize(36, 13);

    fader.setValue(0.0f, false);
    auto image = Snapshots::render(fader, 2.0f);
    EXPECT_EQ(image.getPixelAt(10, 199), juce::Colours::red);
    EXPECT_EQ(image.getPixelAt(10, 174), juce::Colours::red);
    EXPECT_EQ(image.getPixelAt(10, 172).getAlpha(), 0);

    fader.setValue(1.0f, false);
    image = Snapshots::render(fader, 2.0f);
    EXPECT_EQ(image.getPixelAt(10, 0), juce::Colours::red);
    EXPECT_EQ(image.getPixelAt(10, 25), juce::Colours::red);
    EXPECT_EQ(image.getPixelAt(10, 27).getAlpha(), 0);
    // Drawn at the left edge, not centred.
    EXPECT_EQ(image.getPixelAt(0, 10), juce::Colours::red);
    EXPECT_EQ(image.getPixelAt(75, 10).getAlpha(), 0);
}

TEST(KnobAndFader, HorizontalFaderCentresItsHandleAndDrawsTheGroove)
{
    THSlider fader;
    fader.setHorizontal(true);
    fader.setBounds(0, 0, 107, 42);
    fader.setHandleImage(makeTestImage(16, 42, juce::Colours::red));
    fader.setHandleSize(16, 20);
    fader.setGroove(true);
    fader.setValue(1.0f, false);

    const auto image = Snapshots::render(fader);
    EXPECT_EQ(fader.getHandleBounds(), juce::Rectangle<float>(91, 11, 16, 20));
    EXPECT_EQ(image.getPixelAt(100, 20), juce::Colours::red);
    EXPECT_EQ(image.getPixelAt(100, 10).getAlpha(), 0);
    // The groove: two lines at y 21 and 22 from x 7 to 97, and a centre mark at x 53 from y 17 to 27.
    const juce::Colour groove(0xff555555);
    EXPECT_EQ(image.getPixelAt(7, 21), groove);
    EXPECT_EQ(image.getPixelAt(80, 22), groove);
    EXPECT_EQ(image.getPixelAt(6, 21).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(7, 23).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(53, 17), groove);
    EXPECT_EQ(image.getPixelAt(53, 26), groove);
    EXPECT_EQ(image.getPixelAt(53, 16).getAlpha(), 0);
}

TEST(KnobAndFader, SnapshotsWithTheEditorArt)
{
    juce::Component row;
    row.setSize(300, 130);
    THImageKnob knobs[3];
    THImageKnob smallKnob;
    const float values[] = {0.0f, 0.5f, 1.0f};
    for (int i = 0; i < 3; ++i)
    {
        knobs[i].setImage("knob_48_front");
        knobs[i].setBounds(10 + 60 * i, 10, 48, 48);
        knobs[i].setValue(values[i], false);
        row.addAndMakeVisible(knobs[i]);
    }
    smallKnob.setImage("knob_32_front");
    smallKnob.setBounds(190, 18, 32, 32);
    smallKnob.setValue(0.3f, false);
    row.addAndMakeVisible(smallKnob);

    THSlider horizontal, grooved, vertical;
    for (auto* fader : {&horizontal, &grooved})
    {
        fader->setHorizontal(true);
        fader->setHandleImage("fader_handle_horizontal");
        fader->setHandleSize(16, 42);
        row.addAndMakeVisible(*fader);
    }
    horizontal.setBounds(10, 70, 107, 42);
    horizontal.setValue(0.25f, false);
    grooved.setBounds(125, 70, 107, 42);
    grooved.setGroove(true);
    grooved.setValue(0.5f, false);
    vertical.setHandleSize(40, 18);
    vertical.setBounds(245, 10, 40, 110);
    vertical.setGroove(true);
    vertical.setValue(0.75f, false);
    row.addAndMakeVisible(vertical);

    EXPECT_TRUE(Snapshots::write(row, "widgets", "knobs_and_faders"));
    row.setEnabled(false);
    EXPECT_TRUE(Snapshots::write(row, "widgets", "knobs_and_faders_disabled"));
}
