/*
 * Builds the plugin's main window. Every widget is placed from fixed tables in design coordinates
 * and bound to a host parameter or an engine setting, with this editor as its callback. Widget
 * edits go to the host parameter at once and fill the value read-out. Host and engine changes come
 * back two ways: a timer refreshes every bound widget each tick, and the engine's change
 * broadcasts resync the lists and run a tick at once. The design is centred in the window over one
 * background per envelope page, loaded the first time that page shows.
 */
#include "editor/FennorAudioProcessorEditor.h"

#include "editor/ValueTexts.h"
#include "processor/EditorFactory.h"
#include "processor/EngineControl.h"
#include "processor/FennorAudioProcessor.h"
#include "processor/ParameterTable.h"
#include "resources/Resources.h"
#include "widgets/ImageResources.h"
#include "widgets/SharedFontSet.h"

#include <algorithm>
#include <cmath>

// Hands the processor over twice: as the JUCE processor, and as the engine interface through which
// the editor reads its parameters, presets and meters.
juce::AudioProcessorEditor* createToviEditor(FennorAudioProcessor& processor)
{
    return new FennorAudioProcessorEditor(processor, processor);
}

namespace
{
const char* const versionText = "v1.0.4";
constexpr float versionFontHeight = 10.0f;
constexpr int meterLeds = 22;
constexpr float meterLedSize = 3.0f;
constexpr float presetFontHeight = 16.0f;
constexpr float presetArrowSize = 32.0f;
constexpr float readOutStep = 0.08f;
constexpr float meterFallPerTick = 1.0f;                      // dB
constexpr juce::int64 halfSizeCacheKey = 0x546f7669'50616765; // the pages' half-size copies, one per page

// Rows 1-14: the always visible knobs and faders, in binding order.
enum class Control
{
    bigKnob,
    smallKnob,
    horizontalFader,
    verticalFader
};
struct MainControl
{
    Control kind;
    int parameter;
    juce::Rectangle<int> bounds;
};
constexpr int numMainRows = FennorAudioProcessorEditor::numMainControls;
// Binding fills knob and fader slots in row order, six knobs and eight faders. Moving a row
// changes which slot it gets, but not where it is placed.
const MainControl mainControlTable[numMainRows] = {
    {Control::bigKnob, 2, {16, 111, 48, 48}},            // voice fluctuation
    {Control::bigKnob, 42, {80, 111, 48, 48}},           // voice randomness
    {Control::horizontalFader, 0, {291, 28, 107, 42}},   // vowel
    {Control::horizontalFader, 1, {291, 76, 107, 42}},   // dynamics
    {Control::verticalFader, 46, {460, 10, 40, 109}},    // body
    {Control::verticalFader, 47, {501, 10, 40, 109}},    // nose
    {Control::verticalFader, 48, {541, 10, 40, 109}},    // air
    {Control::horizontalFader, 44, {604, 76, 107, 42}},  // spatial width
    {Control::bigKnob, 51, {796, 111, 48, 48}},          // reverb level
    {Control::horizontalFader, 50, {766, 187, 107, 42}}, // reverb width
    {Control::horizontalFader, 49, {766, 243, 107, 42}}, // reverb size
    {Control::bigKnob, 52, {932, 111, 48, 48}},          // room level
    {Control::bigKnob, 53, {914, 245, 48, 48}},          // output gain
    {Control::smallKnob, 55, {704, 148, 32, 32}},        // velocity to gain release
};

constexpr int voiceCountParameter = 43;
constexpr int spatialTypeParameter = 45;
const juce::Rectangle<int> voiceButtonsBounds{154, 120, 64, 40};

// Each list row stands for its index: row i goes to the engine, or for the spatial list to the
// parameter value i / 2.
const char* const waveletItems[] = {"Mixed", "Male", "Female"};
const char* const spatialItems[] = {"Random pan", "Panorama", "Dubbing pan"};
const char* const reverbToneItems[] = {"Normal", "Dark", "Bright", "Cold", "Warm", "Boomy"};
const char* const roomItems[] = {"Wooden", "Bright", "Spacey", "Song Booth", "Closet"};
const char* const lfoShapeItems[] = {"Sine", "Triangle", "Square", "Saw"};
constexpr int numSpatialTypes = 3;

// Faces are placed in design coordinates; getPopupBounds shifts these popups by the design origin
// when they open.
const juce::Rectangle<int> mainListFaces[FennorAudioProcessorEditor::numMainLists] = {
    {118, 77, 114, 21}, {597, 41, 114, 21}, {761, 74, 114, 21}, {897, 74, 114, 21}};
const juce::Rectangle<float> mainListPopups[FennorAudioProcessorEditor::numMainLists] = {
    {113, 97, 120, 100}, {594, 64, 120, 100}, {762, 97, 110, 150}, {895, 97, 110, 150}};
const juce::Rectangle<float> sourceListPopups[SettingsPopup::numControllers] = {{525, 10, 130, 260},
                                                                                {525, 40, 130, 260}};
// The shape panels open at a fixed place in the editor, not moved with the design.
const juce::Rectangle<float> lfoShapePopup{103, 117, 240, 140};

const juce::Rectangle<int> meterBounds[2] = {{906, 223, 100, 3}, {906, 228, 100, 3}};

struct PopupSetup
{
    const char* titleImage;
    int titleWidth;
    int velocity, ctrl1, ctrl2;
    juce::Rectangle<int> buttonBounds;
    juce::Point<float> panelPosition;
};
// Per modulation popup: its title image and width, three parameter indices, its button's place,
// and a panel position used as given, without the design origin.
const PopupSetup popupSetups[FennorAudioProcessorEditor::numPopups] = {
    {"label_mod_vowel", 103, 31, 38, 34, {402, 32, 32, 32}, {440, 5}},
    {"label_mod_dynamics", 134, 32, 39, 35, {402, 80, 32, 32}, {440, 55}},
    {"label_mod_master", 86, 33, 40, 36, {970, 252, 32, 32}, {784, 55}},
};
const juce::Point<float> otherPopupPosition{744, 55};

const juce::Rectangle<int> settingsButtonBounds{152, 15, 64, 24};
const juce::Rectangle<int> tabsBounds{271, 152, 256, 24};

struct TabImages
{
    const char *normal, *selected, *pressed;
};
const TabImages tabImages[Tabs::numTabs] = {
    {"btn_envelope_gain", "btn_envelope_gain_active", "btn_envelope_gain_hover"},
    {"btn_envelope_pitch", "btn_envelope_pitch_active", "btn_envelope_pitch_hover"},
    {"btn_envelope_dynamics", "btn_envelope_dynamics_active", "btn_envelope_dynamics_hover"},
    {"btn_envelope_vowel", "btn_envelope_vowel_active", "btn_envelope_vowel_hover"},
};

// Pages: 0 gain, 1 pitch, 2 dynamics, 3 vowel.
struct PageSetup
{
    const char* background;
    int knobs[FennorAudioProcessorEditor::knobsPerPage]; // LFO range, LFO rate, controller 1 to range
    int lfoLane;
    int velocityKnob;
};
// The LFO lane is not the page index: gain drives lane 3, pitch 0, dynamics 2 and vowel 1. Each
// page's shape list reads and writes its own lane.
const PageSetup pageSetups[FennorAudioProcessorEditor::numPages] = {
    {"main_gain", {9, 10, 64}, 3, 54},
    {"main_pitch", {3, 4, 61}, 0, 56},
    {"main_dynamics", {7, 8, 63}, 2, 58},
    {"main_vowel", {5, 6, 62}, 1, 57},
};
const juce::Rectangle<int> pageKnobBounds[FennorAudioProcessorEditor::knobsPerPage] = {
    {16, 256, 48, 48}, {80, 256, 48, 48}, {144, 256, 48, 48}};
const juce::Rectangle<int> lfoShapeFace{208, 264, 32, 32};
const juce::Rectangle<int> velocityKnobBounds{208, 207, 32, 32};
const char* const waveCells[] = {"btn_wave_sine", "btn_wave_triangle", "btn_wave_square", "btn_wave_saw"};
const char* const activeWaveCells[] = {"btn_wave_sine_active", "btn_wave_triangle_active",
                                       "btn_wave_square_active", "btn_wave_saw_active"};

const juce::Rectangle<int> envelopeViewBounds{272, 184, 464, 130};
const juce::Rectangle<int> versionBounds{87, 31, 39, 17};
const juce::Rectangle<int> presetBarBounds{752, 0, 265, 32};
const juce::Rectangle<int> presetManagerBounds{655, 10, 370, 305};
const juce::Rectangle<int> zoomButtonBounds{0, 0, 16, 16};

juce::Image imageFromMemory(const char* data, int size)
{
    return juce::ImageCache::getFromMemory(data, size);
}

PMStyle makePresetBarStyle()
{
    const juce::Font font(juce::Typeface::createSystemTypefaceFor(
        Resources::overpassregular_otf, (size_t)Resources::overpassregular_otfSize));
    using namespace Resources;
    return PMStyle(font.withHeight(presetFontHeight), presetFontHeight, juce::Image(),
                   juce::Colour(0xffffffff), juce::Colour(0xffd3d3d3),
                   imageFromMemory(btn_presets_left2x_png, btn_presets_left2x_pngSize),
                   imageFromMemory(btn_presets_left_active2x_png, btn_presets_left_active2x_pngSize),
                   imageFromMemory(btn_presets_left_hover2x_png, btn_presets_left_hover2x_pngSize),
                   imageFromMemory(btn_presets_right2x_png, btn_presets_right2x_pngSize),
                   imageFromMemory(btn_presets_right_active2x_png, btn_presets_right_active2x_pngSize),
                   imageFromMemory(btn_presets_right_hover2x_png, btn_presets_right_hover2x_pngSize),
                   presetArrowSize, presetArrowSize);
}

// Shifts a design rectangle by the origin. The cast truncates, so an origin of 12.5 puts a control
// at x 16 at 28.
juce::Rectangle<int> offset(juce::Rectangle<int> r, juce::Point<float> origin)
{
    return {(int)(origin.x + (float)r.getX()), (int)(origin.y + (float)r.getY()), r.getWidth(),
            r.getHeight()};
}
} // namespace

