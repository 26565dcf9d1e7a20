/*
 * Paints the widget kit's images into images the caller supplies: each painter opens its own
 * Graphics on the image and sizes everything from that image's bounds. The dark push buttons share
 * one path: faceColours turns a Face into fill, border and content colours, and paintButtonBody
 * draws the shadow, gradient and border. Several painters replace those colours for their active
 * face. Local shape builders (gear, wave, person) return paths that the button painters then fill
 * or stroke in the content colour. No painter clears the image first, so each draws over whatever
 * the image already holds.
 */
#include "tools/artwork/WidgetArt.h"

namespace artwork
{

namespace
{
// Image bounds always start at the origin, so every coordinate the painters derive is local to the
// image.
juce::Rectangle<float> boundsOf(const juce::Image& image)
{
    return image.getBounds().toFloat();
}

// Fill and edge colours shared by the dark push buttons.
struct FaceColours
{
    juce::Colour fill;
    juce::Colour border;
    juce::Colour content; // icon and text
};

// Normal has no return inside the switch and falls through to the resting colours after it, as any
// other Face value would. The active fill is the raised colour moved 28% of the way toward the
// accent.
FaceColours faceColours(Face face)
{
    switch (face)
    {
        case Face::hover:
            return {palette::raisedHover, palette::edgeLight.brighter(0.3f), palette::text};
        case Face::active:
            return {palette::raised.interpolatedWith(palette::accent, 0.28f), palette::accent,
                    palette::accent.brighter(0.35f)};
        case Face::normal:
            break;
    }
    return {palette::raised, palette::edgeLight, palette::textDim};
}

// The shadow is drawn first so the fill covers its inner part. The gradient runs from 12% brighter
// at the top to 12% darker at the bottom. The border follows a box inset by half a pixel, so the 1
// px stroke stays inside the body's outline.
void paintButtonBody(juce::Graphics& g, juce::Rectangle<float> body, float corner, const FaceColours& colours)
{
    const auto shape = roundedBox(body, corner);
    drawSoftShadow(g, shape, juce::Colours::black.withAlpha(0.55f), 3, {0, 1});
    g.setGradientFill(verticalGradient(colours.fill.brighter(0.12f), colours.fill.darker(0.12f), body));
    g.fillPath(shape);
    g.setColour(colours.border);
    g.strokePath(roundedBox(body.reduced(0.5f), corner), juce::PathStrokeType(1.0f));
}

// Each tooth takes one angular step, and only the first four of the five angle/radius pairs are
// used. With 8 teeth the step is 45°: the tip runs from -9.9° to +9.9° and the valley from 14.4°
// to 30.6°. The unused fifth point, at 35.1°, is where the next tooth starts, so the lineTo into
// the next tooth draws that flank.
juce::Path gearPath(juce::Point<float> centre, float outerRadius, float innerRadius, int teeth)
{
    juce::Path gear;
    const float step = juce::MathConstants<float>::twoPi / (float)teeth;
    for (int i = 0; i < teeth; ++i)
    {
        const float a = (float)i * step;
        const float angles[] = {a - step * 0.22f, a + step * 0.22f, a + step * 0.32f, a + step * 0.68f,
                                a + step * 0.78f};
        const float radii[] = {outerRadius, outerRadius, innerRadius, innerRadius, outerRadius};
        for (int k = 0; k < 4; ++k)
        {
            const auto p = centre.getPointOnCircumference(radii[k], angles[k]);
            if (i == 0 && k == 0)
                gear.startNewSubPath(p);
            else
                gear.lineTo(p);
        }
    }
    gear.closeSubPath();
    // The ellipse's width is innerRadius, so the hole's radius is half of innerRadius; with 6.5
    // the hole is 6.5 px across. Even-odd filling leaves the hole empty whichever way the circle
    // winds.
    gear.addEllipse(juce::Rectangle<float>(innerRadius, innerRadius).withCentre(centre));
    gear.setUsingNonZeroWinding(false);
    return gear;
}

// Every wave starts and ends on the area's middle line at its left and right edges, and amp
// reaches the area's top and bottom.
juce::Path wavePath(Wave wave, juce::Rectangle<float> area)
{
    juce::Path path;
    const float x0 = area.getX(), w = area.getWidth();
    const float mid = area.getCentreY(), amp = area.getHeight() * 0.5f;
    switch (wave)
    {
        case Wave::sine:
        case Wave::sineAlt:
        {
            // Screen y grows downward, so a sign of -1 makes the sine rise on its first
            // half-cycle, and sineAlt draws the same curve mirrored. The 64 segments trace exactly
            // one full cycle across the width.
            const float sign = wave == Wave::sine ? -1.0f : 1.0f;
            constexpr int steps = 64;
            for (int i = 0; i <= steps; ++i)
            {
                const float t = (float)i / steps;
                const juce::Point<float> p{
                    x0 + t * w, mid + sign * amp * std::sin(t * juce::MathConstants<float>::twoPi)};
                if (i == 0)
                    path.startNewSubPath(p);
                else
                    path.lineTo(p);
            }
            break;
        }
        // The peak sits at a quarter of the width and the trough at three quarters, so the slopes
        // match those of the sine.
        case Wave::triangle:
            path.startNewSubPath(x0, mid);
            path.lineTo(x0 + w * 0.25f, mid - amp);
            path.lineTo(x0 + w * 0.75f, mid + amp);
            path.lineTo(x0 + w, mid);
            break;
        case Wave::square:
            path.startNewSubPath(x0, mid);
            path.lineTo(x0, mid - amp);
            path.lineTo(x0 + w * 0.5f, mid - amp);
            path.lineTo(x0 + w * 0.5f, mid + amp);
            path.lineTo(x0 + w, mid + amp);
            path.lineTo(x0 + w, mid);
            break;
        // Rises to the top at half width, drops straight to the bottom, then climbs back to the
        // middle at the right edge.
        case Wave::saw:
            path.startNewSubPath(x0, mid);
            path.lineTo(x0 + w * 0.5f, mid - amp);
            path.lineTo(x0 + w * 0.5f, mid + amp);
            path.lineTo(x0 + w, mid);
            break;
    }
    return path;
}

// A head-and-shoulders figure standing on the given base line.
juce::Path personPath(float centreX, float baseY, float size)
{
    juce::Path person;
    // With size 34, the head is 12.24 across and its top sits at baseY - 34. The body starts 0.1
    // head below the head's bottom (baseY - 20.54), leaving a gap. The trailing flags round only
    // the body's top corners, by 8.85.
    const float head = size * 0.36f;
    person.addEllipse(centreX - head * 0.5f, baseY - size, head, head);
    const float shoulders = size * 0.62f;
    const float bodyTop = baseY - size + head * 1.1f;
    person.addRoundedRectangle(centreX - shoulders * 0.5f, bodyTop, shoulders, baseY - bodyTop,
                               shoulders * 0.42f, shoulders * 0.42f, true, true, false, false);
    return person;
}
} // namespace

// Only the width sets the sizes, so the image is taken as square. The 43% body radius leaves a 7%
// margin for the shadow.
void paintKnob(juce::Image& image)
{
    juce::Graphics g(image);
    const auto bounds = boundsOf(image);
    const float size = bounds.getWidth();
    const auto centre = bounds.getCentre();
    const float bodyRadius = size * 0.43f;

    // Everything but the pointer is round and lit from the centre, so the knob reads the
    // same at every angle it is turned to.
    juce::Path body;
    body.addEllipse(juce::Rectangle<float>(bodyRadius * 2.0f, bodyRadius * 2.0f).withCentre(centre));
    drawSoftShadow(g, body, juce::Colours::black.withAlpha(0.8f), juce::roundToInt(size * 0.05f), {0, 0});

    // A radial gradient (last argument true) from the centre out to the body's rim.
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff3d4148), centre.x, centre.y,
                                           juce::Colour(0xff1d1f23), centre.x + bodyRadius, centre.y, true));
    g.fillPath(body);
    g.setColour(palette::edgeLight);
    // The rim stroke is at least 1 px thick and inset by 0.75 px, so it stays on the body.
    g.drawEllipse(
        juce::Rectangle<float>(bodyRadius * 2.0f, bodyRadius * 2.0f).withCentre(centre).reduced(0.75f),
        std::max(1.0f, size * 0.016f));

    const float capRadius = size * 0.3f;
    const auto cap = juce::Rectangle<float>(capRadius * 2.0f, capRadius * 2.0f).withCentre(centre);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff353940), centre.x, centre.y,
                                           juce::Colour(0xff272a2f), centre.x + capRadius, centre.y, true));
    g.fillEllipse(cap);
    g.setColour(juce::Colour(0xff15161a));
    g.drawEllipse(cap, std::max(1.0f, size * 0.014f));

    // The pointer at 12 o'clock, with a faint glow.
    juce::Path pointer;
    // For size 100 the body radius is 43, and the pointer runs from 16.3 to 37 above the centre,
    // stopping 6 px short of the rim. The wide translucent stroke goes first so the narrow opaque
    // one sits on top of it as its glow.
    pointer.startNewSubPath(centre.x, centre.y - bodyRadius * 0.38f);
    pointer.lineTo(centre.x, centre.y - bodyRadius + size * 0.06f);
    g.setColour(palette::text.withAlpha(0.18f));
    strokeRound(g, pointer, size * 0.11f);
    g.setColour(palette::text);
    strokeRound(g, pointer, size * 0.055f);
}

