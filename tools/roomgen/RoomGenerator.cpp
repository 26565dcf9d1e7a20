// Writes the room impulse responses: synthesised stereo rooms, each a direct sound, a cluster of
// early reflections and a decorrelated, exponentially decaying diffuse tail whose high bands die
// faster than its low ones, with a decay and a colour that fit the room's name.
//
// Usage: tovi_roomgen <output folder>

#include "../common/SeededRandom.h"
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr int sampleRate = 44100;
constexpr int channelCount = 2;
constexpr double peakLevel = 0.89; // -1 dBFS

// The diffuse tail is split into four bands at these frequencies; each band decays at its own rate.
constexpr std::array<double, 3> bandEdgesHz{250.0, 1500.0, 6000.0};

struct Peak
{
    double frequencyHz;
    double gainDb;
    double q;
};

struct WavLayout
{
    const char* fileName;
    int bitsPerSample;
    int frames;
    int fileBytes; // a padding chunk makes the file exactly this long
};

struct EarlySound
{
    double directMs;
    double directGain;
    double firstMs; // the reflections arrive between these two times
    double lastMs;
    int count;
    double gain;
    double wallCutoffHz; // absorption of the walls
};

struct DiffuseTail
{
    double onsetMs;
    double gain;
    std::array<double, 4> decaySeconds; // RT60 of the bands, lowest first
    std::array<double, 4> bandLevels;   // starting level of each band
    double width;                       // 0 one tail in both channels, 1 two independent tails
};

struct RoomDesign
{
    WavLayout wav;
    EarlySound early;
    DiffuseTail tail;
    std::array<Peak, 3> colour;
    uint64_t seed;
};

// clang-format off
const RoomDesign rooms[] = {
    // "Wooden": a furnished home office with wooden panels: warm low mids, soft highs.
    {{"home_office.wav", 24, 17064, 103624},
     {1.2, 0.7, 2.5, 28.0, 14, 0.55, 6500.0},
     {6.0, 0.18, {0.45, 0.38, 0.26, 0.14}, {1.0, 0.85, 0.45, 0.2}, 0.85},
     {{{220.0, 3.0, 1.2}, {480.0, 2.0, 1.5}, {3500.0, -2.5, 0.8}}},
     0x0ff1ceu},
    // "Bright": hard walls and glass: reflections keep their highs, a presence lift.
    {{"bright_room.wav", 16, 12352, 50606},
     {1.0, 0.65, 2.0, 22.0, 16, 0.6, 14000.0},
     {5.0, 0.2, {0.32, 0.3, 0.26, 0.19}, {0.8, 0.9, 0.85, 0.6}, 0.9},
     {{{180.0, -2.0, 0.9}, {4500.0, 3.5, 0.9}, {9000.0, 2.0, 0.7}}},
     0xb219u},
    // "Spacey": a large, hall-like room: late first reflections, a long and wide tail.
    {{"large_room.wav", 16, 20384, 82874},
     {3.5, 0.5, 9.0, 70.0, 18, 0.45, 9000.0},
     {18.0, 0.22, {0.85, 0.8, 0.6, 0.35}, {1.0, 0.9, 0.6, 0.3}, 1.0},
     {{{350.0, 1.0, 1.0}, {2500.0, 1.0, 0.8}, {10000.0, -3.0, 0.7}}},
     0x1a29eu},
    // "Song Booth": a treated vocal studio: short, even and fairly dead.
    {{"studio.wav", 16, 10792, 44354},
     {0.8, 0.8, 1.5, 12.0, 8, 0.35, 8000.0},
     {3.0, 0.12, {0.24, 0.2, 0.16, 0.1}, {0.9, 0.9, 0.6, 0.3}, 0.8},
     {{{150.0, -1.5, 0.9}, {1200.0, 0.5, 1.0}, {8000.0, -1.5, 0.7}}},
     0x57d10u},
    // "Closet": a small room full of clothes: boxy low mids, the highs soaked up.
    {{"small_booth.wav", 24, 12874, 78440},
     {0.5, 0.75, 0.8, 7.0, 16, 0.7, 3200.0},
     {1.5, 0.2, {0.24, 0.18, 0.1, 0.05}, {1.2, 0.9, 0.3, 0.1}, 0.6},
     {{{320.0, 5.0, 1.4}, {700.0, 2.0, 1.8}, {4000.0, -5.0, 0.7}}},
     0xc105e7u},
    // A vocal booth: small and slightly live.
    {{"booth.wav", 24, 15610, 94876},
     {0.6, 0.75, 1.0, 10.0, 12, 0.5, 7000.0},
     {2.0, 0.16, {0.32, 0.28, 0.2, 0.12}, {1.0, 0.9, 0.55, 0.25}, 0.75},
     {{{250.0, 2.0, 1.2}, {2000.0, 0.5, 1.0}, {7000.0, -2.0, 0.7}}},
     0xb0074u},
};
// clang-format on

