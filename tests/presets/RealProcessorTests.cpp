/*
 * Drives the preset manager over a real FennorAudioProcessor rather than a fake provider. The
 * tests check that clicking a row sets the parameters and the bar, that Save writes only the file
 * of the preset the user loaded even when names or name hashes collide, and that restored states
 * naming no single preset leave none current. ProcessorProvider connects the controller to the
 * processor's preset-state calls, and ChangeFollower relists on the processor's change messages.
 * PluginSession pairs a processor over a data folder with an editor-side controller that
 * openManager builds later, and NoPresetFlow gives each table step access to the folder and the
 * session. Snapshots of folder contents taken before and after each flow show exactly which files
 * changed.
 */
#include "tests/presets/PresetManagerTestSupport.h"
#include "tests/processor/ProcessorTestSupport.h"
#include "tests/support/FolderContents.h"
#include "tests/support/ListedPreset.h"
#include "tests/support/UniqueTempFolder.h"

#include <optional>

using namespace preset_test;

namespace
{
// The editor's side of the provider, over the real processor's state calls.
struct ProcessorProvider : PresetManagerController::PresetDataProvider
{
    // Holds references only, so the processor and the owner component must outlive the provider.
    ProcessorProvider(FennorAudioProcessor& processor, juce::Component& owner)
        : processor(processor), owner(owner)
    {
    }

    std::unique_ptr<juce::MemoryBlock> getStateBlock() override
    {
        auto state = std::make_unique<juce::MemoryBlock>();
        processor.writePresetState(*state);
        return state;
    }
    // An empty or negative-sized block never reaches readPresetState, so the processor keeps its
    // current state.
    void setStateBlock(const void* data, int size) override
    {
        if (size > 0)
            processor.readPresetState(data, size);
    }
    juce::Component& getOwnerComponent() override { return owner; }
    void currentPresetChanged() override { processor.currentPresetChanged(); }

    FennorAudioProcessor& processor;
    juce::Component& owner;
};

// Lists the current category again when the processor reports a change, as the editor does.
struct ChangeFollower : juce::ChangeListener
{
    explicit ChangeFollower(PresetManagerController& controller) : controller(controller) {}
    void changeListenerCallback(juce::ChangeBroadcaster*) override
    {
        // Counts the calls so a test can tell whether, and when, a change message arrived.
        ++changes;
        controller.showCurrentCategory();
    }
    PresetManagerController& controller;
    int changes = 0;
};
} // namespace

