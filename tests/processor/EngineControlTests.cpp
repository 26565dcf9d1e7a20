/*
 * Checks two promises of the EngineControl interface. First, the processor and FakeEngineControl
 * give the same answers to one shared table of hand-overs. Second, whatever the editor hands over
 * reaches the audio thread only at the next rendered block. The first test runs every Operation on
 * the real engine and then on the fake, and finally checks the calls the fake recorded. The second
 * test works on one processor through a fixed run of cases. For each case it reads audio-thread
 * state, hands a change over, expects no change yet, renders a block and then expects a change.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>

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
    // Reads back what the engine reports after run, including any out-of-range value it has mapped
    // to 0.
    std::function<bool(EngineControl&)> holds;
};

std::vector<Operation> operations()
{
    // The entries run in order on the same engine, so later entries can depend on state left by
    // earlier ones. The out-of-range requests (set 9, tone 6, room -1, page 4) all expect index 0
    // back.
    return {
        {"parameter with a gesture",
         [](EngineControl& e)
         {
             auto* attack = e.getHostParameter(ParameterIndex::gainAttack);
             attack->beginChangeGesture();
             attack->setValueNotifyingHost(0.25f);
             attack->endChangeGesture();
         },
         [](EngineControl& e)
         {
             // Indices -1 and numParameters lie just outside the table, and both engines must
             // return nullptr for them.
             return e.getHostParameter(ParameterIndex::gainAttack)->getValue() == 0.25f &&
                    e.getHostParameter(-1) == nullptr && e.getHostParameter(numParameters) == nullptr;
         }},
        {"wavelet set 2", [](EngineControl& e) { e.loadWaveletSet(2); },
         [](EngineControl& e) { return e.getWaveletSetIndex() == 2; }},
        {"wavelet set 9 means 0", [](EngineControl& e) { e.loadWaveletSet(9); },
         [](EngineControl& e) { return e.getWaveletSetIndex() == 0; }},
        {"reverb tone 5", [](EngineControl& e) { e.setReverbTone(5); },
         [](EngineControl& e) { return e.getReverbToneIndex() == 5; }},
        {"reverb tone 6 means 0", [](EngineControl& e) { e.setReverbTone(6); },
         [](EngineControl& e) { return e.getReverbToneIndex() == 0; }},
        {"room 4", [](EngineControl& e) { e.setRoom(4); },
         [](EngineControl& e) { return e.getRoomIndex() == 4; }},
        {"room -1 means 0", [](EngineControl& e) { e.setRoom(-1); },
         [](EngineControl& e) { return e.getRoomIndex() == 0; }},
        {"saw on the vowel lane", [](EngineControl& e) { e.setLfoShape(3, 1, true); },
         [](EngineControl& e) { return e.getLfoShape(1) == 3; }},
        {"controller 2 from key position", [](EngineControl& e) { e.setControllerSource(1, -2); },
         [](EngineControl& e) { return e.getControllerSource(1) == -2; }},
        {"controller 1 from expression", [](EngineControl& e) { e.setControllerSource(0, 11); },
         [](EngineControl& e) { return e.getControllerSource(0) == 11; }},
        {"learn switch on and off",
         [](EngineControl& e)
         {
             // Switching learn on and then off must leave the source that the earlier "controller
             // 1 from expression" entry set, which is 11.
             e.setLearnSwitch(0, true);
             e.setLearnSwitch(0, false);
         },
         [](EngineControl& e) { return !e.isControllerLearned(0) && e.getControllerSource(0) == 11; }},
        {"legato off", [](EngineControl& e) { e.setLegatoEnabled(false); },
         [](EngineControl& e) { return !e.isLegatoEnabled(); }},
        {"envelope page 2", [](EngineControl& e) { e.setEnvelopePage(2); },
         [](EngineControl& e) { return e.getEnvelopePage() == 2; }},
        {"envelope page 4 means 0", [](EngineControl& e) { e.setEnvelopePage(4); },
         [](EngineControl& e) { return e.getEnvelopePage() == 0; }},
    };
}
} // namespace

// The fake is what editor tests trust in place of the engine: both answer the same table the same way.
TEST(EngineControl, TheEngineAndItsFakeAgreeOnEveryHandOver)
{
    ProcessorRig rig;
    TestDataFolder folder;
    FakeEngineControl fake(folder.getRoot());
    // The fake's log holds only the calls made on it, because the processor runs the whole table
    // first.
    EngineControl* engines[] = {rig.processor.get(), &fake};

    for (auto* engine : engines)
        for (const auto& operation : operations())
        {
            operation.run(*engine);
            EXPECT_TRUE(operation.holds(*engine))
                << operation.what << (engine == &fake ? " (fake)" : " (engine)");
        }
    // gainAttack is expected to be logged as index 13. The fake records each call with its raw
    // argument, so the last entry shows page 4, not the mapped 0.
    const std::vector<std::string> gesture{"begin 13", "parameter 13 = 0.25", "end 13"};
    EXPECT_EQ(std::vector<std::string>(fake.calls.begin(), fake.calls.begin() + 3), gesture);
    EXPECT_EQ(fake.calls[3], "loadWaveletSet 2");
    EXPECT_EQ(fake.calls.back(), "setEnvelopePage 4");
}

// What the editor hands over is staged: the audio thread's own state (the reverb's running algorithm,
// the LFO table the voices read, the parameter snapshot) changes only when the next block takes it.
TEST(EngineControl, HandOversReachTheAudioThreadAtTheNextBlockOnly)
{
    ProcessorRig rig;
    auto& processor = *rig.processor;
    EngineControl& engine = processor;
    auto renderBlock = [&] { rig.render(512.0 / rig.sampleRate, {}); };
    // Rendering once first means each case's before value reflects state that a block has already
    // taken.
    renderBlock();

    const struct
    {
        const char* what;
        std::function<void()> handOver;
        std::function<double()> audioThreadState;
    } cases[] = {
        {"reverb tone with another algorithm",
         [&] {
             // The tone is picked from the algorithm now applied, so the request differs from what
             // is running. Without that, the check after the block could see no change.
             engine.setReverbTone(
                 processor.getReverb().getAppliedAlgorithm() == 2 ? 2 /* Bright */ : 1 /* Dark */);
         },
         [&] { return (double)processor.getReverb().getAppliedAlgorithm(); }},
        {"LFO shape with rebuild", [&] { engine.setLfoShape((engine.getLfoShape(2) + 1) % 4, 2, true); },
         [&] { return (double)(std::uintptr_t)processor.getLfoShapes().getBlockTable(); }},
        {"parameter", [&] { engine.getHostParameter(ParameterIndex::air)->setValueNotifyingHost(0.125f); },
         [&] { return (double)processor.getParameterSnapshot()[ParameterIndex::air]; }},
        {"preset state",
         [&]
         {
             juce::MemoryBlock state;
             engine.writePresetState(state);
             const float quarter = 0.25f;
             // The bytes at nose × wordBytes are overwritten with 0.25, which makes the read-back
             // state differ from the written one in that parameter.
             std::memcpy(static_cast<char*>(state.getData()) + ParameterIndex::nose * StateBlock::wordBytes,
                         &quarter, 4);
             engine.readPresetState(state.getData(), (int)state.getSize());
         },
         [&] { return (double)processor.getParameterSnapshot()[ParameterIndex::nose]; }},
    };

    for (const auto& c : cases)
    {
        const double before = c.audioThreadState();
        c.handOver();
        // Equal before the render shows the change is staged, and unequal after it shows the next
        // block took it.
        EXPECT_EQ(c.audioThreadState(), before) << c.what;
        renderBlock();
        EXPECT_NE(c.audioThreadState(), before) << c.what;
    }
}