void paintFaderHandle(juce::Image& image)
{
    juce::Graphics g(image);
    const auto bounds = boundsOf(image);
    const bool tall = bounds.getHeight() > bounds.getWidth();
    // The 3 px inset leaves room for the shadow. The corner radius is 20% of the body's shorter
    // side.
    const auto body = bounds.reduced(3.0f);
    const float corner = std::min(body.getWidth(), body.getHeight()) * 0.2f;

    const auto shape = roundedBox(body, corner);
    drawSoftShadow(g, shape, juce::Colours::black.withAlpha(0.75f), 3, {0, 1});
    g.setGradientFill(verticalGradient(juce::Colour(0xff565b64), juce::Colour(0xff2a2d32), body));
    g.fillPath(shape);
    g.setColour(juce::Colour(0xff121316));
    g.strokePath(roundedBox(body.reduced(0.5f), corner), juce::PathStrokeType(1.0f));
    g.setColour(juce::Colours::white.withAlpha(0.16f));
    // The highlight sits one pixel below the body's top and stops a corner radius short of each
    // end, so it stays off the rounded corners.
    g.drawHorizontalLine((int)body.getY() + 1, body.getX() + corner, body.getRight() - corner);

    // Grip ridges either side of the indicator line, which lies across the direction of travel.
    const auto centre = body.getCentre();
    const float inset = 5.0f;
    g.setColour(juce::Colour(0xff1a1b1f).withAlpha(0.8f));
    // A wide handle gets all four ridges, at 5 and 9 px either side of the indicator. A tall one
    // keeps only the ±5 pair (abs < 6) and draws them upright. Ridges end 4 px inside the
    // indicator's ends.
    const float ridgeOffsets[] = {-9.0f, -5.0f, 5.0f, 9.0f};
    for (float offset : ridgeOffsets)
    {
        if (!tall)
            g.drawLine(body.getX() + inset + 4.0f, centre.y + offset, body.getRight() - inset - 4.0f,
                       centre.y + offset, 1.0f);
        else if (std::abs(offset) < 6.0f)
            g.drawLine(centre.x + offset, body.getY() + inset + 4.0f, centre.x + offset,
                       body.getBottom() - inset - 4.0f, 1.0f);
    }

    const auto indicator =
        tall ? juce::Line<float>(centre.x, body.getY() + inset, centre.x, body.getBottom() - inset)
             : juce::Line<float>(body.getX() + inset, centre.y, body.getRight() - inset, centre.y);
    juce::Path line;
    line.startNewSubPath(indicator.getStart());
    line.lineTo(indicator.getEnd());
    g.setColour(palette::text);
    strokeRound(g, line, 3.0f);
}