TEST(PresetManagerWithProcessor, ARowClickChangesTheParametersAndTheBar)
{
    ProcessorRig rig;
    ASSERT_TRUE(rig.data.isComplete());
    auto& processor = *rig.processor;
    auto& store = processor.getPresetStore();

    juce::Component owner;
    owner.setBounds(0, 0, PresetManagerRig::ownerWidth, PresetManagerRig::ownerHeight);
    ProcessorProvider provider(processor, owner);
    PresetManagerController controller(provider, store, makeEditorStyle(), std::make_unique<FakeChooser>());
    auto& view = controller.getView();
    view.setBounds(PresetManagerRig::viewBounds);
    view.getPresetBar().setBounds(PresetManagerRig::barBounds);
    owner.addAndMakeVisible(view.getPresetBar());
    controller.showCurrentCategory();

    ChangeFollower follower(controller);
    processor.addChangeListener(&follower);
    // Delivers the change messages caused by setup, then resets the count so that only messages
    // from the row click are counted.
    PresetManagerRig::pumpMessages();
    follower.changes = 0;

    const auto start = store.getCurrentPreset();
    ASSERT_TRUE(start.valid);
    const auto category = store.getCategories()[start.categoryIndex];
    // Picks the next preset in the current category, wrapping at the end: at index 2 of 3 presets,
    // (2 + 1) % 3 gives index 0.
    const auto target = category.presets[(start.presetIndex + 1) % category.presets.size()];
    // Reads the target's stored bytes before the click, so the parameters can be compared with
    // what the file holds.
    const auto payload = store.loadPresetData(target.categoryIndex, target.presetIndex);
    ASSERT_NE(payload, nullptr);

    MouseSimulation::Router router(owner);
    // Clicks the centre of the preset bar, converted to the owner's coordinates, to open the
    // manager.
    router.click(owner.getLocalPoint(&view.getPresetBar(), view.getPresetBar().getLocalBounds().getCentre()));
    ASSERT_TRUE(view.isOpen());
    auto* row = view.getPresetList().getItem(target.presetIndex);
    ASSERT_NE(row, nullptr);
    const auto rowCentre = owner.getLocalPoint(row, row->getLocalBounds().getCentre());
    // Makes sure the click reaches the row itself and not a component lying over it.
    ASSERT_EQ(router.componentAt(rowCentre), row);
    router.click(rowCentre);

    // The parameters now hold the preset's values, the bar its name.
    for (int i = 0; i < 65; ++i)
    {
        float expected = 0.0f;
        // Each parameter is read as a 4-byte float at offset 4 * i, so parameter 2 comes from
        // bytes 8 to 11. memcpy avoids an unaligned float read, and the expected value is clamped
        // to 0 to 1 to match a normalised value.
        std::memcpy(&expected, static_cast<const char*>(payload->getData()) + 4 * i, 4);
        EXPECT_NEAR(normalisedOf(processor.getParameterObject(i)), juce::jlimit(0.0f, 1.0f, expected), 1e-6f)
            << "parameter " << i;
    }
    EXPECT_EQ(view.getPresetBar().getShownRecord().name, target.name);
    EXPECT_TRUE(view.getPresetBar().getShownRecord().valid);

    // The change message arrives later, not under the row's mouse-up, and relists the same rows.
    EXPECT_EQ(follower.changes, 0);
    // Keeps pumping messages until a change arrives or 30000 ms have passed, so a slow run fails
    // instead of hanging.
    const auto giveUp = juce::Time::getMillisecondCounterHiRes() + 30000.0;
    do
        PresetManagerRig::pumpMessages();
    while (follower.changes == 0 && juce::Time::getMillisecondCounterHiRes() < giveUp);
    EXPECT_GE(follower.changes, 1);
    ASSERT_NE(view.getPresetList().getItem(target.presetIndex), nullptr);
    EXPECT_TRUE(view.getPresetList().getItem(target.presetIndex)->isSelected());

    processor.removeChangeListener(&follower);
}

namespace
{
// One instance of the plug-in with its editor's preset manager: a real processor over a data folder, and
// the manager opened on it once the host has restored what it wants.
struct PluginSession
{
    // notifier is declared before processor, so it is constructed first and its address is ready
    // when the processor's Environment takes it.
    explicit PluginSession(const juce::File& dataFolder)
        : processor(FennorAudioProcessor::Environment{dataFolder, &notifier})
    {
        owner.setBounds(0, 0, PresetManagerRig::ownerWidth, PresetManagerRig::ownerHeight);
    }

    void openManager()
    {
        // The session keeps a plain pointer to the chooser, while the controller takes ownership
        // of it.
        auto fake = std::make_unique<FakeChooser>();
        chooser = fake.get();
        // The controller is created only here, after any state restore, like an editor opened on
        // an instance the host has already set up. A second call replaces the first controller.
        controller.emplace(provider, processor.getPresetStore(), makeEditorStyle(), std::move(fake));
        view().setBounds(PresetManagerRig::viewBounds);
        view().getPresetBar().setBounds(PresetManagerRig::barBounds);
        owner.addAndMakeVisible(view().getPresetBar());
        controller->showCurrentCategory();
        // Opens the manager as a click on its reveal button does.
        view().revealButtonClicked();
    }

    PresetManagerView& view() { return controller->getView(); }
    PresetStore& store() { return processor.getPresetStore(); }

    // The listed preset whose file this is.
    PresetRecord find(const juce::File& file)
    {
        const auto listed = listedPreset(store(), file);
        // ADD_FAILURE lets the test go on; the record returned then has valid set to false.
        if (!listed.valid)
            ADD_FAILURE() << "not listed: " << file.getFullPathName();
        return listed;
    }

