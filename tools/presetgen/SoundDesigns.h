#pragma once

#include <array>
#include <vector>

// The factory sound designs: one table from which both the embedded preset states and the factory
// preset files are written. Every design starts from the start-up sound (the fallback state) and
// changes the parameters it lists, given as plain values in the units the editor shows.

struct Setting
{
    int parameter;
    float plainValue;
};

namespace WaveletSetIndex
{
enum : int
{
    mixed = 0,
    male = 1,
    female = 2
};
}

namespace ReverbToneIndex
{
enum : int
{
    normal = 0,
    dark = 1,
    bright = 2,
    cold = 3,
    warm = 4,
    boomy = 5
};
}

namespace RoomIndex
{
enum : int
{
    wooden = 0,
    bright = 1,
    spacey = 2,
    songBooth = 3,
    closet = 4
};
}

namespace LfoShape
{
enum : int
{
    sine = 0,
    triangle = 1,
    square = 2,
    saw = 3
};
}

struct Selections
{
    int waveletSet;
    int reverbTone;
    int room;
    std::array<int, 4> lfoShapes; // pitch, vowel, dynamics and gain lanes
    bool legato;
};

struct SoundDesign
{
    const char* resourceName;   // the embedded state is this followed by "_tovi"
    const char* displayName;    // the factory preset's name
    const char* categoryFolder; // below "Factory Presets"
    bool isStartupSound;        // the fallback state itself, taken unchanged
    Selections selections;
    std::vector<Setting> settings;
};

const std::vector<SoundDesign>& soundDesigns();