void paintLed(juce::Image& image, juce::Colour colour, bool lit)
{
    juce::Graphics g(image);
    const auto bounds = boundsOf(image);
    const auto centre = bounds.getCentre();
    // The dot is inset by 8% of the width on every side. The unlit branch never uses colour.
    const auto dot = bounds.reduced(bounds.getWidth() * 0.08f);
    if (lit)
    {
        // The bright centre starts half a pixel above the middle and darkens out to the dot's
        // radius.
        g.setGradientFill(juce::ColourGradient(colour.brighter(0.6f), centre.x, centre.y - 0.5f,
                                               colour.darker(0.1f), centre.x + dot.getWidth() * 0.5f,
                                               centre.y, true));
        g.fillEllipse(dot);
    }
    else
    {
        g.setColour(juce::Colour(0xff2e3136));
        g.fillEllipse(dot);
        g.setColour(juce::Colour(0xff45494f));
        g.drawEllipse(dot.reduced(0.5f), 0.6f);
    }
}

void paintSwitch(juce::Image& image, bool on)
{
    juce::Graphics g(image);
    const auto bounds = boundsOf(image);
    // The track is 4 px narrower than the image and 70% of its height. Half its height as the
    // corner radius makes it a pill.
    const auto track = bounds.withSizeKeepingCentre(bounds.getWidth() - 4.0f, bounds.getHeight() * 0.7f);
    const float radius = track.getHeight() * 0.5f;

    const auto trackShape = roundedBox(track, radius);
    if (on)
    {
        g.setGradientFill(verticalGradient(palette::accent.brighter(0.1f), palette::accentDeep, track));
        g.fillPath(trackShape);
    }
    else
    {
        g.setColour(palette::inset);
        g.fillPath(trackShape);
        g.setColour(palette::edgeLight);
        // The outline follows a track inset by 0.75 px, so half of the 1.5 px stroke lies inside
        // the fill's edge.
        g.strokePath(roundedBox(track.reduced(0.75f), radius - 0.75f), juce::PathStrokeType(1.5f));
    }

    // For a 60×30 image the track spans x 2–58 with radius 10.5. The knob's radius is 7.5, and
    // when on its centre sits at 58 - 10.5 = 47.5.
    const float knobRadius = radius - 3.0f;
    const float knobX = on ? track.getRight() - radius : track.getX() + radius;
    juce::Path knob;
    knob.addEllipse(
        juce::Rectangle<float>(knobRadius * 2.0f, knobRadius * 2.0f).withCentre({knobX, track.getCentreY()}));
    drawSoftShadow(g, knob, juce::Colours::black.withAlpha(0.6f), 3, {0, 1});
    const auto knobColour = on ? juce::Colours::white : juce::Colour(0xff9ba1aa);
    g.setGradientFill(verticalGradient(knobColour, knobColour.darker(0.25f), knob.getBounds()));
    g.fillPath(knob);
}