    // What the user hears changes after the load, so a Save writes bytes no file holds yet.
    void turnAKnob(float value) { processor.getHostParameter(0)->setValueNotifyingHost(value); }

    // Builds the bytes a Save should write, the processor's state with the preset header added, so
    // they can be compared with the file on disk.
    juce::MemoryBlock presetFileOfTheState()
    {
        juce::MemoryBlock state;
        processor.writePresetState(state);
        PresetStore::addPresetHeader(state);
        return state;
    }

    RecordingNotifier notifier;
    FennorAudioProcessor processor;
    juce::Component owner;
    ProcessorProvider provider{processor, owner};
    FakeChooser* chooser = nullptr;
    // Wrapped in std::optional so openManager can construct it after the processor exists and its
    // state has been restored.
    std::optional<PresetManagerController> controller;
};
} // namespace

TEST(PresetManagerWithProcessor, SaveWritesOnlyThePresetTheUserLoaded)
{
    // Each layout has two presets the shown names or their hashes cannot tell apart, and a third one.
    const struct
    {
        const char* what;
        const char* folder;
        const char* twins[2];
        const char* other;
    } layouts[] = {
        {"one shown name in User Presets", "User Presets", {"P.ad", "Pad"}, "Zed"},
        {"unprefixed files in a sub-folder", "User Presets/Mine", {"Bright", "Dark"}, "01_Zed"},
        {"two names with one hash", "User Presets", {"Pad Aa", "Pad BB"}, "Zed"},
    };
    // The third layout relies on these two names hashing to the same value, so the test stops if
    // they do not.
    ASSERT_EQ(PresetStore::hashName("Pad Aa"), PresetStore::hashName("Pad BB"));

    enum class Then
    {
        deleteTheOther,
        saveAsAnotherName,
        import,
        reopenTheProject,
        reloadTheLibrary
    };

    const struct
    {
        const char* what;
        Then then;
        bool loadTheOther; // else each of the twins in turn
        bool saveWrites;   // else Save is not offered and nothing is written
    } flows[] = {
        {"delete another row", Then::deleteTheOther, false, true},
        {"Save As another name", Then::saveAsAnotherName, false, true},
        {"import", Then::import, false, false},
        {"reopen the project", Then::reopenTheProject, false, false},
        {"reopen the project with a preset of its own name", Then::reopenTheProject, true, true},
        {"reload the library", Then::reloadTheLibrary, false, true},
    };

    const auto elsewhere = createUniqueTempFolder("tovi-save-flows-");
    const auto imported = elsewhere.getChildFile("Brought.tovipreset");
    // Writes a preset file outside the data folder, for the import flow.
    ASSERT_TRUE(imported.replaceWithData(makePresetFile(makeState(90)).getData(), 316));

    for (const auto& layout : layouts)
        for (const auto& flow : flows)
            for (int twin = 0; twin < (flow.loadTheOther ? 1 : 2); ++twin)
            {
                const auto loadedName = flow.loadTheOther ? layout.other : layout.twins[twin];
                SCOPED_TRACE(juce::String(layout.what) + ", " + flow.what + ", " + loadedName + " loaded");

                TestDataFolder data(TestDataFolder::Contents{false, false, true});
                const auto fileOf = [&](const juce::String& name)
                { return juce::String(layout.folder) + "/" + PresetFile::fileNameFor(name); };
                const auto put = [&](const juce::String& name, std::uint8_t seed)
                { putPresetFile(data.getRoot(), fileOf(name), seed); };
                put(layout.twins[0], 10);
                put(layout.twins[1], 20);
                put(layout.other, 30);

                // Held in a unique_ptr so the reopen flow can replace the session with a new
                // instance over the same folder.
                auto session = std::make_unique<PluginSession>(data.getRoot());
                session->openManager();
                const auto loaded = session->find(data.getRoot().getChildFile(fileOf(loadedName)));
                session->view().selectCategory(loaded.categoryIndex);
                // Calls the view's handlers directly, without the mouse, to choose the category
                // and load the preset.
                session->view().listItemChosen(PMList::presetList, loaded.presetIndex);
                ASSERT_EQ(session->store().getCurrentPreset().path, loaded.path);
                // Changes the sound after loading, so the state no longer matches any file and a
                // Save would show up as changed bytes.
                session->turnAKnob(0.25f);

                // Snapshot before the flow. Each step edits this map to match what the flow is
                // allowed to change on disk.
                auto expected = folderContents(data.getRoot());
                auto written = fileOf(loadedName);

                switch (flow.then)
                {
                    case Then::deleteTheOther:
                    {
                        const auto other = session->find(data.getRoot().getChildFile(fileOf(layout.other)));
                        session->view().listItemDeleteRequested(PMList::presetList, other.presetIndex);
                        auto& dialogue = session->view().getDialogue();
                        // Presses Confirm on the delete dialogue, so the other preset's file is
                        // removed and leaves the expected map too.
                        dialogue.simpleButtonClicked(&dialogue.getConfirmButton());
                        expected.erase(fileOf(layout.other).toStdString());
                        break;
                    }
                    case Then::saveAsAnotherName:
                    {
                        session->view().saveAsClicked();
                        auto& saveAs = session->view().getSaveAsPanel();
                        saveAs.getNameField().setText("Other", true);
                        // Delivers the messages raised by the text change before the Save button's
                        // state is checked.
                        PresetManagerRig::pumpMessages();
                        ASSERT_TRUE(saveAs.getSaveButton().isButtonEnabled());
                        saveAs.simpleButtonClicked(&saveAs.getSaveButton());
                        // After Save As the new file is the current preset, so a later Save must
                        // write there and not to the file first loaded.
                        written = "User Presets/Other.tovipreset";
                        break;
                    }
                    case Then::import:
                        session->controller->importPreset();
                        session->chooser->answer(imported);
                        // The manager is revealed again after the import, as the user would see
                        // it.
                        session->view().revealButtonClicked();
                        break;
                    case Then::reopenTheProject:
                    {
                        juce::MemoryBlock project;
                        session->processor.getStateInformation(project);
                        // The old instance is destroyed, and a new one restores the saved project
                        // before its manager opens.
                        session = std::make_unique<PluginSession>(data.getRoot());
                        session->processor.setStateInformation(project.getData(), (int)project.getSize());
                        session->openManager();
                        break;
                    }
                    case Then::reloadTheLibrary:
                        // Sends the controller the message this flow uses to reload the library.
                        session->controller->presetMessageReceived("p");
                        break;
                }

                // The user changes the sound again and presses Save where it is offered.
                session->turnAKnob(0.75f);
                auto& save = session->view().getPanel().getSaveButton();
                // The table decides whether Save is offered after each flow.
                EXPECT_EQ(save.isButtonEnabled(), flow.saveWrites);

                if (save.isButtonEnabled())
                {
                    session->view().saveClicked();
                    const auto bytes = session->presetFileOfTheState();
                    // The only file expected to change is the one Save targets, holding the state
                    // with the second knob value.
                    expected[written.toStdString()] = describeFile(bytes);
                    EXPECT_TRUE(session->view().getFailure().isEmpty());
                }

                // Any other file written, changed or removed makes the two maps differ.
                EXPECT_EQ(folderContents(data.getRoot()), expected);
            }

    // Removes the folder that held the imported preset.
    elsewhere.deleteRecursively();
}

