/*
 * Names, as integer constants, the positions in the snapshot array of the parameters the voices
 * read.
 */
#pragma once

// The voices read the processor's parameter snapshot as a plain array of
// numParameters floats (plain values, table order). dsp/ includes nothing
// from processor/, so the indices the voices use are named here; they must
// match the rows of processor/ParameterTable.h.
namespace VoiceParameters
{
// This is the length of the snapshot array, and every index below must stay under it.
constexpr int numParameters = 65;

constexpr int vowel = 0;
constexpr int dynamics = 1;
constexpr int voiceFluctuation = 2;
constexpr int pitchLfoRange = 3;
constexpr int pitchLfoRate = 4;
constexpr int vowelLfoRange = 5;
constexpr int vowelLfoRate = 6;
constexpr int dynamicsLfoRange = 7;
constexpr int dynamicsLfoRate = 8;
constexpr int gainLfoRange = 9;
constexpr int gainLfoRate = 10;
constexpr int gainAttackCurve = 11;
constexpr int gainReleaseCurve = 12;
constexpr int gainAttack = 13;
constexpr int gainDecay = 14;
constexpr int gainSustain = 15;
constexpr int envelopeRelease = 16;
constexpr int pitchAttackCurve = 17;
constexpr int pitchReleaseCurve = 18;
constexpr int pitchAttack = 19;
constexpr int pitchAdsrWeight = 20;
constexpr int vowelAttackCurve = 21;
constexpr int vowelReleaseCurve = 22;
constexpr int vowelAttack = 23;
constexpr int vowelAdsrWeight = 24;
constexpr int dynamicsAttackCurve = 25;
constexpr int dynamicsReleaseCurve = 26;
constexpr int dynamicsAttack = 27;
constexpr int dynamicsAdsrWeight = 28;
constexpr int pitchBendAttack = 29;
constexpr int pitchBendRange = 30;
constexpr int velocityVowelMod = 31;
constexpr int velocityDynamicsMod = 32;
constexpr int velocityGainMod = 33;
constexpr int ctrl2VowelMod = 34;
constexpr int ctrl2DynamicsMod = 35;
constexpr int ctrl2GainMod = 36;
constexpr int ctrl2Attack = 37;
constexpr int ctrl1VowelMod = 38;
constexpr int ctrl1DynamicsMod = 39;
constexpr int ctrl1GainMod = 40;
constexpr int ctrl1Attack = 41;
constexpr int voiceRandomness = 42;
// numVoices is a position in the array like the others; the parameter is the value stored there,
// not 43.
constexpr int numVoices = 43;
constexpr int spatialWidth = 44;
constexpr int spatialType = 45;
constexpr int body = 46;
// The numbering jumps from 46 to 54, so positions 47 to 53 have no name here. numParameters still
// counts them, so the array keeps their slots and the later indices keep their places.
constexpr int velocityModGainAttack = 54;
constexpr int velocityModGainRelease = 55;
constexpr int velocityModPitchAttack = 56;
constexpr int velocityModVowelAttack = 57;
constexpr int velocityModDynamicsAttack = 58;
constexpr int legatoPitchGlideTime = 59;
constexpr int legatoVelocityTweenTime = 60;
constexpr int ctrl1ToPitchLfoRange = 61;
constexpr int ctrl1ToVowelLfoRange = 62;
constexpr int ctrl1ToDynamicsLfoRange = 63;
constexpr int ctrl1ToGainLfoRange = 64;
} // namespace VoiceParameters