void paintEnvelopeHandle(juce::Image& image, bool curveHandle, bool active)
{
    juce::Graphics g(image);
    const auto bounds = boundsOf(image);
    const auto centre = bounds.getCentre();
    const float size = bounds.getWidth();

    juce::Path shape;
    // The curve handle is a diamond with a half-diagonal of 27% of the width. The point handle is
    // a circle with a radius of 28%.
    if (curveHandle)
    {
        const float r = size * 0.27f;
        shape.startNewSubPath(centre.x, centre.y - r);
        shape.lineTo(centre.x + r, centre.y);
        shape.lineTo(centre.x, centre.y + r);
        shape.lineTo(centre.x - r, centre.y);
        shape.closeSubPath();
    }
    else
    {
        const float r = size * 0.28f;
        shape.addEllipse(centre.x - r, centre.y - r, 2.0f * r, 2.0f * r);
    }

    if (active)
    {
        g.setColour(juce::Colours::white.withAlpha(0.22f));
        g.fillEllipse(bounds.reduced(size * 0.04f));
        g.setColour(juce::Colours::white);
        g.fillPath(shape);
    }
    else
    {
        g.setColour(palette::inset);
        g.fillPath(shape);
        g.setColour(juce::Colours::white);
        // The stroke is 9% of the width and centred on the path, so the circle reaches 0.28 +
        // 0.045 = 32.5% of the width from the centre, inside the image.
        g.strokePath(shape, juce::PathStrokeType(size * 0.09f));
    }
}