FennorAudioProcessorEditor::FennorAudioProcessorEditor(juce::AudioProcessor& processor,
                                                       EngineControl& engineToUse)
    : juce::AudioProcessorEditor(processor), engine(engineToUse),
      presetManager(*this, engineToUse.getPresetStore(), makePresetBarStyle())
{
    // The read-out never takes the mouse; it starts empty and faded out.
    readOut.setAlpha(0.0f);
    readOut.setInterceptsMouseClicks(false, false);

    for (int t = 0; t < Tabs::numTabs; ++t)
    {
        auto& tab = tabs.getTab(t);
        tab.setup(t, tabImages[t].normal, tabImages[t].selected, tabImages[t].pressed, tabImages[t].normal,
                  &tabs);
    }
    // Tab 0 is selected for now; the engine's stored page replaces it near the end of the
    // constructor.
    tabs.setSelectedTab(0);
    tabs.setMarkedTab(-1);

    // The listener is removed in the destructor, and the fonts acquired next are released there.
    engine.getChangeBroadcaster().addChangeListener(this);
    auto* fonts = SharedFontSet::acquireEmbeddedFonts();

    versionLabel.setText(versionText, juce::dontSendNotification);
    versionLabel.setFont(fonts->monoSemibold(versionFontHeight));
    versionLabel.setJustificationType(juce::Justification::topLeft);
    versionLabel.setColour(juce::Label::textColourId, juce::Colour(0xff000000));
    versionLabel.setBorderSize({});
    addAndMakeVisible(versionLabel);

    for (auto& meter : meters)
    {
        meter.setLedCount(meterLeds);
        meter.setLedSize(meterLedSize);
        addAndMakeVisible(meter);
    }

    // One slot per main control, one for the voice buttons, and knobsPerPage knobs plus one
    // velocity knob per page. This matches exactly what attachKnob, attachSlider and the voice
    // buttons push below.
    refreshList.reserve(numMainControls + 1 + numPages * knobsPerPage + numPages);
    size_t knob = 0, fader = 0;
    for (int row = 0; row < numMainControls; ++row)
    {
        const auto& control = mainControlTable[row];
        switch (control.kind)
        {
            case Control::bigKnob:
            case Control::smallKnob:
                attachKnob(mainKnobs[knob],
                           control.kind == Control::bigKnob ? "knob_48_front" : "knob_32_front",
                           control.parameter);
                mainControls[(size_t)row] = &mainKnobs[knob++];
                break;
            case Control::horizontalFader:
            case Control::verticalFader:
                attachSlider(mainFaders[fader], control.parameter, control.kind == Control::horizontalFader);
                mainControls[(size_t)row] = &mainFaders[fader++];
                break;
        }
    }

    voiceButtons.setParameterIndex(voiceCountParameter);
    voiceButtons.setCallback(this);
    voiceButtons.addButton("btn_voice_one", "btn_voice_one_active", "btn_voice_one_hover", 32.0f, 40.0f,
                           1.0f);
    voiceButtons.addButton("btn_voice_two", "btn_voice_two_active", "btn_voice_two_hover", 32.0f, 40.0f,
                           1.0f);
    refreshList.push_back(&voiceButtons);
    addAndMakeVisible(voiceButtons);
    voiceButtons.setValueFromHost(currentNormalised(voiceCountParameter));

    const char* const* mainItems[numMainLists] = {waveletItems, spatialItems, reverbToneItems, roomItems};
    const int mainItemCounts[numMainLists] = {EngineControl::numWaveletSets, numSpatialTypes,
                                              EngineControl::numReverbTones, EngineControl::numRooms};
    for (int i = 0; i < numMainLists; ++i)
    {
        // List i gets id waveletList + i; listSelectionChanged and getPopupBounds rely on that
        // numbering.
        mainLists[(size_t)i].initialise(this, this, waveletList + i, mainItems[i], mainItemCounts[i], -1,
                                        true);
        addAndMakeVisible(mainLists[(size_t)i].getFace());
    }
    // The wavelet, reverb and room lists show the engine's indices, while the spatial list follows
    // its parameter.
    showMainListSelections();
    followSpatialType();

    for (int type = 0; type < numPopups; ++type)
    {
        const auto& setup = popupSetups[type];
        auto& popup = modulationPopups[(size_t)type];
        popup.initialise(this, this, &modulationBounds, setup.titleImage, setup.titleWidth, type,
                         setup.velocity, setup.ctrl1, setup.ctrl2);
        addAndMakeVisible(popup.getButton());
    }

    settingsPopup.initialise(this, this, this, engine);
    addAndMakeVisible(settingsPopup.getSettingsButton());

    tabs.setDelegate(this);
    addAndMakeVisible(tabs);

    for (int page = 0; page < numPages; ++page)
    {
        auto& group = pageGroups[(size_t)page];
        for (int k = 0; k < knobsPerPage; ++k)
            attachKnob(group.knobs[(size_t)k], "knob_48_front", pageSetups[page].knobs[k]);
        // Each page's shape list starts on its lane's current shape and gets id firstLfoShapeList
        // + page.
        group.shapeList.initialise(this, this, firstLfoShapeList + page, lfoShapeItems,
                                   EngineControl::numLfoShapes, engine.getLfoShape(pageSetups[page].lfoLane),
                                   false);
        group.shapeList.setImageGrid("label_lfoshape", waveCells, activeWaveCells);
        group.shapeList.setItemIcons(waveCells);
    }
    for (auto& group : pageGroups)
        addAndMakeVisible(group.shapeList.getFace());

    for (int page = 0; page < numPages; ++page)
        attachKnob(velocityKnobs[(size_t)page], "knob_32_front", pageSetups[page].velocityKnob);

    envelopeView.initialise(this, engine);
    addAndMakeVisible(envelopeView);

    // The engine's stored page is shown only now that every page's widgets exist, so
    // setEnvelopePage can hide the other pages.
    const int page = engine.getEnvelopePage();
    tabs.setSelectedTab(page);
    setEnvelopePage(page);

    zoom.setUp(engine.getSettingsStore(), *this);
    addAndMakeVisible(zoom.getButton());

    presetManager.showCurrentCategory();
    addAndMakeVisible(presetManager.getView().getPresetBar());

    setSize(designWidth, designHeight);

    // Added last and kept on top, so the read-out is never covered by the control it describes.
    addAndMakeVisible(readOut);
    readOut.setAlwaysOnTop(true);

    zoom.applyStoredZoom();
    // The timer starts only after every widget is bound, so the first tick finds a complete
    // refresh list.
    startTimer(timerIntervalMs);
}

