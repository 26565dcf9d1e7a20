/*
 * Implements the rotary knob and the helper that draws an image turned and scaled into a
 * rectangle. A drag turns vertical pixel movement into a value change scaled by the knob height.
 * The value is clamped to 0..1, reported to the callback and repainted. Paint maps the value to an
 * angle and hands it to the helper.
 */
#include "widgets/THImageKnob.h"

#include "widgets/ImageResources.h"

namespace
{
constexpr float dragStepPerPixel = 0.45f;
constexpr float fineDragFactor = 0.1f;
// Knobs up to this height share one drag length: 133 1/3 pixels cover the whole range.
constexpr float minimumDragLength = 60.0f;
constexpr double turnRange = 1.5 * juce::MathConstants<double>::pi;
constexpr double turnAtZero = 0.75 * juce::MathConstants<double>::pi;
} // namespace

void drawRotatedImage(juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> r, float opacity,
                      float angle)
{
    if (!image.isValid() || r.getWidth() <= 0.0f || r.getHeight() <= 0.0f)
        return;

    g.setOpacity(opacity);
    const float imageWidth = (float)image.getWidth();
    const float imageHeight = (float)image.getHeight();
    const float scale = imageWidth / r.getWidth();

    // An exact size match with no turn skips the transform, so the image is drawn pixel for pixel
    // at r's integer position.
    if (scale == 1.0f && angle == 0.0f)
    {
        g.drawImageAt(image, (int)r.getX(), (int)r.getY());
        return;
    }

    // The scale follows the rectangle's width alone; the images are square.
    const float scaleX = (imageWidth / scale) / imageWidth;
    // Example: a 128-pixel image into a 64-pixel rectangle gives scale 2 and factor 0.5. The image
    // is turned about its own centre, then halved, then moved to r's corner.
    const float scaleY = (imageHeight / scale) / imageHeight;
    const auto transform = juce::AffineTransform::rotation(angle, imageWidth * 0.5f, imageHeight * 0.5f)
                               .scaled(scaleX, scaleY)
                               .translated(r.getX(), r.getY());
    g.drawImageTransformed(image, transform);
}

void THImageKnob::setImage(const juce::Image& newImage)
{
    image = newImage;
    repaintWidget();
}

void THImageKnob::setImage(const char* imageName)
{
    setImage(loadImageResource(imageName));
}

void THImageKnob::setValue(float newValue, bool repaint)
{
    if (newValue == value)
        return;
    value = newValue;
    if (repaint)
        repaintWidget();
}

void THImageKnob::setValueFromHost(float newValue)
{
    setValue(newValue, true);
}

void THImageKnob::mouseDrag(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;

    const int dy = event.y - lastPosition.y;
    lastPosition = event.getPosition();

    float step = dragStepPerPixel * (float)dy;
    if (event.mods.isAltDown())
        step *= fineDragFactor;
    // Example: a 100-pixel-high knob dragged up 10 pixels gives dy -10 and step -4.5, so the value
    // rises by 0.045.
    value = juce::jlimit(0.0f, 1.0f, value - step / juce::jmax(minimumDragLength, (float)getHeight()));

    if (callback != nullptr)
        callback->valueChanged(this, parameterIndex, value);
    repaintWidget();
}

void THImageKnob::paint(juce::Graphics& g)
{
    // Example: value 0.5 gives 0.75 pi - 0.75 pi = 0, the image as drawn; value 0 gives -0.75 pi.
    const float angle = (float)((double)value * turnRange - turnAtZero);
    drawRotatedImage(g, image, getLocalBounds().toFloat(), 1.0f, angle);
}