namespace
{
// One step of the table below, with what it needs at hand.
struct NoPresetFlow
{
    TestDataFolder& data;
    // A reference to the caller's pointer, so restore can swap in a new instance that the test
    // then uses.
    std::unique_ptr<PluginSession>& session;

    juce::File file(const char* relativePath) const { return data.getRoot().getChildFile(relativePath); }

    void put(const char* relativePath, std::uint8_t seed) const
    {
        // This ASSERT only returns from put itself; the table step that called it goes on.
        ASSERT_TRUE(putPresetFile(data.getRoot(), relativePath, seed).existsAsFile());
    }

    // A project saved by an instance that had just imported a preset: its state names no preset.
    juce::MemoryBlock stateAfterAnImport() const
    {
        const auto elsewhere = createUniqueTempFolder("tovi-import-");
        const auto brought = putPresetFile(elsewhere, "Brought.tovipreset", 90);

        // A separate instance over the same folder imports a preset and then hands over its
        // project state.
        PluginSession other(data.getRoot());
        other.openManager();
        other.controller->importPreset();
        other.chooser->answer(brought);
        juce::MemoryBlock state;
        other.processor.getStateInformation(state);
        elsewhere.deleteRecursively();
        // A state with no preset named has exactly presetFormBytes bytes, with no hashes appended.
        EXPECT_EQ(state.getSize(), (size_t)StateBlock::presetFormBytes);
        return state;
    }

