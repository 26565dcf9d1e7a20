#pragma once

#include <vector>

// Fourier transform of real signals of a power-of-two length N (at least 8), as the room's
// convolver uses it: a real signal in, its N / 2 + 1 non-negative-frequency bins out as separate
// real and imaginary arrays, and back.
//
// The N real samples are taken as N / 2 complex ones (even samples real, odd imaginary), transformed
// by an iterative radix-2 FFT over split real and imaginary arrays (four butterflies per Float4 from
// the third pass on), and the two interleaved half spectra are then untangled into the real
// signal's spectrum. Twiddles, bit-reversal table and scratch are built by prepare; forward and
// inverse neither allocate nor lock.
class RealFft
{
public:
    // Builds the tables for transforms of `size` samples (a power of two, at least 8).
    void prepare(int size);

    int getSize() const noexcept { return size; }
    int getNumBins() const noexcept { return size / 2 + 1; }

    // X[k] = sum over n of x[n] e^(-2 pi i k n / N), for k = 0 .. N / 2.
    void forward(const float* signal, float* real, float* imag) noexcept;

    // The exact inverse of forward (scaled by 1 / N): N samples from N / 2 + 1 bins. The imaginary
    // parts of bins 0 and N / 2 are ignored.
    void inverse(const float* real, const float* imag, float* signal) noexcept;

private:
    // The butterflies over the bit-reversed work arrays, with conjugate twiddles when inverse.
    void runPasses(bool inverse) noexcept;

    int size = 0, half = 0;
    std::vector<int> bitReversed;
    // Per pass of butterfly span h (1, 2, 4 .. half / 2), h twiddles e^(-i pi j / h), stored from offset h.
    std::vector<float> twiddleReal, twiddleImagForward, twiddleImagInverse;
    // e^(-2 pi i k / N) for k = 0 .. N / 4, untangling the half spectra.
    std::vector<float> untangleReal, untangleImag;
    std::vector<float> workReal, workImag;
};
