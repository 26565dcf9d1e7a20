#include "dsp/core/RealFft.h"

#include <algorithm>
#include <cmath>

#include "dsp/core/Float4.h"

void RealFft::prepare(int newSize)
{
    size = newSize;
    half = size / 2;

    int bits = 0;
    while ((1 << bits) < half)
        ++bits;
    bitReversed.assign((size_t)half, 0);
    for (int i = 0; i < half; ++i)
    {
        int reversed = 0;
        for (int b = 0; b < bits; ++b)
            if ((i >> b) & 1)
                reversed |= 1 << (bits - 1 - b);
        bitReversed[(size_t)i] = reversed;
    }

    // Twiddles in double, rounded once to float.
    const double pi = 3.14159265358979323846;
    twiddleReal.assign((size_t)std::max(half, 1), 0.0f);
    twiddleImagForward.assign(twiddleReal.size(), 0.0f);
    twiddleImagInverse.assign(twiddleReal.size(), 0.0f);
    for (int span = 1; span < half; span *= 2)
        for (int j = 0; j < span; ++j)
        {
            const double angle = -pi * (double)j / (double)span;
            twiddleReal[(size_t)(span + j)] = (float)std::cos(angle);
            twiddleImagForward[(size_t)(span + j)] = (float)std::sin(angle);
            twiddleImagInverse[(size_t)(span + j)] = (float)-std::sin(angle);
        }

    untangleReal.assign((size_t)(size / 4 + 1), 0.0f);
    untangleImag.assign(untangleReal.size(), 0.0f);
    for (int k = 0; k <= size / 4; ++k)
    {
        const double angle = -2.0 * pi * (double)k / (double)size;
        untangleReal[(size_t)k] = (float)std::cos(angle);
        untangleImag[(size_t)k] = (float)std::sin(angle);
    }
    // Exactly -i, so the middle bin's two halves agree.
    untangleReal[(size_t)(size / 4)] = 0.0f;
    untangleImag[(size_t)(size / 4)] = -1.0f;

    workReal.assign((size_t)half, 0.0f);
    workImag.assign((size_t)half, 0.0f);
}

void RealFft::runPasses(bool inverse) noexcept
{
    float* re = workReal.data();
    float* im = workImag.data();

    // Spans 1 and 2 together: a four-point transform per group, its one non-trivial twiddle -+i.
    const float turn = inverse ? 1.0f : -1.0f;
    for (int g = 0; g < half; g += 4)
    {
        const float r0 = re[g] + re[g + 1], i0 = im[g] + im[g + 1];
        const float r1 = re[g] - re[g + 1], i1 = im[g] - im[g + 1];
        const float r2 = re[g + 2] + re[g + 3], i2 = im[g + 2] + im[g + 3];
        const float r3 = re[g + 2] - re[g + 3], i3 = im[g + 2] - im[g + 3];
        // (r3 + i i3) times turn * i.
        const float t3r = -turn * i3, t3i = turn * r3;
        re[g] = r0 + r2;
        im[g] = i0 + i2;
        re[g + 2] = r0 - r2;
        im[g + 2] = i0 - i2;
        re[g + 1] = r1 + t3r;
        im[g + 1] = i1 + t3i;
        re[g + 3] = r1 - t3r;
        im[g + 3] = i1 - t3i;
    }

    for (int span = 4; span < half; span *= 2)
    {
        const float* wr = twiddleReal.data() + span;
        const float* wi = (inverse ? twiddleImagInverse.data() : twiddleImagForward.data()) + span;
        for (int start = 0; start < half; start += 2 * span)
        {
            float* ar = re + start;
            float* ai = im + start;
            float* br = ar + span;
            float* bi = ai + span;
            for (int j = 0; j < span; j += 4)
            {
                const Float4 xr = Float4::load(br + j), xi = Float4::load(bi + j);
                const Float4 cr = Float4::load(wr + j), ci = Float4::load(wi + j);
                const Float4 tr = xr * cr - xi * ci;
                const Float4 ti = xr * ci + xi * cr;
                const Float4 yr = Float4::load(ar + j), yi = Float4::load(ai + j);
                (yr + tr).store(ar + j);
                (yi + ti).store(ai + j);
                (yr - tr).store(br + j);
                (yi - ti).store(bi + j);
            }
        }
    }
}

