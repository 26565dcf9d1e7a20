// Listing a category in the preset manager: selectCategory on a category of 500 presets, each row a
// component with its own font, laid out in its list. Reported in milliseconds per listing.

#include "presets/PresetManagerController.h"
#include "tests/support/TestDataFolder.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int presetCount = 500;

struct QuietProvider : PresetManagerController::PresetDataProvider
{
    std::unique_ptr<juce::MemoryBlock> getStateBlock() override
    {
        return std::make_unique<juce::MemoryBlock>(300);
    }
    void setStateBlock(const void*, int) override {}
    juce::Component& getOwnerComponent() override { return owner; }
    void currentPresetChanged() override {}
    juce::Component owner;
};

void selectCategoryOf500Presets(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TestDataFolder data({false, false, true});

    // A user sub-folder, so every row also carries its trash button.
    juce::MemoryBlock file(300, true);
    PresetStore::addPresetHeader(file);
    const auto folder = data.getUserPresetFolder().getChildFile("01_Big");
    folder.createDirectory();
    for (int i = 0; i < presetCount; ++i)
        folder.getChildFile(juce::String::formatted("%03d_Preset %d.tovipreset", i, i))
            .replaceWithData(file.getData(), file.getSize());

    PresetStore store("Factory Presets", "User Presets", data.getRoot());
    QuietProvider provider;
    provider.owner.setBounds(0, 0, 1024, 335);
    PresetManagerController controller(provider, store, PMStyle());
    auto& view = controller.getView();
    view.setBounds(327, 15, 370, 305);

    // Every call removes the rows it listed before and builds all 500 again.
    for (auto _ : state)
    {
        view.selectCategory(0);
        benchmark::DoNotOptimize(view.getPresetList().getNumItems());
    }

    if (view.getPresetList().getNumItems() != presetCount)
        state.SkipWithError("the category was not listed");
}
} // namespace

BENCHMARK(selectCategoryOf500Presets)->Unit(benchmark::kMillisecond);
