// The editor's 16 ms timer against the widgets' repaint counters and the repaints that reach the
// window: with nothing sounding and nothing moving a tick repaints nothing, and a tick repaints
// exactly the widgets whose drawing changed.

#include "tests/editor/EditorWindowTestSupport.h"
#include "tests/support/WindowRepaints.h"

#include "editor/ValueTexts.h"

#include <functional>

namespace
{
using Editor = FennorAudioProcessorEditor;

struct Counter
{
    std::string name;
    std::function<int()> count;
};

// Every widget of the window that counts its repaints, hidden pages and closed popups included.
std::vector<Counter> everyCounter(Editor& e)
{
    std::vector<Counter> counters;
    auto add = [&counters](std::string name, std::function<int()> count) {
        counters.push_back({std::move(name), std::move(count)});
    };

    for (int row = 0; row < Editor::numMainControls; ++row)
        add("control " + std::to_string(row), [&e, row] { return e.getMainControl(row).getRepaintCount(); });
    for (int b = 0; b < 2; ++b)
        add("voice button " + std::to_string(b),
            [&e, b] { return e.getVoiceButtons().getButton(b).getRepaintCount(); });
    for (int l = 0; l < Editor::numMainLists; ++l)
        add("list " + std::to_string(l), [&e, l]
            { return e.getMainList(l).getRepaintCount() + e.getMainList(l).getFace().getRepaintCount(); });
    for (int page = 0; page < Editor::numPages; ++page)
    {
        const auto p = std::to_string(page);
        for (int k = 0; k < Editor::knobsPerPage; ++k)
            add("page " + p + " knob " + std::to_string(k),
                [&e, page, k] { return e.getPageKnob(page, k).getRepaintCount(); });
        add("page " + p + " velocity knob", [&e, page] { return e.getVelocityKnob(page).getRepaintCount(); });
        add("page " + p + " shape list",
            [&e, page] {
                return e.getLfoShapeList(page).getRepaintCount() +
                       e.getLfoShapeList(page).getFace().getRepaintCount();
            });
        add("page " + p + " envelope",
            [&e, page] { return e.getEnvelopeView().getView(page).getRepaintCount(); });
    }
    for (int s = 0; s < EnvelopeView::numWeightSliders; ++s)
        add("weight slider " + std::to_string(s),
            [&e, s] { return e.getEnvelopeView().getWeightSlider(s).getRepaintCount(); });
    for (int channel = 0; channel < 2; ++channel)
        add("meter " + std::to_string(channel),
            [&e, channel] { return e.getMeter(channel).getRepaintCount(); });
    auto& settings = e.getSettingsPopup();
    for (int f = 0; f < SettingsPopup::numFaders; ++f)
        add("settings fader " + std::to_string(f),
            [&settings, f] { return settings.getFader(f).getRepaintCount(); });
    for (int k = 0; k < SettingsPopup::numControllers; ++k)
    {
        add("learn switch " + std::to_string(k),
            [&settings, k] { return settings.getLearnSwitch(k).getRepaintCount(); });
        add("source list " + std::to_string(k),
            [&settings, k]
            {
                return settings.getSourceList(k).getRepaintCount() +
                       settings.getSourceList(k).getFace().getRepaintCount();
            });
    }
    for (int p = 0; p < Editor::numPopups; ++p)
        for (int r = 0; r < ModulationPopup::numRows; ++r)
            add("popup " + std::to_string(p) + " fader " + std::to_string(r),
                [&e, p, r] { return e.getModulationPopup(p).getFader(r).getRepaintCount(); });
    for (int t = 0; t < Tabs::numTabs; ++t)
        add("tab " + std::to_string(t), [&e, t] { return e.getTabs().getTab(t).getRepaintCount(); });
    add("read-out", [&e] { return e.getReadOut().getRepaintCount(); });
    return counters;
}

std::vector<int> countsOf(const std::vector<Counter>& counters)
{
    std::vector<int> counts;
    for (const auto& c : counters)
        counts.push_back(c.count());
    return counts;
}

// The counters that moved since `before`, with how far: "name +n", one per line.
std::string repaintedSince(const std::vector<Counter>& counters, const std::vector<int>& before)
{
    std::string moved;
    for (size_t i = 0; i < counters.size(); ++i)
        if (const int n = counters[i].count() - before[i]; n != 0)
            moved += counters[i].name + " +" + std::to_string(n) + "\n";
    return moved;
}

class EditorTickRepaintTest : public EditorWindowTest
{
protected:
    // An open editor whose first ticks have taken what construction and preparation left, with the
    // window's repaints recorded from then on.
    Editor& openSettled()
    {
        auto& e = open();
        tick(3);
        window = new WindowRepaints;
        e.setCachedComponentImage(window);
        window->areas.clear();
        return e;
    }

    WindowRepaints* window = nullptr;

    // A note loud enough to light most of the meters' LEDs, rendered as the audio thread would.
    void playLoudNote() { rig.render(0.2, {{0, juce::MidiMessage::noteOn(1, 60, (juce::uint8)127)}}); }
};
} // namespace