void paintTab(juce::Image& image, const Fonts& fonts, const juce::String& text, juce::Colour pageColour,
              Face face)
{
    juce::Graphics g(image);
    const auto bounds = boundsOf(image);
    // The tab is inset 2 px at each side and at the top, and its bottom is flush with the image's
    // edge. topRoundedBox rounds only the top corners.
    const auto body = bounds.reduced(2.0f, 0.0f).withTrimmedTop(2.0f);
    const float corner = 7.0f;

    const juce::Colour fill = face == Face::active  ? juce::Colour(0xff30343a)
                              : face == Face::hover ? juce::Colour(0xff2a2d32)
                                                    : juce::Colour(0xff1f2125);
    const auto shape = topRoundedBox(body, corner);
    g.setGradientFill(verticalGradient(fill.brighter(0.1f), fill, body));
    g.fillPath(shape);
    g.setColour(face == Face::normal ? palette::edge : palette::edgeLight);
    // The border follows a box inset only at the sides and top, so the tab's bottom edge stays
    // open.
    g.strokePath(topRoundedBox(body.reduced(0.5f, 0.0f).withTrimmedTop(0.5f), corner),
                 juce::PathStrokeType(1.0f));

    // The page colour marks the tab: a full bar on the selected tab, a thin one while held.
    const float barHeight = face == Face::active ? 5.0f : face == Face::hover ? 2.0f : 0.0f;
    if (barHeight > 0.0f)
    {
        g.setColour(pageColour);
        g.fillRect(body.withTop(body.getBottom() - barHeight));
    }

    const juce::Colour textColour = face == Face::active  ? palette::text
                                    : face == Face::hover ? palette::text.withAlpha(0.85f)
                                                          : palette::textDim;
    // Trimming 5 px, the active bar's height, keeps the text in the same place in every face,
    // whether or not a bar is drawn.
    const auto textArea = body.withTrimmedBottom(5.0f).reduced(6.0f, 0.0f);
    Label label{text, fonts.semibold, 11.0f, 0.12f};
    // The rectangle drawLabel returns places the dot: 6 px left of the text's left edge, centred
    // on the text's height.
    const auto ink = drawLabel(g, label, textArea, juce::Justification::centred, textColour);

    // A dot in the page colour before the text.
    const float dot = 7.0f;
    // The resting tab's dot is drawn at 55% alpha, and the hover and active dots at full strength.
    g.setColour(face == Face::normal ? pageColour.withAlpha(0.55f) : pageColour);
    g.fillEllipse(ink.getX() - dot - 6.0f, ink.getCentreY() - dot * 0.5f, dot, dot);
}

void paintLearnButton(juce::Image& image, const Fonts& fonts, Face face)
{
    juce::Graphics g(image);
    const auto bounds = boundsOf(image);
    // The corner is half the body's height, so the button is a pill. The active face drops
    // faceColours entirely for the learn colour with white content.
    const auto body = bounds.reduced(4.0f, 8.0f);
    const float corner = body.getHeight() * 0.5f;

    FaceColours colours = faceColours(face);
    if (face == Face::active)
        colours = {palette::learn, palette::learn.brighter(0.3f), juce::Colours::white};
    paintButtonBody(g, body, corner, colours);

    const float dot = 12.0f;
    // The dot is centred 24 px into the body, and its right edge at 30 px stays clear of the
    // label, which starts 36 px in.
    const auto dotArea =
        juce::Rectangle<float>(dot, dot).withCentre({body.getX() + 24.0f, body.getCentreY()});
    g.setColour(colours.content);
    if (face == Face::active)
        g.fillEllipse(dotArea);
    else
        g.drawEllipse(dotArea.reduced(1.0f), 2.0f);

    Label label{"LEARN", fonts.semibold, 12.0f, 0.12f};
    drawLabel(g, label, body.withTrimmedLeft(36.0f).withTrimmedRight(12.0f), juce::Justification::centred,
              colours.content);
}