FennorAudioProcessorEditor::~FennorAudioProcessorEditor()
{
    // The timer and any pending resize stop first, so neither runs while the editor is taken
    // apart.
    stopTimer();
    cancelPendingUpdate();
    engine.getChangeBroadcaster().removeChangeListener(this);
    SharedFontSet::release();
}

// --- Binding -------------------------------------------------------------------------------------

void FennorAudioProcessorEditor::attachKnob(THImageKnob& knob, const char* imageName, int parameterIndex)
{
    // Every bound knob joins the refresh list and starts at the host's current value; an unknown
    // index starts it at 0.
    knob.setParameterIndex(parameterIndex);
    knob.setCallback(this);
    knob.setImage(imageName);
    refreshList.push_back(&knob);
    addAndMakeVisible(knob);
    knob.setValue(currentNormalised(parameterIndex), true);
}

// Horizontal and vertical faders differ only in handle image and size. Like knobs, they join the
// refresh list and start at the host's value.
void FennorAudioProcessorEditor::attachSlider(THSlider& slider, int parameterIndex, bool horizontal)
{
    slider.setParameterIndex(parameterIndex);
    slider.setCallback(this);
    if (horizontal)
    {
        slider.setHandleImage("fader_handle_horizontal");
        slider.setHandleSize(16.0f, 42.0f);
    }
    else
    {
        slider.setHandleImage("fader_handle");
        slider.setHandleSize(40.0f, 18.0f);
    }
    slider.setHorizontal(horizontal);
    slider.setGroove(false);
    refreshList.push_back(&slider);
    addAndMakeVisible(slider);
    slider.setValue(currentNormalised(parameterIndex), false);
    slider.repaintWidget();
}

