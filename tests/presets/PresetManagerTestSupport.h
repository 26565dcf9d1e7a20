#pragma once

#include "presets/PMResources.h"
#include "presets/PresetManagerController.h"
#include "storage/PresetFile.h"
#include "tests/support/FailingWrites.h"
#include "tests/support/MouseSimulation.h"
#include "tests/support/Snapshots.h"
#include "tests/support/TestDataFolder.h"
#include "widgets/ImageResources.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace preset_test
{
// A 300-byte state whose bytes count up from seed, so states are easy to tell apart.
inline juce::MemoryBlock makeState(std::uint8_t seed, size_t size = 300)
{
    juce::MemoryBlock state(size);
    for (size_t i = 0; i < size; ++i)
        state[i] = (char)(std::uint8_t)(seed + i);
    if ((std::uint8_t)state[0] == 'n') // never the first byte of the header magic
        state[0] = 0;
    return state;
}

// A preset file as the store writes it: the header, then the state.
inline juce::MemoryBlock makePresetFile(const juce::MemoryBlock& state)
{
    juce::MemoryBlock file(state);
    PresetStore::addPresetHeader(file);
    return file;
}

// Writes a file below a folder, e.g. "User Presets/01_Mine/01_Pad.tovipreset", making its folders.
inline juce::File putFile(const juce::File& root, const juce::String& relativePath,
                          const juce::MemoryBlock& bytes)
{
    const auto file = root.getChildFile(relativePath);
    file.getParentDirectory().createDirectory();
    file.replaceWithData(bytes.getData(), bytes.getSize());
    return file;
}

// Writes the preset file of makeState(seed) below a folder.
inline juce::File putPresetFile(const juce::File& root, const juce::String& relativePath, std::uint8_t seed)
{
    return putFile(root, relativePath, makePresetFile(makeState(seed)));
}

inline juce::MemoryBlock readFile(const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData(bytes);
    return bytes;
}

// Records every state applied and hands out a state of its own.
struct RecordingProvider : PresetManagerController::PresetDataProvider
{
    explicit RecordingProvider(juce::Component& owner) : owner(owner) {}

    std::unique_ptr<juce::MemoryBlock> getStateBlock() override
    {
        return std::make_unique<juce::MemoryBlock>(state);
    }
    void setStateBlock(const void* data, int size) override
    {
        if (size > 0)
            applied.emplace_back(data, (size_t)size);
    }
    juce::Component& getOwnerComponent() override { return owner; }
    void currentPresetChanged() override { ++presetChanges; }

    juce::Component& owner;
    juce::MemoryBlock state = makeState(200);
    std::vector<juce::MemoryBlock> applied;
    int presetChanges = 0;
};

// Stands in for the system's file dialogs: keeps the request until the test answers it.
struct FakeChooser : PresetFileChooser
{
    void chooseFileToImport(Callback callback) override { open(importTitle, std::move(callback)); }
    void chooseFileToExport(Callback callback) override { open(exportTitle, std::move(callback)); }

    void open(const juce::String& title, Callback callback)
    {
        pendingTitle = title;
        pending = std::move(callback);
    }

    // Answers the open request with a file (an empty File cancels).
    void answer(const juce::File& file)
    {
        ASSERT_TRUE(pending != nullptr) << "no file chooser is open";
        auto callback = std::move(pending);
        pending = nullptr;
        callback(file);
    }

    juce::String pendingTitle;
    Callback pending;
};

// The style the editor gives the bar: Overpass Regular at 16 and the arrow images.
inline PMStyle makeEditorStyle()
{
    return PMStyle(PMResources::regularFont(), 16.0f, juce::Image(), juce::Colour(0xffffffff),
                   juce::Colour(0xffd3d3d3), loadImageResource("btn_presets_left"),
                   loadImageResource("btn_presets_left_active"), loadImageResource("btn_presets_left_hover"),
                   loadImageResource("btn_presets_right"), loadImageResource("btn_presets_right_active"),
                   loadImageResource("btn_presets_right_hover"), 32.0f, 32.0f);
}

// A plain 1024 x 335 owner with the preset bar on it, a controller with a recording provider and a
// fake chooser, and a store over a temporary data folder that the test lays out before build().
class PresetManagerRig
{
public:
    static constexpr int ownerWidth = 1024;
    static constexpr int ownerHeight = 335;
    static inline const juce::Rectangle<int> viewBounds{327, 15, 370, 305};
    static inline const juce::Rectangle<int> barBounds{380, 300, 265, 32};

    PresetManagerRig() : data(TestDataFolder::Contents{false, false, true})
    {
        owner.setBounds(0, 0, ownerWidth, ownerHeight);
    }

    // Writes a preset file below the data folder, e.g. "User Presets/01_Mine/01_Pad.tovipreset".
    juce::File put(const juce::String& relativePath, const juce::MemoryBlock& bytes) const
    {
        return putFile(data.getRoot(), relativePath, bytes);
    }

    juce::File putPreset(const juce::String& relativePath, std::uint8_t seed) const
    {
        return putPresetFile(data.getRoot(), relativePath, seed);
    }

    void makeFolder(const juce::String& relativePath) const
    {
        data.getRoot().getChildFile(relativePath).createDirectory();
    }

    juce::File file(const juce::String& relativePath) const
    {
        return data.getRoot().getChildFile(relativePath);
    }

    // The usual library: General (Warm, Bright, Dark), Empty, Leads (Solo, Duo), the user sub-folder
    // Mine (Choir, Keys) and "User Presets" (Pad, Dr Who).
    void layOutLibrary(bool withUserPresetFiles = true)
    {
        putPreset("Factory Presets/01_General/01_Warm.tovipreset", 1);
        putPreset("Factory Presets/01_General/02_Bright.tovipreset", 2);
        putPreset("Factory Presets/01_General/03_Dark.tovipreset", 3);
        makeFolder("Factory Presets/02_Empty");
        putPreset("Factory Presets/03_Leads/01_Solo.tovipreset", 4);
        putPreset("Factory Presets/03_Leads/02_Duo.tovipreset", 5);
        putPreset("User Presets/01_Mine/01_Choir.tovipreset", 6);
        putPreset("User Presets/01_Mine/02_Keys.tovipreset", 7);

        if (withUserPresetFiles)
        {
            putPreset("User Presets/Pad.tovipreset", 8);
            putPreset("User Presets/Dr. Who.tovipreset", 9);
        }
    }

    static constexpr int general = 0, empty = 1, leads = 2, mine = 3, userPresets = 4;

    // Builds the store and the controller, selects a current preset (none for category -1) and lists its
    // category as the editor does.
    void build(int currentCategory = general, int currentPreset = 0)
    {
        store = std::make_unique<PresetStore>("Factory Presets", "User Presets", data.getRoot());
        if (currentCategory >= 0)
            store->selectPreset(currentCategory, currentPreset);
        auto fake = std::make_unique<FakeChooser>();
        chooser = fake.get();
        controller =
            std::make_unique<PresetManagerController>(provider, *store, makeEditorStyle(), std::move(fake));
        view().setBounds(viewBounds);
        bar().setBounds(barBounds);
        owner.addAndMakeVisible(bar());
        controller->showCurrentCategory();
    }

    PresetManagerView& view() { return controller->getView(); }
    PMRevealButton& bar() { return view().getPresetBar(); }

    // A point of a component in the owner's coordinates.
    juce::Point<int> pointIn(juce::Component& component, juce::Point<int> local) const
    {
        return owner.getLocalPoint(&component, local);
    }

    juce::Point<int> centreOf(juce::Component& component) const
    {
        return pointIn(component, component.getLocalBounds().getCentre());
    }

    // A click at the centre of a component, routed from the owner; fails the test when something else
    // lies on top of it there.
    void click(juce::Component& component)
    {
        const auto point = centreOf(component);
        ASSERT_EQ(router.componentAt(point), &component) << "the click would not reach the component";
        router.click(point);
    }

    void open()
    {
        click(bar());
        ASSERT_TRUE(view().isOpen());
    }

    PMList::Item& presetRow(int position)
    {
        auto* item = view().getPresetList().getItem(position);
        EXPECT_NE(item, nullptr);
        return *item;
    }

    PMList::Item& categoryRow(int position)
    {
        auto* item = view().getCategoryList().getItem(position);
        EXPECT_NE(item, nullptr);
        return *item;
    }

    juce::StringArray presetRowTexts()
    {
        juce::StringArray texts;
        for (int i = 0; i < view().getPresetList().getNumItems(); ++i)
            texts.add(view().getPresetList().getItem(i)->getText());
        return texts;
    }

    // Lets posted messages (text-field notifications, change messages) arrive: every message posted so
    // far, and those they post in turn, are delivered before this returns, however late the thread runs.
    static void pumpMessages()
    {
        auto& messages = *juce::MessageManager::getInstance();
        messages.runDispatchLoopUntil(30);
        for (int generation = 0; generation < 3; ++generation)
        {
            // Messages arrive in the order posted: once this marker has, so has everything before it.
            auto arrived = std::make_shared<std::atomic<bool>>(false);
            juce::MessageManager::callAsync([arrived] { *arrived = true; });
            const auto giveUp = juce::Time::getMillisecondCounter() + 30000;
            while (!*arrived && juce::Time::getMillisecondCounter() < giveUp)
                messages.runDispatchLoopUntil(5);
            EXPECT_TRUE(arrived->load()) << "the message loop delivered nothing within 30 s";
        }
    }

    TestDataFolder data;
    juce::Component owner;
    RecordingProvider provider{owner};
    std::unique_ptr<PresetStore> store;
    FakeChooser* chooser = nullptr;
    std::unique_ptr<PresetManagerController> controller;
    MouseSimulation::Router router{owner};
};
} // namespace preset_test
