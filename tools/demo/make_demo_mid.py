#!/usr/bin/env python3
"""Writes examples/demo.mid: a short choir phrase with chords, a legato line over them and controller
moves (modulation wheel and channel pressure), at 90 beats per minute, 480 ticks per beat."""
import struct
import sys

TICKS = 480


def variable_length(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, (value & 0x7F) | 0x80)
        value >>= 7
    return bytes(out)


def track(events):
    """events: (tick, bytes) in any order; returns an MTrk chunk."""
    data = b""
    last = 0
    for tick, message in sorted(events, key=lambda e: e[0]):
        data += variable_length(tick - last) + message
        last = tick
    data += variable_length(0) + b"\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(data)) + data


def note(events, channel, start, length, key, velocity):
    events.append((start, bytes([0x90 | channel, key, velocity])))
    events.append((start + length, bytes([0x80 | channel, key, 64])))


def main(path):
    tempo = [(0, b"\xff\x51\x03" + struct.pack(">I", 666667)[1:]), (0, b"\xff\x03\x04Demo")]

    chords = []
    # A minor, F major, C major, G major, A minor: one bar each, the choir on channel 1.
    progression = [(57, 60, 64), (53, 57, 60), (55, 60, 64), (55, 59, 62), (57, 60, 64)]
    for bar, keys in enumerate(progression):
        for key in keys:
            note(chords, 0, bar * 4 * TICKS, 4 * TICKS - 60, key - 12, 84)
    # The modulation wheel (controller 1) swells over the phrase and falls back.
    for step in range(0, 41):
        tick = step * TICKS // 2
        value = int(127 * (step / 20 if step <= 20 else (40 - step) / 20))
        chords.append((tick, bytes([0xB0, 1, value])))

    line = []
    # A legato line on channel 2 (folded into the same instrument): each note overlaps the next.
    melody = [69, 71, 72, 74, 76, 74, 72, 71, 69, 67, 69, 72, 71, 69]
    start = 2 * TICKS
    for index, key in enumerate(melody):
        length = TICKS + 40 if index < len(melody) - 1 else 3 * TICKS
        note(line, 1, start, length, key, 96)
        start += TICKS
    for step in range(0, 24):
        line.append((2 * TICKS + step * TICKS // 2, bytes([0xD1, min(127, 40 + step * 4)])))

    header = b"MThd" + struct.pack(">IHHH", 6, 1, 3, TICKS)
    with open(path, "wb") as out:
        out.write(header + track(tempo) + track(chords) + track(line))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "examples/demo.mid")