void paintSetupButton(juce::Image& image, const Fonts& fonts, Face face)
{
    juce::Graphics g(image);
    const auto bounds = boundsOf(image);
    const auto body = bounds.reduced(3.0f, 4.0f);
    const auto colours = faceColours(face);
    paintButtonBody(g, body, 8.0f, colours);

    g.setColour(colours.content);
    // The gear's centre sits 22 px into the body and its teeth reach 10 px out (12–32 px), short
    // of the label at 38 px.
    g.fillPath(gearPath({body.getX() + 22.0f, body.getCentreY()}, 10.0f, 6.5f, 8));
    Label label{"SETUP", fonts.semibold, 11.0f, 0.12f};
    drawLabel(g, label, body.withTrimmedLeft(38.0f).withTrimmedRight(10.0f), juce::Justification::centred,
              colours.content);
}

void paintModButton(juce::Image& image, Face face)
{
    juce::Graphics g(image);
    const auto bounds = boundsOf(image);
    const auto body = bounds.reduced(5.0f);
    const auto colours = faceColours(face);
    // The corner is half the width: a circle when the body is square, a pill otherwise.
    paintButtonBody(g, body, body.getWidth() * 0.5f, colours);

    // Three small faders: the popup the button opens.
    const auto centre = body.getCentre();
    // Fixed knob offsets on three 26 px tracks spaced 9 px apart, centred on the body.
    const float knobPositions[] = {-6.0f, 5.0f, -1.0f};
    for (int i = 0; i < 3; ++i)
    {
        const float y = centre.y + (float)(i - 1) * 9.0f;
        g.setColour(colours.content.withAlpha(0.55f));
        g.fillRoundedRectangle(centre.x - 13.0f, y - 1.25f, 26.0f, 2.5f, 1.25f);
        g.setColour(colours.content);
        g.fillEllipse(juce::Rectangle<float>(7.0f, 7.0f).withCentre({centre.x + knobPositions[i], y}));
    }
}

void paintVoiceButton(juce::Image& image, int voiceCount, Face face)
{
    juce::Graphics g(image);
    const auto bounds = boundsOf(image);
    const auto body = bounds.reduced(4.0f, 5.0f);
    const auto colours = faceColours(face);
    paintButtonBody(g, body, 9.0f, colours);

    const float base = body.getCentreY() + 16.0f;
    g.setColour(colours.content);
    if (voiceCount == 1)
    {
        g.fillPath(personPath(body.getCentreX(), base, 34.0f));
    }
    else
    {
        // The front figure is ringed in the face colour, so the two read as separate voices.
        const auto front = personPath(body.getCentreX() + 7.0f, base, 30.0f);
        const auto back = personPath(body.getCentreX() - 8.0f, base - 3.0f, 27.0f);
        // The back figure goes first. The front is then stroked 4 px wide in the fill colour,
        // cutting a 2 px gap into the back figure where they overlap, and filled last.
        g.setColour(colours.content.withAlpha(0.6f));
        g.fillPath(back);
        g.setColour(colours.fill);
        g.strokePath(front, juce::PathStrokeType(4.0f));
        g.setColour(colours.content);
        g.fillPath(front);
    }
}

void paintWaveButton(juce::Image& image, Wave wave, Face face)
{
    juce::Graphics g(image);
    const auto bounds = boundsOf(image);
    const auto body = bounds.reduced(3.0f);

    FaceColours colours = faceColours(face);
    if (face == Face::active)
        colours = {palette::accent, palette::accent.brighter(0.4f), juce::Colours::white};
    else if (face == Face::normal)
        colours.content = juce::Colour(0xffc3c8cf);
    paintButtonBody(g, body, 10.0f, colours);

    // The wave is inset 13 px horizontally and 17 px vertically inside the body.
    const auto area = body.reduced(13.0f, 17.0f);
    g.setColour(colours.content);
    strokeRound(g, wavePath(wave, area), face == Face::active ? 4.0f : 3.5f);
}

