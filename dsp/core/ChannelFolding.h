#pragma once

#include "dsp/core/Float4.h"

// Folding any supported channel layout to a left-right pair and spreading a pair back out, so the
// reverb can work in stereo whatever the output bus. Layouts are named by their channel count:
// 1, 2, 4, 5, 6 and 8 are supported; for any other count both functions do nothing and return false.
// The factors are the shared 0.707, 0.5 and 0.25 vectors (0.707 exactly, not 1/sqrt(2)).

inline bool isFoldableChannelCount(int numChannels) noexcept
{
    switch (numChannels)
    {
        case 1:
        case 2:
        case 4:
        case 5:
        case 6:
        case 8:
            return true;
        default:
            return false;
    }
}

// inputs[0 .. numChannels-1] to left and right.
inline bool foldLayoutToStereo(const Float4* inputs, int numChannels, Float4& left, Float4& right) noexcept
{
    const Float4* c = inputs;
    switch (numChannels)
    {
        case 1:
            left = float4Point707 * c[0];
            right = float4Point707 * c[0];
            return true;
        case 2:
            left = c[0];
            right = c[1];
            return true;
        case 4:
            left = float4Half * (c[0] + c[2]);
            right = float4Half * (c[1] + c[3]);
            return true;
        case 5:
            left = c[0] + float4Point707 * (c[2] + c[3]);
            right = c[1] + float4Point707 * (c[2] + c[4]);
            return true;
        case 6:
            left = c[0] + float4Point707 * (c[2] + c[4]);
            right = c[1] + float4Point707 * (c[2] + c[5]);
            return true;
        case 8:
            left = c[0] + float4Half * (c[2] + c[4] + c[6]);
            right = c[1] + float4Half * (c[2] + c[5] + c[7]);
            return true;
        default:
            return false;
    }
}

// left and right to outputs[0 .. numChannels-1].
inline bool spreadStereoToLayout(const Float4& left, const Float4& right, Float4* outputs,
                                 int numChannels) noexcept
{
    Float4* o = outputs;
    const Float4 mid = float4Half * (left + right);
    switch (numChannels)
    {
        case 1:
            o[0] = float4Point707 * left;
            return true;
        case 2:
            o[0] = left;
            o[1] = right;
            return true;
        case 4:
            o[0] = float4Half * left + float4Quarter * (left + right);
            o[1] = float4Half * right + float4Quarter * (left + right);
            o[2] = left;
            o[3] = right;
            return true;
        case 5:
            o[0] = float4Half * left + float4Half * mid;
            o[1] = float4Half * right + float4Half * mid;
            o[2] = mid;
            o[3] = left;
            o[4] = right;
            return true;
        case 6:
        case 8:
            o[0] = float4Half * left + float4Half * mid;
            o[1] = float4Half * right + float4Half * mid;
            o[2] = mid;
            o[3] = mid;
            o[4] = left;
            o[5] = right;
            if (numChannels == 8)
            {
                o[6] = float4Point707 * left;
                o[7] = float4Point707 * right;
            }
            return true;
        default:
            return false;
    }
}
