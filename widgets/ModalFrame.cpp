/*
 * Loads the eight shadow images and paints them as a frame at full opacity. The four corners are
 * 11 pixels square and the four edges stretch between them.
 */
#include "widgets/ModalFrame.h"

#include "widgets/ImageResources.h"

namespace modalFrame
{

namespace
{
// The enumerator values index the image array, so their order must match the order
// loadShadowImages fills it in.
enum Side
{
    north,
    west,
    east,
    south,
    northWest,
    northEast,
    southWest,
    southEast
};
constexpr float corner = 11.0f;
} // namespace

std::array<juce::Image, 8> loadShadowImages()
{
    return {loadImageResource("modal_shadow_N"),  loadImageResource("modal_shadow_W"),
            loadImageResource("modal_shadow_E"),  loadImageResource("modal_shadow_S"),
            loadImageResource("modal_shadow_NW"), loadImageResource("modal_shadow_NE"),
            loadImageResource("modal_shadow_SW"), loadImageResource("modal_shadow_SE")};
}

void paintShadow(juce::Graphics& g, const std::array<juce::Image, 8>& images, int width, int height)
{
    const float w = (float)width, h = (float)height;
    const auto draw = [&](Side side, float x, float y, float dw, float dh)
    {
        // Edges get w - 2 x corner or h - 2 x corner. For a frame 20 pixels wide the top edge
        // would be -2 wide and is skipped, while the corners still draw.
        if (images[side].isValid() && dw > 0.0f && dh > 0.0f)
            g.drawImage(images[side], {x, y, dw, dh}, juce::RectanglePlacement::stretchToFit);
    };
    g.setOpacity(1.0f);
    draw(northWest, 0, 0, corner, corner);
    draw(north, corner, 0, w - 2 * corner, corner);
    draw(northEast, w - corner, 0, corner, corner);
    draw(east, w - corner, corner, corner, h - 2 * corner);
    draw(southEast, w - corner, h - corner, corner, corner);
    draw(south, corner, h - corner, w - 2 * corner, corner);
    draw(southWest, 0, h - corner, corner, corner);
    draw(west, 0, corner, corner, h - 2 * corner);
}

} // namespace modalFrame