    // A project state whose hashes name this category and preset, whatever the library holds.
    juce::MemoryBlock stateNaming(const juce::String& category, const juce::String& preset) const
    {
        juce::MemoryBlock state;
        session->processor.writePresetState(state);
        // Appends the category and preset hashes after the state, in little-endian order on any
        // host, whether or not the library holds such presets.
        const juce::int32 hashes[] = {juce::ByteOrder::swapIfBigEndian(PresetStore::hashName(category)),
                                      juce::ByteOrder::swapIfBigEndian(PresetStore::hashName(preset))};
        state.append(hashes, sizeof hashes);
        return state;
    }

    // The host restores a state, in the running instance or in a new one (a project opened again); the
    // editor lists the current category again on the change message that follows.
    void restore(const juce::MemoryBlock& state, bool inANewInstance) const
    {
        if (inANewInstance)
        {
            // Replaces the running session, so the caller's pointer now points at the new
            // instance.
            session = std::make_unique<PluginSession>(data.getRoot());
            session->processor.setStateInformation(state.getData(), (int)state.getSize());
            session->openManager();
            return;
        }
        session->processor.setStateInformation(state.getData(), (int)state.getSize());
        // In the running instance, relists the current category as the editor does on the change
        // message.
        session->controller->showCurrentCategory();
    }

    // The state the host keeps with its project.
    juce::MemoryBlock projectState() const
    {
        juce::MemoryBlock state;
        session->processor.getStateInformation(state);
        return state;
    }

    void deleteRow(const char* relativePath) const
    {
        const auto other = session->find(file(relativePath));
        // Shows the row's category first, so the preset index refers to the list on screen.
        session->view().selectCategory(other.categoryIndex);
        session->view().listItemDeleteRequested(PMList::presetList, other.presetIndex);
        auto& dialogue = session->view().getDialogue();
        dialogue.simpleButtonClicked(&dialogue.getConfirmButton());
    }
};
} // namespace