juce::AudioProcessorParameter* FennorAudioProcessorEditor::parameter(int index) const noexcept
{
    return engine.getHostParameter(index);
}

// An index with no host parameter reads as 0.
float FennorAudioProcessorEditor::currentNormalised(int index) const noexcept
{
    auto* p = parameter(index);
    return p != nullptr ? p->getValue() : 0.0f;
}

// --- Layout and painting -------------------------------------------------------------------------

juce::Point<float> FennorAudioProcessorEditor::getDesignOrigin() const noexcept
{
    // Centres the design: a window 100 pixels wider than the design gives origin x 50, and a
    // smaller window gives a negative origin.
    return {(float)getWidth() / 2.0f - (float)designWidth / 2.0f,
            (float)getHeight() / 2.0f - (float)designHeight / 2.0f};
}

bool FennorAudioProcessorEditor::hasHostPixelSize() const noexcept
{
    // At a zoom of 1 the two sizes coincide, so the check gives false. Otherwise the size counts
    // as the host's pixel size only when both sides equal the design size times the zoom, rounded;
    // at 150 % that is exactly 1.5 times each side.
    const float zoomScale = juce::Desktop::getInstance().getGlobalScaleFactor();
    if (std::abs(zoomScale - 1.0f) < 0.001f)
        return false;
    return getWidth() == juce::roundToInt((float)designWidth * zoomScale) &&
           getHeight() == juce::roundToInt((float)designHeight * zoomScale);
}