using Random = SeededRandom;

double onePoleCoefficient(double cutoffHz)
{
    return 1.0 - std::exp(-2.0 * pi * cutoffHz / sampleRate);
}

std::vector<double> lowPass(const std::vector<double>& in, double cutoffHz)
{
    const double a = onePoleCoefficient(cutoffHz);
    std::vector<double> out(in.size());
    double state = 0.0;
    for (size_t i = 0; i < in.size(); ++i)
    {
        state += a * (in[i] - state);
        out[i] = state;
    }
    return out;
}

struct Biquad
{
    double b0, b1, b2, a1, a2;

    void process(std::vector<double>& signal) const
    {
        double z1 = 0.0, z2 = 0.0;
        for (double& x : signal)
        {
            const double y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            x = y;
        }
    }
};

Biquad peakFilter(const Peak& peak)
{
    const double a = std::pow(10.0, peak.gainDb / 40.0);
    const double w = 2.0 * pi * peak.frequencyHz / sampleRate;
    const double alpha = std::sin(w) / (2.0 * peak.q);
    const double a0 = 1.0 + alpha / a;
    return {(1.0 + alpha * a) / a0, -2.0 * std::cos(w) / a0, (1.0 - alpha * a) / a0, -2.0 * std::cos(w) / a0,
            (1.0 - alpha / a) / a0};
}

Biquad highPass(double cutoffHz, double q)
{
    const double w = 2.0 * pi * cutoffHz / sampleRate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    const double c = std::cos(w);
    return {(1.0 + c) / 2.0 / a0, -(1.0 + c) / a0, (1.0 + c) / 2.0 / a0, -2.0 * c / a0, (1.0 - alpha) / a0};
}

Biquad lowPassFilter(double cutoffHz, double q)
{
    const double w = 2.0 * pi * cutoffHz / sampleRate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    const double c = std::cos(w);
    return {(1.0 - c) / 2.0 / a0, (1.0 - c) / a0, (1.0 - c) / 2.0 / a0, -2.0 * c / a0, (1.0 - alpha) / a0};
}

// Linkwitz-Riley crossovers (two Butterworth sections, 24 dB per octave): the bands barely overlap,
// so each keeps its own decay.
constexpr double butterworthQ = 0.70710678118654752;

void crossoverLowPass(std::vector<double>& signal, double cutoffHz)
{
    lowPassFilter(cutoffHz, butterworthQ).process(signal);
    lowPassFilter(cutoffHz, butterworthQ).process(signal);
}

void crossoverHighPass(std::vector<double>& signal, double cutoffHz)
{
    highPass(cutoffHz, butterworthQ).process(signal);
    highPass(cutoffHz, butterworthQ).process(signal);
}

