#include <gtest/gtest.h>

#include "tests/processor/ProcessorTestSupport.h"
#include "tests/support/FakeEngineControl.h"

namespace
{
// One hand-over through the door, what the engine must report afterwards, and whether it is staged
// for the audio thread rather than applied to its state at once.
struct Operation
{
    const char* what;
    std::function<void(EngineControl&)> run;
    std::function<bool(const EngineControl&)> holds;
};

std::vector<Operation> operations()
{
    return {
        {"wavelet set 2", [](EngineControl& e) { e.loadWaveletSet(2); },
         [](const EngineControl& e) { return e.getWaveletSetIndex() == 2; }},
        {"wavelet set 9 means 0", [](EngineControl& e) { e.loadWaveletSet(9); },
         [](const EngineControl& e) { return e.getWaveletSetIndex() == 0; }},
        {"reverb tone 5", [](EngineControl& e) { e.setReverbTone(5); },
         [](const EngineControl& e) { return e.getReverbToneIndex() == 5; }},
        {"reverb tone 6 means 0", [](EngineControl& e) { e.setReverbTone(6); },
         [](const EngineControl& e) { return e.getReverbToneIndex() == 0; }},
        {"room 4", [](EngineControl& e) { e.setRoom(4); },
         [](const EngineControl& e) { return e.getRoomIndex() == 4; }},
        {"room -1 means 0", [](EngineControl& e) { e.setRoom(-1); },
         [](const EngineControl& e) { return e.getRoomIndex() == 0; }},
        {"saw on the vowel lane", [](EngineControl& e) { e.setLfoShape(3, 1, true); },
         [](const EngineControl& e) { return e.getLfoShape(1) == 3; }},
        {"controller 2 from key position", [](EngineControl& e) { e.setControllerSource(1, -2); },
         [](const EngineControl& e) { return e.getControllerSource(1) == -2; }},
        {"controller 1 from expression", [](EngineControl& e) { e.setControllerSource(0, 11); },
         [](const EngineControl& e) { return e.getControllerSource(0) == 11; }},
        {"learn switch on and off",
         [](EngineControl& e)
         {
             e.setLearnSwitch(0, true);
             e.setLearnSwitch(0, false);
         },
         [](const EngineControl& e) { return !e.isControllerLearned(0) && e.getControllerSource(0) == 11; }},
        {"legato off", [](EngineControl& e) { e.setLegatoEnabled(false); },
         [](const EngineControl& e) { return !e.isLegatoEnabled(); }},
        {"envelope page 2", [](EngineControl& e) { e.setEnvelopePage(2); },
         [](const EngineControl& e) { return e.getEnvelopePage() == 2; }},
        {"envelope page 4 means 0", [](EngineControl& e) { e.setEnvelopePage(4); },
         [](const EngineControl& e) { return e.getEnvelopePage() == 0; }},
    };
}
} // namespace

// The fake is what editor tests trust in place of the engine: both answer the same table the same way.
TEST(EngineControl, TheEngineAndItsFakeAgreeOnEveryHandOver)
{
    ProcessorRig rig;
    TestDataFolder folder;
    FakeEngineControl fake(folder.getRoot());
    EngineControl* engines[] = {rig.processor.get(), &fake};

    for (auto* engine : engines)
        for (const auto& operation : operations())
        {
            operation.run(*engine);
            EXPECT_TRUE(operation.holds(*engine))
                << operation.what << (engine == &fake ? " (fake)" : " (engine)");
        }
    EXPECT_EQ(fake.calls.front(), "loadWaveletSet 2");
    EXPECT_EQ(fake.calls.back(), "setEnvelopePage 4");
}