void FennorAudioProcessorEditor::handleAsyncUpdate()
{
    // Checked again, because the size may have changed before the update ran.
    if (hasHostPixelSize())
        setSize(designWidth, designHeight);
}

void FennorAudioProcessorEditor::resized()
{
    // JUCE 7.0.5's Linux VST3 client, when the host's embedding notice arrives, gives its wrapper the
    // host window's size in pixels as its size in points; at a zoom other than 100 % the editor then
    // comes out at the design size times the zoom, with the design shifted and cut off. The size is put
    // back once the wrapper's resize is over, which also sets the wrapper and the host window right.
    if (hasHostPixelSize())
        triggerAsyncUpdate();

    const auto origin = getDesignOrigin();
    auto place = [origin](juce::Component& component, juce::Rectangle<int> bounds)
    { component.setBounds(offset(bounds, origin)); };

    for (int row = 0; row < numMainControls; ++row)
        place(*mainControls[(size_t)row], mainControlTable[row].bounds);
    place(voiceButtons, voiceButtonsBounds);
    for (int i = 0; i < numMainLists; ++i)
        place(mainLists[(size_t)i].getFace(), mainListFaces[i]);
    for (int channel = 0; channel < 2; ++channel)
        place(meters[(size_t)channel], meterBounds[channel]);
    for (int type = 0; type < numPopups; ++type)
        place(modulationPopups[(size_t)type].getButton(), popupSetups[type].buttonBounds);
    place(settingsPopup.getSettingsButton(), settingsButtonBounds);
    place(tabs, tabsBounds);
    for (int page = 0; page < numPages; ++page)
    {
        auto& group = pageGroups[(size_t)page];
        for (int k = 0; k < knobsPerPage; ++k)
            place(group.knobs[(size_t)k], pageKnobBounds[k]);
        place(group.shapeList.getFace(), lfoShapeFace);
        place(velocityKnobs[(size_t)page], velocityKnobBounds);
    }
    place(envelopeView, envelopeViewBounds);
    place(versionLabel, versionBounds);
    place(presetManager.getView().getPresetBar(), presetBarBounds);
    place(presetManager.getView(), presetManagerBounds);
    // The settings panel is placed from the window's centre, not the design origin: 252 left of it
    // and 144 above.
    settingsPopup.setBounds((int)(getWidth() / 2.0 - 252.0), (int)(getHeight() / 2.0 - 144.0),
                            SettingsPopup::panelWidth, SettingsPopup::panelHeight);
    // The zoom button stays at the window's top-left corner whatever the origin.
    zoom.getButton().setBounds(zoomButtonBounds);
}