// The diffuse tail of one channel: noise split into bands that each decay exponentially.
std::vector<double> diffuseTail(const RoomDesign& room, const std::vector<double>& noise)
{
    const size_t n = noise.size();
    std::vector<double> tail(n, 0.0);
    for (size_t band = 0; band < 4; ++band)
    {
        std::vector<double> part = noise;
        if (band > 0)
            crossoverHighPass(part, bandEdgesHz[band - 1]);
        if (band < bandEdgesHz.size())
            crossoverLowPass(part, bandEdgesHz[band]);
        const double rate = std::log(1000.0) / room.tail.decaySeconds[band];
        for (size_t i = 0; i < n; ++i)
            tail[i] += room.tail.bandLevels[band] * part[i] * std::exp(-rate * (double)i / sampleRate);
    }

    // The tail builds up after the first reflections rather than starting at full density.
    const double onset = room.tail.onsetMs * 0.001 * sampleRate;
    for (size_t i = 0; i < n; ++i)
    {
        const double t = (double)i;
        tail[i] *= room.tail.gain * (t < onset * 0.25 ? 0.0 : 1.0 - std::exp(-(t - onset * 0.25) / onset));
    }
    return tail;
}

std::vector<double> earlyReflections(const RoomDesign& room, Random& random, size_t frames)
{
    std::vector<double> early(frames, 0.0);
    for (int k = 0; k < room.early.count; ++k)
    {
        const double ms = room.early.firstMs +
                          (room.early.lastMs - room.early.firstMs) * (0.5 + 0.5 * random.nextUniform());
        const double position = ms * 0.001 * sampleRate;
        const double distanceLoss = room.early.firstMs / std::max(ms, room.early.firstMs);
        const double gain = room.early.gain * distanceLoss * (0.55 + 0.45 * random.nextUniform()) *
                            (random.nextUniform() < 0.0 ? -1.0 : 1.0);
        // Place the reflection between two samples.
        const size_t index = (size_t)position;
        const double frac = position - (double)index;
        if (index + 1 < frames)
        {
            early[index] += gain * (1.0 - frac);
            early[index + 1] += gain * frac;
        }
    }
    return lowPass(early, room.early.wallCutoffHz);
}

std::array<std::vector<double>, channelCount> renderRoom(const RoomDesign& room)
{
    const size_t frames = (size_t)room.wav.frames;
    Random random{room.seed};

    std::array<std::vector<double>, channelCount> noise;
    for (auto& channel : noise)
    {
        channel.resize(frames);
        for (double& x : channel)
            x = random.nextGaussian();
    }
    // Width blends the two noise sources: fully independent at 1, one shared source at 0.
    const double shared = 0.5 * (1.0 - room.tail.width);
    std::array<std::vector<double>, channelCount> mixed = noise;
    for (size_t i = 0; i < frames; ++i)
    {
        mixed[0][i] = (1.0 - shared) * noise[0][i] + shared * noise[1][i];
        mixed[1][i] = (1.0 - shared) * noise[1][i] + shared * noise[0][i];
    }

    std::array<std::vector<double>, channelCount> out;
    for (int c = 0; c < channelCount; ++c)
    {
        std::vector<double> ir = diffuseTail(room, mixed[(size_t)c]);
        const std::vector<double> early = earlyReflections(room, random, frames);
        for (size_t i = 0; i < frames; ++i)
            ir[i] += early[i];

        // The direct sound, a hair later on one side.
        const double directPosition = (room.early.directMs + (c == 0 ? 0.0 : 0.15)) * 0.001 * sampleRate;
        const size_t d = (size_t)directPosition;
        const double frac = directPosition - (double)d;
        ir[d] += room.early.directGain * (1.0 - frac);
        ir[d + 1] += room.early.directGain * frac;

        for (const Peak& peak : room.colour)
            peakFilter(peak).process(ir);
        highPass(40.0, 0.7).process(ir);

        // A short fade so the response ends in silence, however long its tail would ring.
        const size_t fade = frames / 12;
        for (size_t i = 0; i < fade; ++i)
            ir[frames - fade + i] *= 0.5 + 0.5 * std::cos(pi * (double)(i + 1) / (double)fade);
        out[(size_t)c] = std::move(ir);
    }

    double peak = 0.0;
    for (const auto& channel : out)
        for (double x : channel)
            peak = std::max(peak, std::abs(x));
    for (auto& channel : out)
        for (double& x : channel)
            x *= peakLevel / peak;
    return out;
}