void RealFft::forward(const float* signal, float* real, float* imag) noexcept
{
    for (int n = 0; n < half; ++n)
    {
        const auto at = (size_t)bitReversed[(size_t)n];
        workReal[at] = signal[2 * n];
        workImag[at] = signal[2 * n + 1];
    }
    runPasses(false);

    // Z = FFT(even + i odd): even's spectrum E[k] = (Z[k] + conj Z[half - k]) / 2, odd's
    // O[k] = (Z[k] - conj Z[half - k]) / 2i, and X[k] = E[k] + w^k O[k], X[half - k] = conj(E[k] - w^k O[k]).
    const float* zr = workReal.data();
    const float* zi = workImag.data();
    real[0] = zr[0] + zi[0];
    imag[0] = 0.0f;
    real[half] = zr[0] - zi[0];
    imag[half] = 0.0f;
    // Four bins k at a time from the bottom, their mirrors m = half - k from the top (reversed).
    const Float4 point5(0.5f);
    int k = 1;
    for (; k + 3 <= half / 2; k += 4)
    {
        const int m = half - k - 3;
        const Float4 zrk = Float4::load(zr + k), zik = Float4::load(zi + k);
        const Float4 zrm = reverseLanes(Float4::load(zr + m)), zim = reverseLanes(Float4::load(zi + m));
        const Float4 er = point5 * (zrk + zrm), ei = point5 * (zik - zim);
        const Float4 orr = point5 * (zik + zim), oi = point5 * (zrm - zrk);
        const Float4 wr = Float4::load(untangleReal.data() + k), wi = Float4::load(untangleImag.data() + k);
        const Float4 tr = wr * orr - wi * oi, ti = wr * oi + wi * orr;
        (er + tr).store(real + k);
        (ei + ti).store(imag + k);
        reverseLanes(er - tr).store(real + m);
        reverseLanes(ti - ei).store(imag + m);
    }
    // The smallest sizes have fewer than four bins on each side.
    for (; k <= half / 2; ++k)
    {
        const int m = half - k;
        const float er = 0.5f * (zr[k] + zr[m]), ei = 0.5f * (zi[k] - zi[m]);
        const float orr = 0.5f * (zi[k] + zi[m]), oi = 0.5f * (zr[m] - zr[k]);
        const float wr = untangleReal[(size_t)k], wi = untangleImag[(size_t)k];
        const float tr = wr * orr - wi * oi, ti = wr * oi + wi * orr;
        real[k] = er + tr;
        imag[k] = ei + ti;
        real[m] = er - tr;
        imag[m] = ti - ei;
    }
}

void RealFft::inverse(const float* real, const float* imag, float* signal) noexcept
{
    // Undo the untangling: E[k] = (X[k] + conj X[half - k]) / 2, O[k] = (X[k] - conj X[half - k]) / (2 w^k),
    // Z[k] = E[k] + i O[k]; the 1 / half of the inverse transform rides along (1 / N in all).
    const float scale = 1.0f / (float)size;
    float* zr = workReal.data();
    float* zi = workImag.data();
    {
        const float er = real[0] + real[half], orr = real[0] - real[half];
        zr[0] = scale * er;
        zi[0] = scale * orr;
    }
    // Four bins at a time as in forward; the results go to their bit-reversed places one by one.
    const Float4 scale4(scale);
    alignas(16) float out[4][4];
    int k = 1;
    for (; k + 3 <= half / 2; k += 4)
    {
        const int m = half - k - 3;
        const Float4 rk = Float4::load(real + k), ik = Float4::load(imag + k);
        const Float4 rm = reverseLanes(Float4::load(real + m)), im = reverseLanes(Float4::load(imag + m));
        const Float4 er = rk + rm, ei = ik - im;
        const Float4 dr = rk - rm, di = ik + im;
        const Float4 wr = Float4::load(untangleReal.data() + k), wi = Float4::load(untangleImag.data() + k);
        const Float4 orr = dr * wr + di * wi, oi = di * wr - dr * wi;
        (scale4 * (er - oi)).store(out[0]);
        (scale4 * (ei + orr)).store(out[1]);
        (scale4 * (er + oi)).store(out[2]);
        (scale4 * (orr - ei)).store(out[3]);
        for (int j = 0; j < 4; ++j)
        {
            const auto atK = (size_t)bitReversed[(size_t)(k + j)];
            zr[atK] = out[0][j];
            zi[atK] = out[1][j];
        }
        // The middle bin is its own mirror: it takes the mirror side's value last, as the one-bin loop does.
        for (int j = 0; j < 4; ++j)
        {
            const auto atM = (size_t)bitReversed[(size_t)(half - k - j)];
            zr[atM] = out[2][j];
            zi[atM] = out[3][j];
        }
    }
    for (; k <= half / 2; ++k)
    {
        const int m = half - k;
        const float er = real[k] + real[m], ei = imag[k] - imag[m];
        const float dr = real[k] - real[m], di = imag[k] + imag[m];
        // (d) times conj(w^k) = d / w^k.
        const float wr = untangleReal[(size_t)k], wi = untangleImag[(size_t)k];
        const float orr = dr * wr + di * wi, oi = di * wr - dr * wi;
        // Z[k] = E + i O, Z[half - k] = conj(E) + i conj(O).
        const auto atK = (size_t)bitReversed[(size_t)k];
        const auto atM = (size_t)bitReversed[(size_t)m];
        zr[atK] = scale * (er - oi);
        zi[atK] = scale * (ei + orr);
        zr[atM] = scale * (er + oi);
        zi[atM] = scale * (orr - ei);
    }
    runPasses(true);
    for (int n = 0; n < half; ++n)
    {
        signal[2 * n] = zr[n];
        signal[2 * n + 1] = zi[n];
    }
}
