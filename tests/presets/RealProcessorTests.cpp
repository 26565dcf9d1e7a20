#include "tests/presets/PresetManagerTestSupport.h"
#include "tests/processor/ProcessorTestSupport.h"

using namespace preset_test;

namespace
{
// The editor's side of the provider, over the real processor's state calls.
struct ProcessorProvider : PresetManagerController::PresetDataProvider
{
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
    PresetManagerRig::pumpMessages();
    follower.changes = 0;

    const auto start = store.getCurrentPreset();
    ASSERT_TRUE(start.valid);
    const auto category = store.getCategories()[start.categoryIndex];
    const auto target = category.presets[(start.presetIndex + 1) % category.presets.size()];
    const auto payload = store.loadPresetData(target.categoryIndex, target.presetIndex);
    ASSERT_NE(payload, nullptr);

    MouseSimulation::Router router(owner);
    router.click(owner.getLocalPoint(&view.getPresetBar(), view.getPresetBar().getLocalBounds().getCentre()));
    ASSERT_TRUE(view.isOpen());
    auto* row = view.getPresetList().getItem(target.presetIndex);
    ASSERT_NE(row, nullptr);
    const auto rowCentre = owner.getLocalPoint(row, row->getLocalBounds().getCentre());
    ASSERT_EQ(router.componentAt(rowCentre), row);
    router.click(rowCentre);

    // The parameters now hold the preset's values, the bar its name.
    for (int i = 0; i < 65; ++i)
    {
        float expected = 0.0f;
        std::memcpy(&expected, static_cast<const char*>(payload->getData()) + 4 * i, 4);
        EXPECT_NEAR(normalisedOf(processor.getParameterObject(i)), juce::jlimit(0.0f, 1.0f, expected), 1e-6f)
            << "parameter " << i;
    }
    EXPECT_EQ(view.getPresetBar().getShownRecord().name, target.name);
    EXPECT_TRUE(view.getPresetBar().getShownRecord().valid);

    // The change message arrives later, not under the row's mouse-up, and relists the same rows.
    EXPECT_EQ(follower.changes, 0);
    PresetManagerRig::pumpMessages();
    EXPECT_GE(follower.changes, 1);
    ASSERT_NE(view.getPresetList().getItem(target.presetIndex), nullptr);
    EXPECT_TRUE(view.getPresetList().getItem(target.presetIndex)->isSelected());

    processor.removeChangeListener(&follower);
}
