/*
 * Checks that dragging a knob upward raises its value inside one gesture.
 */
#include "tests/support/MouseSimulation.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/Snapshots.h"
#include "tests/support/WidgetTestSupport.h"
#include "widgets/THImageKnob.h"
#include "widgets/THSlider.h"

#include <gtest/gtest.h>

namespace ms = MouseSimulation;

TEST(KnobAndFader, DragUpRaisesAKnob)
{
    RecordingCallback callback;
    THImageKnob knob;
    knob.setBounds(0, 0, 48, 48);
    knob.setParameterIndex(7);
    knob.setCallback(&callback);
    knob.setValue(0.2f, false);
    // The press and the drag both lie outside the 48 x 48 knob, and the drag still counts. Moving
    // 100 pixels up, from y 60 to y -40, takes 0.2 to 0.95.
    ms::press(knob, {24, 60});
    ms::drag(knob, {24, 60}, {24, -40});
    ms::release(knob, {24, -40});
    EXPECT_FLOAT_EQ(knob.getValue(), 0.95f);
    EXPECT_EQ(callback.operations(), (std::vector<std::string>{"beginGesture", "dragStarted", "valueChanged",
                                                               "dragEnded", "endGesture"}));
}