TEST_F(EditorTickRepaintTest, AnIdleEditorsTicksRepaintNothing)
{
    auto& e = openSettled();
    const auto counters = everyCounter(e);
    const auto before = countsOf(counters);

    tick(60); // a second's worth
    EXPECT_EQ(repaintedSince(counters, before), "");
    EXPECT_TRUE(window->areas.isEmpty()) << window->areas.getBounds().toString();

    // Idle on every page and with the popups open.
    for (int page = 0; page < Editor::numPages; ++page)
    {
        e.getTabs().tabSelected(page);
        tick();
        const auto onPage = countsOf(counters);
        window->areas.clear();
        tick(10);
        EXPECT_EQ(repaintedSince(counters, onPage), "") << "page " << page;
        EXPECT_TRUE(window->areas.isEmpty()) << "page " << page;
    }
    auto& popup = e.getModulationPopup(2);
    popup.buttonClicked(&popup.getButton(), 0, 0);
    auto& settings = e.getSettingsPopup();
    settings.buttonClicked(&settings.getSettingsButton(), 0, 0);
    const auto open = countsOf(counters);
    window->areas.clear();
    tick(10);
    EXPECT_EQ(repaintedSince(counters, open), "");
    EXPECT_TRUE(window->areas.isEmpty());
}

TEST_F(EditorTickRepaintTest, AMeterRepaintsWhenItsLevelLightsAnotherNumberOfLeds)
{
    auto& e = openSettled();
    const auto counters = everyCounter(e);
    auto& left = e.getMeter(0);
    ASSERT_EQ(left.getLitCount(), 0);

    playLoudNote();
    auto before = countsOf(counters);
    tick();
    ASSERT_GT(left.getLitCount(), 10);
    EXPECT_EQ(repaintedSince(counters, before), "meter 0 +1\nmeter 1 +1\n");
    EXPECT_EQ(window->areas.getBounds(), boundsInEditor(left).getUnion(boundsInEditor(e.getMeter(1))));

    // Falling 1 dB a tick, the level leaves an LED only every few ticks: a repaint each time, no more.
    int ticks = 0, changes = 0;
    const int repaints = left.getRepaintCount();
    while (left.getLevel() > Meters::silence && ticks < 200)
    {
        const int lit = left.getLitCount();
        tick();
        ++ticks;
        changes += left.getLitCount() != lit ? 1 : 0;
        EXPECT_EQ(left.getRepaintCount() - repaints, changes) << "at " << left.getLevel() << " dB";
    }
    EXPECT_EQ(left.getLitCount(), 0);
    EXPECT_GT(changes, 5);
    EXPECT_LT(changes * 3, ticks);
}

TEST_F(EditorTickRepaintTest, AMovedEnvelopeParameterRepaintsItsEnvelopeOnce)
{
    auto& e = openSettled();
    const auto counters = everyCounter(e);
    ASSERT_EQ(e.getEnvelopeView().getSelectedPage(), processor().getEnvelopePage());
    e.getTabs().tabSelected(0);
    tick();

    struct Case
    {
        int parameter;
        const char* repainted; // what the next tick repaints
        bool seen;             // whether the window gets a repaint of the envelope area
    };
    // The gain page is shown. Decay, sustain and release belong to every page, and the hidden pages
    // repaint their faint copies; a hidden weight slider has nothing to show.
    const Case cases[] = {
        {13, "page 0 envelope +1\n", true}, // gain attack
        {12, "page 0 envelope +1\n", true}, // gain release curve
        {19, "page 1 envelope +1\n", true}, // pitch attack
        {15, "page 0 envelope +1\npage 1 envelope +1\npage 2 envelope +1\npage 3 envelope +1\n",
         true},                              // sustain
        {20, "weight slider 0 +1\n", false}, // pitch weight
    };
    for (const auto& c : cases)
    {
        auto& p = parameter(c.parameter);
        p.setValueNotifyingHost(p.getValue() > 0.5f ? 0.2f : 0.8f);
        const auto before = countsOf(counters);
        window->areas.clear();
        tick();
        EXPECT_EQ(repaintedSince(counters, before), c.repainted) << "parameter " << c.parameter;
        // What reaches the window lies in the envelope area.
        EXPECT_EQ(!window->areas.isEmpty(), c.seen) << "parameter " << c.parameter;
        EXPECT_TRUE(window->areas.isEmpty() ||
                    boundsInEditor(e.getEnvelopeView()).contains(window->areas.getBounds()))
            << "parameter " << c.parameter;

        const auto after = countsOf(counters);
        window->areas.clear();
        tick(5);
        EXPECT_EQ(repaintedSince(counters, after), "") << "parameter " << c.parameter;
        EXPECT_TRUE(window->areas.isEmpty()) << "parameter " << c.parameter;
    }
}

TEST_F(EditorTickRepaintTest, ALearnedControllerIsShownOnceAndNotRedrawnOnEveryTick)
{
    auto& e = openSettled();
    const auto counters = everyCounter(e);
    auto& settings = e.getSettingsPopup();
    settings.buttonClicked(&settings.getSettingsButton(), 0, 0);
    for (const int number : {7, 11}) // a number without a row, then one with a row ("Expression")
    {
        auto& learn = settings.getLearnSwitch(0);
        settings.switchChanged(&learn, true);
        learn.setOn(true);
        rig.render(0.02, {{10, juce::MidiMessage::controllerEvent(1, number, 90)}});
        ASSERT_EQ(processor().getControllerSource(0), number);
        ASSERT_TRUE(processor().isControllerLearned(0));

        tick();
        EXPECT_FALSE(learn.isOn());
        EXPECT_EQ(settings.getSourceList(0).getFace().getText(), number == 7 ? "CC #7" : "Expression");

        // The flag stays up, and what it shows stays as it is.
        const auto before = countsOf(counters);
        window->areas.clear();
        tick(10);
        EXPECT_TRUE(processor().isControllerLearned(0));
        EXPECT_EQ(repaintedSince(counters, before), "") << "controller " << number;
        EXPECT_TRUE(window->areas.isEmpty()) << "controller " << number;
    }
}
