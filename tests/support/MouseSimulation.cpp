/*
 * Builds synthetic juce::MouseEvents and delivers them, either straight to one component's
 * handlers or through Router, which hit-tests from a root component. Every event comes from
 * makeEvent, which uses the main mouse source and one timestamp for both event and press. Router
 * keeps the component that took the press in a SafePointer, so later drags and the release go
 * there even when the pointer has left it. It also tracks the hovered component, and press and
 * release both update hover, so each click is bracketed by enter and exit events.
 */
#include "tests/support/MouseSimulation.h"

namespace MouseSimulation
{
juce::MouseEvent makeEvent(juce::Component& target, juce::Point<float> position, Options options,
                           std::optional<juce::Point<float>> downPosition, bool wasDragged)
{
    // The left button is set on every event, including those for wheel, enter and exit.
    int flags = juce::ModifierKeys::leftButtonModifier;
    if (options.alt)
        flags |= juce::ModifierKeys::altModifier;
    if (options.ctrl)
        flags |= juce::ModifierKeys::ctrlModifier;
    const auto now = juce::Time::getCurrentTime();
    // With no downPosition, the event counts as pressed where it happens.
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position,
                            juce::ModifierKeys(flags), juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &target, &target, now,
                            downPosition.value_or(position), now, options.clicks, wasDragged);
}

juce::MouseWheelDetails wheel(float deltaY, float deltaX)
{
    juce::MouseWheelDetails details;
    details.deltaX = deltaX;
    details.deltaY = deltaY;
    details.isReversed = false;
    details.isSmooth = false;
    details.isInertial = false;
    return details;
}

void press(juce::Component& target, juce::Point<float> position, Options options)
{
    target.mouseDown(makeEvent(target, position, options));
}

void release(juce::Component& target, juce::Point<float> position, Options options,
             std::optional<juce::Point<float>> downPosition)
{
    target.mouseUp(makeEvent(target, position, options, downPosition));
}

void click(juce::Component& target, juce::Point<float> position, Options options)
{
    press(target, position, options);
    release(target, position, options);
}

void drag(juce::Component& target, juce::Point<float> from, juce::Point<float> to, Options options)
{
    // No press is sent first. The event only reports a drag from `from`, so a test that needs
    // mouseDown must call press itself.
    target.mouseDrag(makeEvent(target, to, options, from, true));
}

void doubleClick(juce::Component& target, juce::Point<float> position, Options options)
{
    // The first click goes out with one click and the second with two, so a handler reading
    // getNumberOfClicks sees the counts JUCE sends before mouseDoubleClick.
    options.clicks = 1;
    click(target, position, options);
    options.clicks = 2;
    click(target, position, options);
    target.mouseDoubleClick(makeEvent(target, position, options));
}

void turnWheel(juce::Component& target, juce::Point<float> position, float deltaY, Options options)
{
    target.mouseWheelMove(makeEvent(target, position, options), wheel(deltaY));
}

juce::Component* Router::componentAt(juce::Point<int> position) const
{
    return root.getComponentAt(position);
}

juce::Point<float> Router::toLocal(juce::Component& target, juce::Point<int> position) const
{
    return target.getLocalPoint(&root, position.toFloat());
}

juce::Component* Router::press(juce::Point<int> position, Options options)
{
    moveTo(position);
    // The hit component becomes the target of later drags and the release. When nothing is hit,
    // pressed becomes null, no mouseDown is sent and null is returned.
    pressed = componentAt(position);
    if (pressed == nullptr)
        return nullptr;
    // Kept in the target's coordinates and passed as the down position of every later drag and of
    // the release.
    pressPosition = toLocal(*pressed, position);
    pressed->mouseDown(makeEvent(*pressed, pressPosition, options));
    return pressed.getComponent();
}

void Router::dragTo(juce::Point<int> position, Options options)
{
    if (pressed != nullptr)
        pressed->mouseDrag(makeEvent(*pressed, toLocal(*pressed, position), options, pressPosition, true));
}

void Router::release(juce::Point<int> position, Options options)
{
    if (pressed == nullptr)
        return;
    auto* target = pressed.getComponent();
    // Cleared before mouseUp, so a handler that presses again or deletes the component leaves no
    // stale target. stillThere then keeps the double-click from reaching a component that mouseUp
    // deleted.
    pressed = nullptr;
    const auto event = makeEvent(*target, toLocal(*target, position), options, pressPosition);
    juce::Component::SafePointer<juce::Component> stillThere(target);
    target->mouseUp(event);
    // The double-click follows only a release carrying two or more clicks, as doubleClick's second
    // click does.
    if (options.clicks >= 2 && stillThere != nullptr)
        target->mouseDoubleClick(makeEvent(*target, toLocal(*target, position), options, pressPosition));
    // Hover is updated after the release, so enter and exit reflect whatever the click left under
    // the pointer.
    moveTo(position);
}

juce::Component* Router::click(juce::Point<int> position, Options options)
{
    // Holds the pressed component because release clears pressed, so the caller still learns what
    // the click hit.
    auto* target = press(position, options);
    release(position, options);
    return target;
}

juce::Component* Router::doubleClick(juce::Point<int> position, Options options)
{
    options.clicks = 1;
    click(position, options);
    options.clicks = 2;
    return click(position, options);
}

void Router::moveTo(juce::Point<int> position)
{
    auto* under = componentAt(position);
    // No events are sent while the pointer stays over one component. A hovered component that was
    // deleted reads as null and so gets no exit.
    if (under == hovered.getComponent())
        return;
    if (auto* previous = hovered.getComponent())
        previous->mouseExit(makeEvent(*previous, toLocal(*previous, position)));
    hovered = under;
    if (under != nullptr)
        under->mouseEnter(makeEvent(*under, toLocal(*under, position)));
}

void Router::turnWheel(juce::Point<int> position, float deltaY, Options options)
{
    // The wheel goes to whatever is under the point now, not to a pressed component, and it does
    // not update hover.
    if (auto* target = componentAt(position))
        target->mouseWheelMove(makeEvent(*target, toLocal(*target, position), options), wheel(deltaY));
}
} // namespace MouseSimulation