void paintPresetArrow(juce::Image& image, bool pointsLeft, Face face)
{
    juce::Graphics g(image);
    const auto centre = boundsOf(image).getCentre();
    // The arrow is a fixed 14×20 triangle at the image's centre whatever the image's size. The
    // sign of tip picks the side its point faces, and the corners are rounded by 2 px.
    const float halfWidth = 7.0f, halfHeight = 10.0f;
    const float tip = pointsLeft ? -halfWidth : halfWidth;

    juce::Path arrow;
    arrow.startNewSubPath(centre.x + tip, centre.y);
    arrow.lineTo(centre.x - tip, centre.y - halfHeight);
    arrow.lineTo(centre.x - tip, centre.y + halfHeight);
    arrow.closeSubPath();

    // The "hover" face serves as the disabled arrow.
    const juce::Colour colour = face == Face::active  ? juce::Colour(0xff38be6c)
                                : face == Face::hover ? juce::Colour(0xffddd8d8).withAlpha(0.35f)
                                                      : juce::Colours::white;
    g.setColour(colour);
    g.fillPath(arrow.createPathWithRoundedCorners(2.0f));
}

void paintDropdownArrow(juce::Image& image, bool dark, bool hover)
{
    juce::Graphics g(image);
    const auto centre = boundsOf(image).getCentre();
    // The chevron scales from a 48 px wide design: a 96 px image gives size 2, a chevron 28 px
    // wide and 14 px tall, and a 7 px stroke.
    const float size = (float)image.getWidth() / 48.0f;

    juce::Path chevron;
    chevron.startNewSubPath(centre.x - 7.0f * size, centre.y - 3.5f * size);
    chevron.lineTo(centre.x, centre.y + 3.5f * size);
    chevron.lineTo(centre.x + 7.0f * size, centre.y - 3.5f * size);

    // Dark selects the near-black chevron, or the deep accent on hover. Otherwise it is
    // near-white, or the accent on hover.
    const juce::Colour colour = dark ? (hover ? palette::accentDeep : juce::Colour(0xff101010))
                                     : (hover ? palette::accent : juce::Colour(0xfff0f0f0));
    g.setColour(colour);
    strokeRound(g, chevron, 3.5f * size);
}

void paintZoomButton(juce::Image& image)
{
    juce::Graphics g(image);
    const auto bounds = boundsOf(image);
    const float s = bounds.getWidth();

    g.setColour(palette::raised.withAlpha(0.9f));
    g.fillRoundedRectangle(bounds.reduced(s * 0.06f), s * 0.2f);

    // All sizes are fractions of the width. The lens is centred at 44% with a radius of 20%.
    const juce::Point<float> lensCentre{s * 0.44f, s * 0.44f};
    const float lensRadius = s * 0.2f;
    g.setColour(palette::text);
    g.drawEllipse(juce::Rectangle<float>(lensRadius * 2.0f, lensRadius * 2.0f).withCentre(lensCentre),
                  s * 0.07f);

    juce::Path handle;
    // JUCE measures angles clockwise from 12 o'clock, so 0.75π starts the handle just outside the
    // rim toward the lower right. It runs to 76% of the width.
    const auto handleStart =
        lensCentre.getPointOnCircumference(lensRadius + s * 0.03f, juce::MathConstants<float>::pi * 0.75f);
    handle.startNewSubPath(handleStart);
    handle.lineTo(s * 0.76f, s * 0.76f);
    strokeRound(g, handle, s * 0.1f);

    // The single-resolution button is too small to carry a plus sign in its lens.
    if (s < 32.0f)
        return;
    juce::Path plus;
    const float arm = lensRadius * 0.5f;
    plus.startNewSubPath(lensCentre.x - arm, lensCentre.y);
    plus.lineTo(lensCentre.x + arm, lensCentre.y);
    plus.startNewSubPath(lensCentre.x, lensCentre.y - arm);
    plus.lineTo(lensCentre.x, lensCentre.y + arm);
    strokeRound(g, plus, s * 0.06f);
}

void paintTitle(juce::Image& image, const Fonts& fonts, const juce::String& text)
{
    juce::Graphics g(image);
    const auto bounds = boundsOf(image);
    // The font is 43% of the image's height, and the text is centred within 2 px side margins.
    Label label{text, fonts.semibold, bounds.getHeight() * 0.43f, 0.12f};
    drawLabel(g, label, bounds.reduced(2.0f, 0.0f), juce::Justification::centred, palette::ink);
}

} // namespace artwork