void putU16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back((uint8_t)v);
    out.push_back((uint8_t)(v >> 8));
}

void putU32(std::vector<uint8_t>& out, uint32_t v)
{
    putU16(out, v & 0xffff);
    putU16(out, v >> 16);
}

void putTag(std::vector<uint8_t>& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}

bool encodeWav(const RoomDesign& room, const std::array<std::vector<double>, channelCount>& ir,
               std::vector<uint8_t>& bytes)
{
    constexpr uint32_t headerBytes = 12 + 24 + 8 + 8; // RIFF, fmt, padding and data chunk headers
    const uint32_t bytesPerSample = (uint32_t)room.wav.bitsPerSample / 8;
    const uint32_t dataBytes = (uint32_t)room.wav.frames * channelCount * bytesPerSample;
    if ((uint32_t)room.wav.fileBytes < headerBytes + dataBytes)
        return false;
    const uint32_t paddingBytes = (uint32_t)room.wav.fileBytes - headerBytes - dataBytes;
    if (paddingBytes % 2 != 0)
        return false;

    putTag(bytes, "RIFF");
    putU32(bytes, (uint32_t)room.wav.fileBytes - 8);
    putTag(bytes, "WAVE");
    putTag(bytes, "fmt ");
    putU32(bytes, 16);
    putU16(bytes, 1); // integer PCM
    putU16(bytes, channelCount);
    putU32(bytes, sampleRate);
    putU32(bytes, sampleRate * channelCount * bytesPerSample);
    putU16(bytes, channelCount * bytesPerSample);
    putU16(bytes, (uint32_t)room.wav.bitsPerSample);
    putTag(bytes, "JUNK");
    putU32(bytes, paddingBytes);
    bytes.insert(bytes.end(), paddingBytes, 0);
    putTag(bytes, "data");
    putU32(bytes, dataBytes);

    const double fullScale = std::ldexp(1.0, room.wav.bitsPerSample - 1) - 1.0;
    Random dither{room.seed ^ 0xd17e4u};
    for (int i = 0; i < room.wav.frames; ++i)
    {
        for (int c = 0; c < channelCount; ++c)
        {
            // Triangular dither of one step keeps the quiet end of the tail from turning into
            // truncation distortion at 16 bits.
            const double noise = 0.5 * (dither.nextUniform() + dither.nextUniform());
            const double value =
                std::clamp(std::round(ir[(size_t)c][(size_t)i] * fullScale + noise), -fullScale, fullScale);
            const uint32_t word = (uint32_t)(int32_t)value;
            for (uint32_t b = 0; b < bytesPerSample; ++b)
                bytes.push_back((uint8_t)(word >> (8 * b)));
        }
    }
    return bytes.size() == (size_t)room.wav.fileBytes;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    std::error_code error;
    std::filesystem::create_directories(folder, error);

    for (const RoomDesign& room : rooms)
    {
        std::vector<uint8_t> bytes;
        if (!encodeWav(room, renderRoom(room), bytes))
        {
            std::fprintf(stderr, "tovi_roomgen: %s does not fit its size\n", room.wav.fileName);
            return 1;
        }
        const std::string path = (folder / room.wav.fileName).string();
        FILE* file = std::fopen(path.c_str(), "wb");
        bool ok = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        if (file != nullptr)
            ok = (std::fclose(file) == 0) && ok;
        if (!ok)
        {
            std::fprintf(stderr, "tovi_roomgen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    std::printf("tovi_roomgen: wrote the room impulse responses\n");
    return 0;
}