TEST(PresetManagerWithProcessor, WhatNamesNoSinglePresetLeavesNoneCurrentAndSaveWritesNothing)
{
    // Every layout holds the user's "Zed", two presets one hash cannot tell apart, and a sub-folder with
    // numbered and unnumbered presets.
    const char* const layout[] = {
        "User Presets/Zed.tovipreset",         "User Presets/Pad Aa.tovipreset",
        "User Presets/Pad BB.tovipreset",      "User Presets/Mine/02_Pad.tovipreset",
        "User Presets/Mine/Bright.tovipreset", "User Presets/Mine/03_Air.tovipreset",
    };
    // Several flows rely on these two names sharing a hash.
    ASSERT_EQ(PresetStore::hashName("Pad Aa"), PresetStore::hashName("Pad BB"));

    const struct
    {
        const char* what;
        const char* loaded; // the preset the user loads first
        // Outside changes to the folder, then what the user or the host does in the plug-in, and the file
        // that deletes, if any.
        std::function<void(const NoPresetFlow&)> outside;
        std::function<void(const NoPresetFlow&)> then;
        const char* deleted;
        const char* shownName; // on the bar, grey unless a preset is current
        const char* saved;     // the file Save writes, or nothing: Save is not offered
        const char* proposed;  // the name Save As starts with
    } flows[] = {
        {"a state naming no preset, in the running instance", "User Presets/Zed.tovipreset", nullptr,
         [](const NoPresetFlow& f) { f.restore(f.stateAfterAnImport(), false); }, nullptr, "missing preset",
         nullptr, ""},
        {"a state naming no preset, in a new instance", "User Presets/Zed.tovipreset", nullptr,
         [](const NoPresetFlow& f) { f.restore(f.stateAfterAnImport(), true); }, nullptr, "missing preset",
         nullptr, ""},
        {"a state naming two presets by one hash, in the running instance", "User Presets/Zed.tovipreset",
         nullptr, [](const NoPresetFlow& f) { f.restore(f.stateNaming("User Presets", "Pad Aa"), false); },
         nullptr, "missing preset", nullptr, ""},
        {"a state naming two presets by one hash, in a new instance", "User Presets/Zed.tovipreset", nullptr,
         [](const NoPresetFlow& f) { f.restore(f.stateNaming("User Presets", "Pad BB"), true); }, nullptr,
         "missing preset", nullptr, ""},
        {"a state naming a preset that is gone", "User Presets/Zed.tovipreset", nullptr,
         [](const NoPresetFlow& f) { f.restore(f.stateNaming("User Presets", "Gone"), false); }, nullptr,
         "missing preset", nullptr, ""},
        {"a state naming exactly one preset", "User Presets/Pad Aa.tovipreset", nullptr,
         [](const NoPresetFlow& f) { f.restore(f.stateNaming("User Presets", "Zed"), false); }, nullptr,
         "Zed", "User Presets/Zed.tovipreset", "Zed"},
        {"the project saved with a preset alone under its hashes, reopened", "User Presets/Zed.tovipreset",
         nullptr, [](const NoPresetFlow& f) { f.restore(f.projectState(), true); }, nullptr, "Zed",
         "User Presets/Zed.tovipreset", "Zed"},
        {"the project saved while a hash twin was listed, the preset deleted outside, reopened",
         "User Presets/Pad Aa.tovipreset", nullptr,
         [](const NoPresetFlow& f)
         {
             // The project is taken while both hash twins are listed; Pad Aa is then deleted
             // outside the plug-in before the project is reopened.
             const auto project = f.projectState();
             ASSERT_TRUE(f.file("User Presets/Pad Aa.tovipreset").deleteFile());
             f.restore(project, true);
         },
         "User Presets/Pad Aa.tovipreset", "missing preset", nullptr, ""},
        {"a state taken while a hash twin was listed, the preset deleted in the plug-in, restored",
         "User Presets/Pad Aa.tovipreset", nullptr,
         [](const NoPresetFlow& f)
         {
             // Takes the state before deleting Pad Aa inside the plug-in, then restores it in the
             // running instance.
             const auto older = f.projectState();
             f.deleteRow("User Presets/Pad Aa.tovipreset");
             f.restore(older, false);
         },
         "User Presets/Pad Aa.tovipreset", "missing preset", nullptr, ""},
        {"the loaded file removed, a friend's shown under its name, a row deleted",
         "User Presets/Mine/Bright.tovipreset",
         [](const NoPresetFlow& f)
         {
             // The loaded file goes away and another file, Friend, appears in Mine.
             ASSERT_TRUE(f.file("User Presets/Mine/Bright.tovipreset").deleteFile());
             f.put("User Presets/Mine/Friend.tovipreset", 77);
         },
         [](const NoPresetFlow& f) { f.deleteRow("User Presets/Mine/03_Air.tovipreset"); },
         "User Presets/Mine/03_Air.tovipreset", "Unknown name", nullptr, "Unknown name"},
        {"the loaded file removed, a friend's shown under its name, the library reloaded",
         "User Presets/Mine/02_Pad.tovipreset",
         [](const NoPresetFlow& f)
         {
             // 02_Pad goes away and a different file, 07_Pad, appears in Mine with the same shown
             // name.
             ASSERT_TRUE(f.file("User Presets/Mine/02_Pad.tovipreset").deleteFile());
             f.put("User Presets/Mine/07_Pad.tovipreset", 77);
         },
         [](const NoPresetFlow& f) { f.session->controller->presetMessageReceived("p"); }, nullptr, "Pad",
         nullptr, "Pad"},
    };

    for (const auto& flow : flows)
    {
        SCOPED_TRACE(flow.what);
        TestDataFolder data(TestDataFolder::Contents{false, true, true});
        std::unique_ptr<PluginSession> session;
        // Holds references to data and session, so a step that replaces the session is seen by the
        // rest of the loop.
        const NoPresetFlow f{data, session};
        // Pre-incremented before each use, so the six files get seeds 20, 30, 40, 50, 60 and 70.
        std::uint8_t seed = 10;
        for (const auto* path : layout)
            f.put(path, seed += 10);

        // The first session is made only after the files exist, so its store lists all six.
        session = std::make_unique<PluginSession>(data.getRoot());
        session->openManager();
        const auto loaded = session->find(f.file(flow.loaded));
        session->view().selectCategory(loaded.categoryIndex);
        session->view().listItemChosen(PMList::presetList, loaded.presetIndex);
        ASSERT_EQ(session->store().getCurrentPreset().path, loaded.path);
        session->turnAKnob(0.25f);

        // Outside changes happen before the snapshot below, so they are not counted as changes
        // made by the plug-in.
        if (flow.outside != nullptr)
            flow.outside(f);
        // The user's own folder, where only what the user chose may change.
        const auto userKey = [](const juce::String& path)
        { return path.fromFirstOccurrenceOf("User Presets/", false, false).toStdString(); };
        auto expected = folderContents(data.getUserPresetFolder());
        flow.then(f);
        // A flow that deletes a row removes exactly that file, and it must leave the expected map
        // as well.
        if (flow.deleted != nullptr)
            expected.erase(userKey(flow.deleted));

        // What the user sees, then a Save where it is offered, with the sound changed again.
        const auto& shown = session->view().getPresetBar().getShownRecord();
        EXPECT_EQ(shown.name, flow.shownName);
        // The bar marks the shown record valid exactly when a preset is current, which is also
        // when Save is offered.
        EXPECT_EQ(shown.valid, flow.saved != nullptr);
        session->turnAKnob(0.75f);
        auto& save = session->view().getPanel().getSaveButton();
        EXPECT_EQ(save.isButtonEnabled(), flow.saved != nullptr);

        if (save.isButtonEnabled())
        {
            session->view().saveClicked();
            EXPECT_TRUE(session->view().getFailure().isEmpty());
            if (flow.saved != nullptr)
                expected[userKey(flow.saved)] = describeFile(session->presetFileOfTheState());
        }
        EXPECT_EQ(folderContents(data.getUserPresetFolder()), expected);

        // Save As proposes the name of the preset the state came from, or of the presets it shows, but
        // never the stand-in for none: with no name it waits for one.
        session->view().saveAsClicked();
        auto& saveAs = session->view().getSaveAsPanel();
        EXPECT_EQ(saveAs.getNameField().getText(), flow.proposed);
        // With no proposed name, Save As offers neither Overwrite nor Save until a name is typed.
        if (juce::String(flow.proposed).isEmpty())
        {
            EXPECT_FALSE(saveAs.getOverwriteButton().isVisible());
            EXPECT_FALSE(saveAs.getSaveButton().isButtonEnabled());

            // Typed by the user, the same words are a name like any other.
            saveAs.getNameField().setText("missing preset", true);
            PresetManagerRig::pumpMessages();
            ASSERT_TRUE(saveAs.getSaveButton().isButtonEnabled());
            saveAs.simpleButtonClicked(&saveAs.getSaveButton());
            // The typed name writes missing preset.tovipreset at the root of the user folder, like
            // any other name.
            expected["missing preset.tovipreset"] = describeFile(session->presetFileOfTheState());
            EXPECT_EQ(folderContents(data.getUserPresetFolder()), expected);
            // The file just written becomes current, and reopening Save As proposes its name.
            EXPECT_TRUE(session->store().getCurrentPreset().valid);
            session->view().saveAsClicked();
            EXPECT_EQ(saveAs.getNameField().getText(), "missing preset");
        }
    }
}
