/*
 * Builds and runs the modulation panel: the constructor wires the button and plate to this object
 * and loads the shadow, and initialise must then supply the callback, parent, delegate and three
 * parameter indices before the panel is opened. A button click places the plate and then the panel
 * in the parent, sized by the delegate for this popup type, and a click on the plate removes both
 * again. refreshLabels reads the same three indices from the callback to show each value as a
 * signed percent, while resized lays the three rows out at fixed positions inside the panel.
 */
#include "editor/ModulationPopup.h"

#include "widgets/ModalFrame.h"
#include "widgets/ImageResources.h"
#include "widgets/SharedFontSet.h"

namespace
{
// The opening button is drawn 32 by 32.
constexpr float buttonSize = 32.0f;
constexpr float labelFontHeight = 14.0f;
constexpr float handleWidth = 16.0f;
constexpr float handleHeight = 42.0f;
const juce::Colour panelColour{0xffeeeeee};
constexpr float panelCorner = 2.0f;
constexpr float titleTop = 24.0f;

// Per row: fader, name label (reaching left out of the panel; the overhang is clipped) and amount.
constexpr int rowTop[ModulationPopup::numRows] = {48, 91, 134};
// Rows are 42 pixels tall and start 43 pixels apart, leaving a one-pixel gap between rows.
constexpr int rowHeight = 42;
constexpr int faderX = 63, faderWidth = 117;
// The name label spans x -22 to 68, so it overlaps the first 5 pixels of the fader (63 to 180);
// the amount runs from 180 to the panel's inner edge, 45 pixels wide.
constexpr int nameX = -22, valueX = 180, labelWidth = 90;
// The amount ends at the panel's inner edge, so that "-100.0%" stays on the panel instead of
// running into the shadow; it starts closer to the fader and is squeezed a little when needed.
constexpr int valueRight = ModulationPopup::panelWidth - 10;
// JUCE's order is top, left, bottom, right, so the amount gets a two-pixel left inset and one
// pixel elsewhere.
const juce::BorderSize<int> valueBorder{1, 2, 1, 1};
// Lets the label squeeze the amount to 90% of its width before it truncates the text.
constexpr float valueMinimumScale = 0.9f;
} // namespace

ModulationPopup::ModulationPopup()
{
    button.setImage("btn_mod", buttonSize, buttonSize);
    button.setDelegate(this);
    plate.setListener(this);
    shadowImages = modalFrame::loadShadowImages();
}

void ModulationPopup::initialise(THUICallback* newCallback, juce::Component* newParent, Delegate* newDelegate,
                                 const char* titleImageName, int newTitleWidth, int newPopupType,
                                 int velocityIndex, int ctrl1Index, int ctrl2Index)
{
    parent = newParent;
    callback = newCallback;
    delegate = newDelegate;
    popupType = newPopupType;
    // Kept for refreshLabels, in row order; the same index goes to each row's fader below.
    indices = {velocityIndex, ctrl1Index, ctrl2Index};
    titleImage = loadImageResource(titleImageName);
    titleWidth = newTitleWidth;
    // The title is always drawn 14 pixels tall, whatever the image's own height.
    titleHeight = 14;

    const char* names[numRows] = {"Velocity", "Ctrl 1", "Ctrl 2"};
    for (int row = 0; row < numRows; ++row)
        addLabel(nameLabels[(size_t)row], names[row], juce::Justification::centredRight);
    for (auto& label : valueLabels)
    {
        // Every amount reads "0%" until refreshLabels first runs.
        addLabel(label, "0%", juce::Justification::centredLeft);
        label.setBorderSize(valueBorder);
        label.setMinimumHorizontalScale(valueMinimumScale);
    }
    for (int row = 0; row < numRows; ++row)
        attachFader(faders[(size_t)row], indices[(size_t)row]);
}

