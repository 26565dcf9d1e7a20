/*
 * Tests the parameter table and the way the processor publishes it to hosts. The table tests walk
 * every row for index order, defaults inside their ranges and kinds. They also map sample
 * normalised values to plain ones through plainValueFromNormalised and check the identifier text
 * of each index. The processor tests build a processor on a test data folder and compare each
 * published parameter with a JUCE float parameter made from the same row. They also check the
 * processor's name, buses and layouts, and that one block refreshes the parameter snapshot and
 * renders silence when no note plays.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "processor/FennorAudioProcessor.h"
#include "processor/ParameterTable.h"
#include "tests/processor/ProcessorTestSupport.h"

namespace
{
// One expected result of plainValueFromNormalised: the plain value a parameter's normalised value
// must map to.
struct MappingCase
{
    int index;
    float normalised;
    float expectedPlain;
};

// The pitchAdsrWeight rows trace two straight pieces that meet at 0 at the midpoint: 0.25 gives
// half of -0.875 and 0.75 gives half of 3. The other rows check single points on their ranges.
const MappingCase mappingCases[] = {
    {ParameterIndex::pitchAdsrWeight, 0.0f, -0.875f}, {ParameterIndex::pitchAdsrWeight, 0.25f, -0.4375f},
    {ParameterIndex::pitchAdsrWeight, 0.5f, 0.0f},    {ParameterIndex::pitchAdsrWeight, 0.75f, 1.5f},
    {ParameterIndex::pitchAdsrWeight, 1.0f, 3.0f},    {ParameterIndex::dynamics, 1.0f, 0.999f},
    {ParameterIndex::pitchBendRange, 0.1f, 2.4f},     {ParameterIndex::numVoices, 0.5f, 1.5f},
    {ParameterIndex::roomLevel, 1.0f, 3.0f},          {ParameterIndex::pitchLfoRate, 0.0f, 0.1f},
    {ParameterIndex::vowelAdsrWeight, 0.0f, -1.0f},
};
} // namespace

TEST(ParameterTable, RowsAreInIndexOrderWithDefaultsInsideTheirRanges)
{
    for (int i = 0; i < numParameters; ++i)
    {
        const auto& spec = parameterTable[(size_t)i];
        EXPECT_EQ(spec.index, i);
        EXPECT_LE(spec.minValue, spec.defaultValue) << spec.name;
        EXPECT_LE(spec.defaultValue, spec.maxValue) << spec.name;
        // Every row must carry the same text as its name and its description.
        EXPECT_STREQ(spec.name, spec.description);
        EXPECT_NE(spec.kind, ParameterKind::onOff);
    }
    // The loop only rules out the on/off kind, so the stepped rows are checked one by one by
    // index.
    EXPECT_EQ(parameterTable[30].kind, ParameterKind::stepped);
    EXPECT_EQ(parameterTable[45].kind, ParameterKind::stepped);
}

TEST(ParameterTable, PlainValuesFollowTheRangeExceptPitchWeight)
{
    for (const auto& c : mappingCases)
        EXPECT_FLOAT_EQ(plainValueFromNormalised(c.index, c.normalised), c.expectedPlain)
            << "index " << c.index << " at " << c.normalised;

    // Halves round away from zero for consumers of whole numbers: 1.5 voices means two.
    EXPECT_EQ(std::lround(plainValueFromNormalised(ParameterIndex::numVoices, 0.5f)), 2);
}

TEST(ParameterTable, IdentifiersAreIndexFollowedByName)
{
    EXPECT_STREQ(parameterIdentifierText(0), "0Vowel");
    EXPECT_STREQ(parameterIdentifierText(13), "13Gain Attack");
    EXPECT_STREQ(parameterIdentifierText(64), "64Ctrl1 to gain LFO range");
    // Index 65 gets an empty identifier, so the identifiers end at 64.
    EXPECT_STREQ(parameterIdentifierText(65), "");
}

TEST(FennorAudioProcessorFrame, PublishesTheParametersWithTheirRangesAndDefaults)
{
    RecordingNotifier notifier;
    TestDataFolder data({true, false, false});
    FennorAudioProcessor processor({data.getRoot(), &notifier});
    const auto& parameters = processor.getParameters();
    ASSERT_EQ(parameters.size(), numParameters);

    for (int i = 0; i < numParameters; ++i)
    {
        const auto& spec = parameterTable[(size_t)i];
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*>(parameters[i]);
        ASSERT_NE(parameter, nullptr);
        EXPECT_EQ(parameter->getParameterID(), juce::String(parameterIdentifierText(i)));
        EXPECT_EQ(parameter->getVersionHint(), 1);
        EXPECT_EQ(parameter->getName(100), juce::String(spec.name));
        EXPECT_TRUE(parameter->getLabel().isEmpty());
        EXPECT_FLOAT_EQ(parameter->getNormalisableRange().start, spec.minValue);
        EXPECT_FLOAT_EQ(parameter->getNormalisableRange().end, spec.maxValue);
        EXPECT_EQ(parameter->getNormalisableRange().interval, 0.0f);
        // Exact equality: the published default must be the table's normalised default with no
        // rounding.
        EXPECT_EQ(normalisedDefaultOf(parameter), normalisedDefault(i)) << spec.name;

        // Hosts see what a JUCE float parameter with the same arguments would show them.
        juce::AudioParameterFloat reference({parameterIdentifierText(i), 1}, spec.name,
                                            {spec.minValue, spec.maxValue}, spec.defaultValue);
        // The reference is used through the base parameter interface, the calls a host makes, so
        // both answer through the same virtual functions.
        const juce::AudioProcessorParameter& asHostSees = reference;
        EXPECT_EQ(parameter->getNumSteps(), asHostSees.getNumSteps());
        EXPECT_EQ(parameter->isDiscrete(), asHostSees.isDiscrete());
        EXPECT_EQ(parameter->getCategory(), asHostSees.getCategory());
        for (const float v : {0.0f, 0.3f, 1.0f})
        {
            EXPECT_EQ(parameter->getText(v, 0), asHostSees.getText(v, 0)) << spec.name;
            EXPECT_EQ(parameter->getText(v, 4), asHostSees.getText(v, 4)) << spec.name;
        }
        EXPECT_FLOAT_EQ(parameter->getValueForText("0.5"), asHostSees.getValueForText("0.5")) << spec.name;
        EXPECT_NEAR(parameter->convertFrom0to1(normalisedDefaultOf(parameter)), spec.defaultValue, 1e-6f)
            << spec.name;
        // The snapshot holds values mapped by the table, and pitch weight's mapping departs from
        // the linear range. That row therefore expects 0.0 instead of spec.defaultValue.
        EXPECT_NEAR(processor.getParameterSnapshot()[i],
                    i == ParameterIndex::pitchAdsrWeight ? 0.0f : spec.defaultValue, 1e-6f)
            << spec.name;
    }
}

TEST(FennorAudioProcessorFrame, ReportsItsIdentityAndAcceptsOnlyStereo)
{
    RecordingNotifier notifier;
    TestDataFolder data;
    FennorAudioProcessor processor({data.getRoot(), &notifier});
    EXPECT_EQ(processor.getName(), juce::String("Tovi"));
    EXPECT_EQ(processor.getProgramName(0), juce::String());
    EXPECT_EQ(processor.getNumPrograms(), 1);
    EXPECT_EQ(processor.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE(processor.acceptsMidi());
    EXPECT_FALSE(processor.producesMidi());
    EXPECT_EQ(processor.getBusCount(true), 0);
    ASSERT_EQ(processor.getBusCount(false), 1);
    EXPECT_EQ(processor.getBus(false, 0)->getName(), juce::String("Output"));

    for (const auto& set : {juce::AudioChannelSet::mono(), juce::AudioChannelSet::create5point1(),
                            juce::AudioChannelSet::stereo()})
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add(set);
        // Of mono, 5.1 and stereo, only a stereo output is accepted.
        EXPECT_EQ(processor.checkBusesLayoutSupported(layout), set == juce::AudioChannelSet::stereo());
    }
}

TEST(FennorAudioProcessorFrame, BlocksRefreshTheSnapshotAndRenderSilenceWithoutNotes)
{
    RecordingNotifier notifier;
    TestDataFolder data;
    FennorAudioProcessor processor({data.getRoot(), &notifier});
    processor.prepareToPlay(48000.0, 256);

    // After this value change and one block, the snapshot must read 3.0, the table's plain value
    // at 1.0. That shows the block took the new value into the snapshot.
    processor.getParameterObject(ParameterIndex::pitchAdsrWeight)->setValueNotifyingHost(1.0f);
    juce::AudioBuffer<float> buffer(2, 256);
    // The input is filled with 0.5, so a near-zero output on both channels shows the block writes
    // its own output over the buffer instead of passing the input through.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 256; ++i)
            buffer.setSample(c, i, 0.5f);
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);

    EXPECT_FLOAT_EQ(processor.getParameterSnapshot()[ParameterIndex::pitchAdsrWeight], 3.0f);
    EXPECT_LT(buffer.getMagnitude(0, 256), 1e-6f);
}