void FennorAudioProcessorEditor::paint(juce::Graphics& g)
{
    g.fillAll(getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId));
    // The engine's page is clamped, so an out-of-range value still picks a background.
    const auto page = (size_t)juce::jlimit(0, numPages - 1, engine.getEnvelopePage());
    const auto origin = getDesignOrigin();
    const juce::Rectangle<float> design{origin.x, origin.y, (float)designWidth, (float)designHeight};
    // At 100 % the half-size copy is drawn pixel for pixel, which is sharper and far cheaper than
    // shrinking the double-size image on every paint.
    const bool atDesignScale = std::abs(g.getInternalContext().getPhysicalPixelScaleFactor() - 1.0f) < 0.01f;
    if (atDesignScale && halfSizePageImages[page].isValid())
        g.drawImage(halfSizePageImages[page], design, juce::RectanglePlacement::stretchToFit);
    else if (pageImages[page].isValid())
        g.drawImage(pageImages[page], design, juce::RectanglePlacement::stretchToFit);
}

void FennorAudioProcessorEditor::preparePageImage(int page)
{
    // A page's background loads the first time it is shown and then stays. A failed load leaves
    // both images invalid; paint then draws nothing for that page, and the next showing tries
    // again.
    const auto index = (size_t)juce::jlimit(0, numPages - 1, page);
    if (pageImages[index].isValid())
        return;
    pageImages[index] = loadImageResource(pageSetups[index].background);
    if (!pageImages[index].isValid())
        return;
    // Shared through the image cache like the decoded images, so later windows skip the shrinking.
    const auto key = halfSizeCacheKey + (juce::int64)index;
    halfSizePageImages[index] = juce::ImageCache::getFromHashCode(key);
    if (!halfSizePageImages[index].isValid())
    {
        // The shrunk copy is exactly the design size, which is the rectangle paint draws into.
        halfSizePageImages[index] =
            pageImages[index].rescaled(designWidth, designHeight, juce::Graphics::highResamplingQuality);
        juce::ImageCache::addImageToCache(halfSizePageImages[index], key);
    }
}

// --- Parameters and the read-out -----------------------------------------------------------------

void FennorAudioProcessorEditor::valueChanged(EComponent*, int index, float newValue)
{
    // An index with no host parameter is ignored. Otherwise the host hears the change and the
    // read-out shows the plain value.
    if (auto* p = parameter(index))
    {
        p->setValueNotifyingHost(newValue);
        showParameterValue(index, valueTexts::plainValue(index, newValue));
    }
}

void FennorAudioProcessorEditor::dragStarted(EComponent* widget, int index, juce::Point<float>)
{
    if (widget == nullptr || parameter(index) == nullptr)
        return;
    // Widget bounds are relative to the widget's parent. A widget inside a child component, such
    // as the envelope view, therefore gets the child's position added.
    juce::Point<int> parentOffset;
    if (auto* widgetParent = widget->getParentComponent(); widgetParent != nullptr && widgetParent != this)
        parentOffset = widgetParent->getPosition();
    // Over a control at the window's edge (the vertical faders' top is 10 pixels down) the box is moved
    // in, so that none of it is cut off.
    readOut.setBounds(valueTexts::readOutBounds(index, widget->getBounds(), parentOffset)
                          .constrainedWithin(getLocalBounds()));
    showParameterValue(index, valueTexts::plainValue(index, currentNormalised(index)));
    // Modulation amounts get their text set, but the box is not shown for them.
    if (!valueTexts::isModulationAmount(index))
        readOut.setShowing(true);
}

