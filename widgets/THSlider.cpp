/*
 * Implements the fader. The value in 0..1 is the state shared by dragging, host updates and
 * painting, and getHandleBounds turns it into the handle's position. Each drag step moves the
 * value by the pointer's movement since lastPosition, clamps it, reports it to the callback and
 * updates lastPosition. Painting draws the optional groove and then the handle image stretched
 * into its bounds.
 */
#include "widgets/THSlider.h"

#include "widgets/ImageResources.h"

namespace
{
// With Alt held, pointer movement counts a tenth as much.
constexpr float fineDragFactor = 0.1f;
// Tracks shorter than this count as 60 pixels long, so on a short fader one pixel moves at most
// 1/60 of the range.
constexpr float minimumDragLength = 60.0f;
const juce::Colour grooveColour(0xff555555);
constexpr int grooveStart = 7;
constexpr int grooveEndInset = 10;
} // namespace

THSlider::THSlider()
{
    // Starts in the middle of the range.
    value = 0.5f;
    handleImage = loadImageResource("fader_handle");
}

void THSlider::setHorizontal(bool shouldBeHorizontal)
{
    horizontal = shouldBeHorizontal;
    repaintWidget();
}

void THSlider::setHandleImage(const juce::Image& newImage)
{
    handleImage = newImage;
    repaintWidget();
}

void THSlider::setHandleImage(const char* imageName)
{
    setHandleImage(loadImageResource(imageName));
}

void THSlider::setHandleSize(float width, float height)
{
    handleWidth = width;
    handleHeight = height;
    repaintWidget();
}

void THSlider::setGroove(bool shouldDrawGroove)
{
    groove = shouldDrawGroove;
    repaintWidget();
}

juce::Rectangle<float> THSlider::getHandleBounds() const noexcept
{
    const float w = (float)getWidth();
    const float h = (float)getHeight();
    if (horizontal)
        return {(w - handleWidth) * value, h * 0.5f - handleHeight * 0.5f, handleWidth, handleHeight};
    // Vertical handles sit at the left edge, not centred.
    return {0.0f, (h - handleHeight) * (1.0f - value), handleWidth, handleHeight};
}

void THSlider::setValueFromHost(float newValue)
{
    value = newValue;
    repaintWidget();
}

void THSlider::mouseDrag(const juce::MouseEvent& event)
{
    // A disabled fader ignores drags and leaves lastPosition where it was.
    if (!isEnabled())
        return;

    const float scale = event.mods.isAltDown() ? fineDragFactor : 1.0f;
    if (horizontal)
    {
        const float d = (float)(event.x - lastPosition.x) * scale;
        // Example: width 200 and a 10 pixel move to the right add 0.05, or 0.005 with Alt.
        value = value + d / juce::jmax(minimumDragLength, (float)getWidth());
    }
    else
    {
        const float d = (float)(event.y - lastPosition.y) * scale;
        // Screen y grows downward, so the movement is subtracted and moving up raises the value.
        value = value - d / juce::jmax(minimumDragLength, (float)getHeight());
    }
    // lastPosition is updated before the clamp, so movement past either end is used up rather than
    // stored, and dragging back moves the handle at once.
    lastPosition = event.getPosition();
    value = juce::jlimit(0.0f, 1.0f, value);

    if (callback != nullptr)
        callback->valueChanged(this, parameterIndex, value);
    repaintWidget();
}

void THSlider::paint(juce::Graphics& g)
{
    if (groove)
        paintGroove(g);
    paintHandle(g);
}

void THSlider::paintGroove(juce::Graphics& g) const
{
    const int w = getWidth();
    const int h = getHeight();
    g.setColour(grooveColour);
    if (horizontal)
    {
        // The groove, two pixels thick through the middle, is drawn only when the span from x 7 to
        // width - 10 is not empty.
        if (w - grooveEndInset > grooveStart)
        {
            const float left = (float)grooveStart;
            const float right = (float)(w - grooveEndInset);
            g.drawHorizontalLine((int)((float)h * 0.5f), left, right);
            g.drawHorizontalLine((int)((float)h * 0.5f + 1.0f), left, right);
        }
        // The centre tick is drawn on horizontal faders at any width, from 4 pixels above the
        // middle to 6 below. Vertical faders have no tick.
        g.drawVerticalLine((int)((float)w * 0.5f), (float)h * 0.5f - 4.0f, (float)h * 0.5f + 6.0f);
    }
    else if (h - grooveEndInset > grooveStart)
    {
        const float top = (float)grooveStart;
        const float bottom = (float)(h - grooveEndInset);
        g.drawVerticalLine((int)((float)w * 0.5f), top, bottom);
        g.drawVerticalLine((int)((float)w * 0.5f + 1.0f), top, bottom);
    }
}

void THSlider::paintHandle(juce::Graphics& g) const
{
    if (!handleImage.isValid())
        return;
    g.setOpacity(1.0f);
    g.drawImage(handleImage, getHandleBounds(), juce::RectanglePlacement::stretchToFit);
}
