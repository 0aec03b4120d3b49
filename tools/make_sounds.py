#!/usr/bin/env python3
"""Synthesises the game's ten short sounds as 22050 Hz mono 16-bit WAV files.

    python3 tools/make_sounds.py [OUT_DIR]      (default: content/resources/sounds)

Standard library only. The output is the same bytes on every run (fixed noise seed), so the
committed files can be regenerated and compared. Each sound is a few partials or a noise burst
shaped by an attack/decay envelope; every file is 0.1-0.8 s long and peaks at -3 dBFS.
"""

import math
import os
import random
import struct
import sys
import wave

RATE = 22050
PEAK = 0.7  # -3 dBFS


def tone(freq, start, length, total, amp=1.0, attack=0.005, decay=None, glide=0.0, harmonics=(1.0,)):
    """A tone of `freq` Hz from `start` for `length` s inside a buffer of `total` s.

    glide: the frequency moves by this factor over the note (0.5 = an octave down).
    decay: exponential decay time constant in s (None: linear fade over the note).
    """
    out = [0.0] * int(total * RATE)
    first = int(start * RATE)
    n = int(length * RATE)
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = freq * (1.0 + glide * (i / n)) if glide else freq
        phase += 2.0 * math.pi * f / RATE
        env = min(1.0, t / attack) if attack > 0 else 1.0
        env *= math.exp(-t / decay) if decay else (1.0 - i / n)
        s = sum(h * math.sin(phase * (k + 1)) for k, h in enumerate(harmonics) if h)
        if first + i < len(out):
            out[first + i] += amp * env * s
    return out


def noise(start, length, total, amp=1.0, decay=0.05, seed=1, lowpass=0.0):
    """A noise burst; lowpass in (0, 1) smooths it (higher = duller)."""
    rng = random.Random(seed)
    out = [0.0] * int(total * RATE)
    first = int(start * RATE)
    prev = 0.0
    for i in range(int(length * RATE)):
        t = i / RATE
        v = rng.uniform(-1.0, 1.0)
        prev = lowpass * prev + (1.0 - lowpass) * v
        if first + i < len(out):
            out[first + i] += amp * prev * math.exp(-t / decay)
    return out


def mix(*parts):
    n = max(len(p) for p in parts)
    out = [0.0] * n
    for p in parts:
        for i, v in enumerate(p):
            out[i] += v
    return out


def fade_out(samples, seconds=0.01):
    """A short fade at the end so no sound stops with a click."""
    n = min(len(samples), int(seconds * RATE))
    for i in range(n):
        samples[len(samples) - n + i] *= 1.0 - (i + 1) / n
    return samples


def normalise(samples):
    top = max(abs(v) for v in samples) or 1.0
    return [v * PEAK / top for v in samples]


def breakable():
    total = 0.25
    return mix(noise(0.0, total, total, amp=1.0, decay=0.05, seed=7, lowpass=0.55),
               tone(110, 0.0, 0.2, total, amp=0.8, decay=0.06, glide=-0.4))


def stickman():
    total = 0.15
    return tone(520, 0.0, total, total, decay=0.06, glide=0.9, harmonics=(1.0, 0.3))


def coin():
    total = 0.35
    return mix(tone(988, 0.0, 0.08, total, amp=0.8, decay=0.05, harmonics=(1.0, 0.2)),
               tone(1319, 0.06, 0.29, total, decay=0.09, harmonics=(1.0, 0.2)))


def upgrade():
    total = 0.5
    notes = [523.25, 659.25, 783.99, 1046.5]
    return mix(*[tone(f, 0.1 * k, total - 0.1 * k, total, amp=0.8, decay=0.12, harmonics=(1.0, 0.25))
                 for k, f in enumerate(notes)])


def deploy():
    total = 0.35
    return mix(tone(330, 0.0, 0.16, total, decay=0.08, harmonics=(1.0, 0.5, 0.25)),
               tone(247, 0.16, 0.19, total, decay=0.09, harmonics=(1.0, 0.5, 0.25)))


def win():
    total = 0.8
    notes = [(523.25, 0.0), (659.25, 0.12), (783.99, 0.24), (1046.5, 0.36)]
    parts = [tone(f, at, total - at, total, amp=0.7, decay=0.25 if f > 1000 else 0.1, harmonics=(1.0, 0.4, 0.15))
             for f, at in notes]
    return mix(*parts)


def lose():
    total = 0.8
    return mix(tone(392, 0.0, 0.25, total, amp=0.8, decay=0.15, harmonics=(1.0, 0.5)),
               tone(330, 0.22, 0.25, total, amp=0.8, decay=0.15, harmonics=(1.0, 0.5)),
               tone(262, 0.44, 0.36, total, amp=0.9, decay=0.2, glide=-0.15, harmonics=(1.0, 0.5)))


def click():
    total = 0.1
    return mix(noise(0.0, 0.02, total, amp=0.6, decay=0.004, seed=3),
               tone(1800, 0.0, 0.05, total, amp=0.8, decay=0.01))


def button():
    total = 0.12
    return tone(880, 0.0, total, total, decay=0.03, glide=-0.2, harmonics=(1.0, 0.3))


def openskin():
    total = 0.6
    notes = [1046.5, 1318.5, 1568.0, 2093.0, 2637.0]
    parts = [tone(f, 0.07 * k, total - 0.07 * k, total, amp=0.6, decay=0.1) for k, f in enumerate(notes)]
    parts.append(noise(0.0, total, total, amp=0.08, decay=0.25, seed=11, lowpass=0.2))
    return mix(*parts)


SOUNDS = {
    "breakable": breakable, "stickman": stickman, "coin": coin, "upgrade": upgrade, "deploy": deploy,
    "win": win, "lose": lose, "click": click, "button": button, "openskin": openskin,
}


def write(path, samples):
    samples = fade_out(normalise(samples))
    frames = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(v * 32767))))) for v in samples)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    out = argv[1] if len(argv) > 1 else os.path.join(here, "..", "content", "resources", "sounds")
    os.makedirs(out, exist_ok=True)
    for name, make in SOUNDS.items():
        samples = make()
        seconds = len(samples) / RATE
        assert 0.1 <= seconds <= 0.8, (name, seconds)
        write(os.path.join(out, name + ".wav"), samples)
        print(f"{name}.wav  {seconds:.2f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