void FennorAudioProcessorEditor::dragEnded(EComponent*, int)
{
    readOut.setShowing(false);
}

// The text may depend on other parameters, read through the lambda, and on the selected envelope
// tab.
void FennorAudioProcessorEditor::showParameterValue(int index, float plain)
{
    readOut.setText(valueTexts::format(
        index, plain, [this](int k) { return currentNormalised(k); }, tabs.getSelectedTab()));
}

juce::String FennorAudioProcessorEditor::getValueText(int index)
{
    return getParameterName(index);
}

juce::String FennorAudioProcessorEditor::getParameterName(int index)
{
    // Out-of-range indices give an empty name instead of reading past the table.
    if (index < 0 || index >= numParameters)
        return {};
    return parameterTable[(size_t)index].name;
}

float FennorAudioProcessorEditor::getDefaultValue(int index)
{
    return valueTexts::normalisedDefault(index);
}

float FennorAudioProcessorEditor::getValue(int index)
{
    return currentNormalised(index);
}

void FennorAudioProcessorEditor::beginGesture(EComponent*, int index)
{
    // Gestures on indices with no host parameter are ignored, as in endGesture.
    if (auto* p = parameter(index))
        p->beginChangeGesture();
}

void FennorAudioProcessorEditor::endGesture(EComponent*, int index)
{
    if (auto* p = parameter(index))
        p->endChangeGesture();
}

// --- The preset manager's data -------------------------------------------------------------------

std::unique_ptr<juce::MemoryBlock> FennorAudioProcessorEditor::getStateBlock()
{
    auto state = std::make_unique<juce::MemoryBlock>();
    engine.writePresetState(*state);
    return state;
}

void FennorAudioProcessorEditor::setStateBlock(const void* data, int size)
{
    // Empty or null data leaves the engine's state as it is.
    if (size > 0 && data != nullptr)
        engine.readPresetState(data, size);
}

void FennorAudioProcessorEditor::currentPresetChanged()
{
    engine.currentPresetChanged();
}

// --- Lists, popups and pages ---------------------------------------------------------------------

void FennorAudioProcessorEditor::listSelectionChanged(int listId, int index)
{
    // Dispatches by list id: the four main lists from waveletList on, the two controller-source
    // lists, then the per-page shape lists. Any other id does nothing.
    switch (listId)
    {
        case waveletList:
            engine.loadWaveletSet(index);
            // A failed load leaves no current row, so choosing any row asks again.
            mainLists[0].setSelectedIndex(engine.getWaveletSetIndex());
            break;
        case spatialList:
            if (auto* p = parameter(spatialTypeParameter))
                p->setValueNotifyingHost((float)index * 0.5f);
            break;
        case reverbToneList:
            engine.setReverbTone(index);
            break;
        case roomList:
            engine.setRoom(index);
            break;
        case SettingsPopup::firstSourceListId:
        case SettingsPopup::firstSourceListId + 1:
            // Lists firstSourceListId and the one after it set controllers 0 and 1; the row is
            // turned into a source code first.
            engine.setControllerSource(listId - SettingsPopup::firstSourceListId,
                                       SettingsPopup::sourceCodeForRow(index));
            break;
        default:
            if (listId >= firstLfoShapeList && listId < firstLfoShapeList + numPages)
                engine.setLfoShape(index, pageSetups[listId - firstLfoShapeList].lfoLane, true);
            break;
    }
}

juce::Rectangle<float> FennorAudioProcessorEditor::getPopupBounds(int listId)
{
    const auto origin = getDesignOrigin();
    // Main-list and controller-source popups are their design positions shifted by the origin.
    if (listId >= waveletList && listId <= roomList)
        return mainListPopups[listId - waveletList] + origin;
    if (listId == SettingsPopup::firstSourceListId || listId == SettingsPopup::firstSourceListId + 1)
        return sourceListPopups[listId - SettingsPopup::firstSourceListId] + origin;
    return lfoShapePopup;
}

juce::Rectangle<float> FennorAudioProcessorEditor::getModulationPopupBounds(int popupType) const
{
    // Out-of-range types fall back to one shared position. Neither position is shifted by the
    // design origin.
    const auto position =
        popupType >= 0 && popupType < numPopups ? popupSetups[popupType].panelPosition : otherPopupPosition;
    return {position.x, position.y, (float)ModulationPopup::panelWidth, (float)ModulationPopup::panelHeight};
}

