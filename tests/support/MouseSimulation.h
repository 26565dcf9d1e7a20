#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// Synthetic mouse input for headless GUI tests: events with the modifiers and click counts a test
// needs, delivered either straight to a component or routed from a root component by hit-testing
// (getComponentAt), so hitTest, setInterceptsMouseClicks and click-through all take part.
namespace MouseSimulation
{
struct Options
{
    bool alt = false;
    bool ctrl = false;
    int clicks = 1;
};

// An event for target at position (target's coordinates), pressed at downPosition.
juce::MouseEvent makeEvent(juce::Component& target, juce::Point<float> position, Options options = {},
                           std::optional<juce::Point<float>> downPosition = {}, bool wasDragged = false);

juce::MouseWheelDetails wheel(float deltaY, float deltaX = 0.0f);

// Direct delivery to one component, in its coordinates.
void press(juce::Component& target, juce::Point<float> position, Options options = {});
void release(juce::Component& target, juce::Point<float> position, Options options = {},
             std::optional<juce::Point<float>> downPosition = {});
void click(juce::Component& target, juce::Point<float> position, Options options = {});
void drag(juce::Component& target, juce::Point<float> from, juce::Point<float> to, Options options = {});
// A double-click as JUCE delivers it: press and release, press and release with two clicks, then
// mouseDoubleClick.
void doubleClick(juce::Component& target, juce::Point<float> position, Options options = {});
void turnWheel(juce::Component& target, juce::Point<float> position, float deltaY, Options options = {});

// Routes presses, drags and releases from a root component to whatever it hit-tests to, in root
// coordinates, the way a window does: the release and drags go to the component that took the press.
// It also tracks the component under the pointer and sends enter and exit as the pointer moves.
class Router
{
public:
    explicit Router(juce::Component& root) : root(root) {}

    // The component a point (root coordinates) reaches, or null.
    juce::Component* componentAt(juce::Point<int> position) const;

    juce::Component* press(juce::Point<int> position, Options options = {});
    void dragTo(juce::Point<int> position, Options options = {});
    void release(juce::Point<int> position, Options options = {});
    juce::Component* click(juce::Point<int> position, Options options = {});
    juce::Component* doubleClick(juce::Point<int> position, Options options = {});
    void moveTo(juce::Point<int> position);
    void turnWheel(juce::Point<int> position, float deltaY, Options options = {});

private:
    juce::Point<float> toLocal(juce::Component& target, juce::Point<int> position) const;

    juce::Component& root;
    juce::Component::SafePointer<juce::Component> pressed;
    juce::Component::SafePointer<juce::Component> hovered;
    juce::Point<float> pressPosition;
};
} // namespace MouseSimulation
