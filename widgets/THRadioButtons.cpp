/*
 * Implements the radio button row. Each RadioButton tracks its own hover, press and selection, and
 * when the mouse is released inside it while it is not selected it reports its index to its
 * delegate, which addButton sets to the owning row. The row then re-selects so that only that
 * button is marked, and sends the value index / count to the callback inside a begin/end gesture
 * pair. Host values travel the other way through setValueFromHost, which maps 0..1 onto a button
 * index. Only the first count entries of the fixed array of ten are configured, laid out and
 * consulted.
 */
#include "widgets/THRadioButtons.h"

#include "widgets/ClickInside.h"
#include "widgets/ImageResources.h"

#include <cmath>

namespace
{
// The hover face's opacity while the mouse is held down on an unselected button.
constexpr float pressedHoverOpacity = 0.8f;
}

void THRadioButtons::RadioButton::configure(int buttonIndex, const juce::Image& normal,
                                            const juce::Image& active, const juce::Image& hover,
                                            float layoutWidth, float layoutHeight, float layoutSpacing,
                                            RadioButtonDelegate* newDelegate)
{
    width = layoutWidth;
    height = layoutHeight;
    spacing = layoutSpacing;
    // The inset is the spacing itself, so getImageBounds takes the spacing off the face's height.
    inset = layoutSpacing;
    index = buttonIndex;
    delegate = newDelegate;
    selected = hovered = pressed = false;
    normalImage = normal;
    activeImage = active;
    hoverImage = hover;
}

void THRadioButtons::RadioButton::setSelected(bool shouldBeSelected)
{
    selected = shouldBeSelected;
    repaintWidget();
}

juce::Rectangle<float> THRadioButtons::RadioButton::getImageBounds() const noexcept
{
    // Example: height 20 and spacing 4 give a face of full width from y 2 to y 18.
    return {0.0f, inset * 0.5f, width, height - inset};
}

void THRadioButtons::RadioButton::mouseEnter(const juce::MouseEvent&)
{
    hovered = true;
    repaintWidget();
}

void THRadioButtons::RadioButton::mouseExit(const juce::MouseEvent&)
{
    hovered = false;
    repaintWidget();
}

void THRadioButtons::RadioButton::mouseDown(const juce::MouseEvent&)
{
    pressed = true;
    repaintWidget();
}

void THRadioButtons::RadioButton::mouseUp(const juce::MouseEvent& event)
{
    pressed = false;
    // The delegate is told only about a release that ClickInside::withoutEdges accepts, and never
    // about the already selected button, so clicking the current choice sends nothing.
    if (ClickInside::withoutEdges(event, *this) && !selected && delegate != nullptr)
        delegate->radioButtonSelected(index);
    repaintWidget();
}

void THRadioButtons::RadioButton::paint(juce::Graphics& g)
{
    const juce::Image* face = &normalImage;
    float opacity = 1.0f;
    // Selection wins over hover. A press only dims the hover face, so a button that is pressed but
    // not hovered shows its normal face at full opacity.
    if (selected)
        face = &activeImage;
    else if (hovered)
    {
        face = &hoverImage;
        opacity = pressed ? pressedHoverOpacity : 1.0f;
    }
    // An invalid face draws nothing at all.
    if (!face->isValid())
        return;
    g.setOpacity(opacity);
    g.drawImage(*face, getImageBounds(), juce::RectanglePlacement::stretchToFit);
}

void THRadioButtons::addButton(const char* normal, const char* active, const char* hover, float width,
                               float height, float spacing)
{
    addButton(loadImageResource(normal), loadImageResource(active), loadImageResource(hover), width, height,
              spacing);
}

void THRadioButtons::addButton(const juce::Image& normal, const juce::Image& active, const juce::Image& hover,
                               float width, float height, float spacing)
{
    // From the eleventh button on, the call asserts in debug builds and is otherwise ignored.
    if (count >= maxButtons)
    {
        jassertfalse; // the row holds ten buttons at most
        return;
    }
    auto& button = buttons[(size_t)count];
    // The button's index is count before the increment, so it matches its array slot, and the row
    // itself becomes its delegate.
    button.configure(count, normal, active, hover, width, height, spacing, this);
    addAndMakeVisible(button);
    ++count;
}

int THRadioButtons::getSelectedButton() const noexcept
{
    for (int i = 0; i < count; ++i)
        if (buttons[(size_t)i].isSelected())
            return i;
    return -1;
}

void THRadioButtons::selectButton(int index)
{
    for (int i = 0; i < count; ++i)
        buttons[(size_t)i].setSelected(i == index);
}

void THRadioButtons::setValueFromHost(float newValue)
{
    // The value is stored even when there are no buttons to select.
    value = newValue;
    if (count == 0)
        return;

    // Negative values and NaN select no button; values past 1 select the last.
    int selection = -1;
    // Example: four buttons and v 0.6 give round(2.4) = 2, button 2; v 0.9 gives round(3.6) = 4,
    // clamped to 3.
    if (newValue >= 1.0f)
        selection = count - 1;
    else if (newValue >= 0.0f)
        selection = juce::jmin((int)std::round((float)count * newValue), count - 1);
    selectButton(selection);
}

void THRadioButtons::radioButtonSelected(int index)
{
    selectButton(index);
    // The stored value follows when the host's value comes back with the next refresh.
    if (callback == nullptr)
        return;
    callback->beginGesture(this, parameterIndex);
    // Button 2 of 4 sends 0.5, which maps back to round(4 x 0.5) = 2. The last button sends (n -
    // 1) / n, never 1.
    callback->valueChanged(this, parameterIndex, (float)index / (float)count);
    callback->endGesture(this, parameterIndex);
}

void THRadioButtons::resized()
{
    // x accumulates in float, while each button's position is truncated to int. Example: widths 30
    // and spacing 4 place buttons at 0, 34 and 68.
    float x = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        auto& button = buttons[(size_t)i];
        button.setBounds((int)x, 0, (int)button.getLayoutWidth(), (int)button.getLayoutHeight());
        x += button.getLayoutWidth() + button.getSpacing();
    }
}