void FennorAudioProcessorEditor::tabSelected(int index)
{
    // The view follows the page the engine reports after the change, not the tab index, so the
    // engine decides the page.
    engine.setEnvelopePage(index);
    setEnvelopePage(engine.getEnvelopePage());
    repaint();
}

void FennorAudioProcessorEditor::tabCtrlClicked(int) {}

void FennorAudioProcessorEditor::setEnvelopePage(int page)
{
    // The background is ready before the repaint that shows it. Only the chosen page's knobs,
    // shape list and velocity knob then stay visible.
    preparePageImage(page);
    for (int p = 0; p < numPages; ++p)
    {
        const bool shown = p == page;
        auto& group = pageGroups[(size_t)p];
        for (auto& knob : group.knobs)
            knob.setVisible(shown);
        group.shapeList.getFace().setVisible(shown);
        velocityKnobs[(size_t)p].setVisible(shown);
    }
    envelopeView.showPage(page);
    envelopeView.repaint();
}

// --- Timer and change messages -------------------------------------------------------------------

void FennorAudioProcessorEditor::followSpatialType()
{
    // The voices take the nearest mode, so the list does too.
    const float twice = 2.0f * currentNormalised(spatialTypeParameter);
    // Example: a value of 0.7 doubles to 1.4 and rounds to row 1, and NaN or infinity gives row 0.
    // The row is clamped to 0..2, and the list is only touched when the row differs.
    const int row =
        juce::jlimit(0, numSpatialTypes - 1, (int)std::lround(std::isfinite(twice) ? twice : 0.0f));
    auto& list = mainLists[1];
    if (row != list.getSelectedIndex())
        list.setSelectedIndex(row);
}

void FennorAudioProcessorEditor::fadeReadOut()
{
    // Steps of 0.08 a tick take 13 ticks to fade fully in or out. Once hidden and at 0, the
    // read-out stops getting setLevel calls.
    if (readOut.isShowing())
        readOutLevel = std::min(1.0f, readOutLevel + readOutStep);
    else if (readOutLevel != 0.0f)
        readOutLevel = std::max(0.0f, readOutLevel - readOutStep);
    else
        return;
    readOut.setLevel(readOutLevel);
}

void FennorAudioProcessorEditor::driveMeters()
{
    for (int channel = 0; channel < 2; ++channel)
    {
        auto& meter = meters[(size_t)channel];
        // The meter takes the higher of the new peak and its level less 1 dB, so a meter at -6 dB
        // given a -20 dB peak shows -7.
        const float peak = valueTexts::gainToDecibels(engine.takeOutputPeak(channel));
        meter.setLevel(std::max(peak, meter.getLevel() - meterFallPerTick));
    }
}

void FennorAudioProcessorEditor::timerCallback()
{
    // Each tick pulls host values into every bound widget: the spatial list, the refresh list, the
    // popups, the weight sliders, and all four envelope views. Hidden views are included so their
    // faint copies stay current.
    followSpatialType();
    for (auto* widget : refreshList)
        widget->refreshFromHost(false);
    fadeReadOut();
    driveMeters();
    for (auto& popup : modulationPopups)
        popup.refreshLabels();
    settingsPopup.refreshFaders();
    settingsPopup.followLearnedControllers();
    for (auto* slider : envelopeView.getWeightRefreshList())
        if (slider != nullptr)
            slider->refreshFromHost(false);
    for (int page = 0; page < numPages; ++page)
        envelopeView.getView(page).refreshFromHost(true);
}

void FennorAudioProcessorEditor::showMainListSelections()
{
    // The spatial list is left out here because it follows its parameter, not an engine index.
    mainLists[0].setSelectedIndex(engine.getWaveletSetIndex());
    mainLists[2].setSelectedIndex(engine.getReverbToneIndex());
    mainLists[3].setSelectedIndex(engine.getRoomIndex());
}

void FennorAudioProcessorEditor::changeListenerCallback(juce::ChangeBroadcaster*)
{
    // Engine changes resync what the timer does not pull (preset category, list rows, shapes,
    // settings), then run a tick at once instead of waiting for the next.
    presetManager.showCurrentCategory();
    showMainListSelections();
    for (int page = 0; page < numPages; ++page)
        pageGroups[(size_t)page].shapeList.setSelectedIndex(engine.getLfoShape(pageSetups[page].lfoLane));
    settingsPopup.refresh();
    timerCallback();
}