void ModulationPopup::addLabel(juce::Label& label, const juce::String& text,
                               juce::Justification justification)
{
    label.setText(text, juce::dontSendNotification);
    // Without a shared font set the label gets JUCE's default font at the same height.
    if (auto* fonts = SharedFontSet::instance())
        label.setFont(fonts->regular(labelFontHeight));
    else
        label.setFont(juce::Font(labelFontHeight));
    label.setJustificationType(justification);
    label.setColour(juce::Label::textColourId, juce::Colours::black);
    addAndMakeVisible(label);
}

void ModulationPopup::attachFader(THSlider& fader, int parameterIndex)
{
    fader.setCallback(callback);
    fader.setParameterIndex(parameterIndex);
    fader.setHandleImage("fader_handle_horizontal");
    fader.setHandleSize(handleWidth, handleHeight);
    fader.setHorizontal(true);
    fader.setGroove(true);
    addAndMakeVisible(fader);
    // Without a callback the fader keeps its initial value and is only redrawn.
    if (callback != nullptr)
        fader.setValue(callback->getValue(parameterIndex), false);
    fader.repaintWidget();
}

void ModulationPopup::refreshLabels()
{
    for (auto& fader : faders)
        fader.refreshFromHost(false);

    // The faders above refresh even without a callback; only the texts need one.
    if (callback == nullptr)
        return;
    for (int row = 0; row < numRows; ++row)
    {
        // Maps the 0..1 value to -100..+100 with one decimal: 0.75 gives "50.0%", 0.5 gives
        // "0.0%", 0 gives "-100.0%".
        const double amount = (double)callback->getValue(indices[(size_t)row]) * 200.0 - 100.0;
        valueLabels[(size_t)row].setText(juce::String(amount, 1) + "%", juce::dontSendNotification);
    }
}

void ModulationPopup::buttonClicked(THButton*, int, int)
{
    // Ignored while already open, or while initialise has not yet supplied a parent and a
    // delegate.
    if (parent == nullptr || delegate == nullptr || isOpen())
        return;

    // The plate goes in first, so the panel, added after it, sits above it and the plate takes the
    // clicks outside the panel.
    parent->addAndMakeVisible(plate);
    const auto bounds = delegate->getPopupBounds(popupType);
    setBounds(juce::roundToInt(bounds.getX()), juce::roundToInt(bounds.getY()),
              juce::roundToInt(bounds.getWidth()), juce::roundToInt(bounds.getHeight()));
    parent->addAndMakeVisible(this);
    repaint();
    plate.setBounds(parent->getLocalBounds());
    // Called directly because JUCE calls resized only when the size changes, so the rows are laid
    // out even when the panel reopens at its previous size.
    resized();
}

void ModulationPopup::backgroundClicked()
{
    if (parent == nullptr)
        return;
    // Once removed, the panel has no parent, so isOpen turns false and the next button click opens
    // it again.
    parent->removeChildComponent(this);
    parent->removeChildComponent(&plate);
}

void ModulationPopup::resized()
{
    // Each layout keeps the plate covering the whole parent.
    if (parent != nullptr)
        plate.setBounds(parent->getLocalBounds());
    for (int row = 0; row < numRows; ++row)
    {
        const int y = rowTop[row];
        faders[(size_t)row].setBounds(faderX, y, faderWidth, rowHeight);
        nameLabels[(size_t)row].setBounds(nameX, y, labelWidth, rowHeight);
        valueLabels[(size_t)row].setBounds(valueX, y, valueRight - valueX, rowHeight);
    }
}

void ModulationPopup::paint(juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    modalFrame::paintShadow(g, shadowImages, w, h);

    g.setColour(panelColour);
    // The panel is inset 10 pixels on every side, leaving that margin to the shadow frame.
    g.fillRoundedRectangle(10.0f, 10.0f, (float)w - 20.0f, (float)h - 20.0f, panelCorner);

    if (titleImage.isValid())
    {
        // Centres the title: in the 235-pixel panel a 100-pixel title starts at x 67.5.
        const double x = w / 2.0 - titleWidth / 2.0;
        g.drawImage(titleImage, {(float)x, titleTop, (float)titleWidth, (float)titleHeight},
                    juce::RectanglePlacement::stretchToFit);
    }
}
