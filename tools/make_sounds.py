#!/usr/bin/env python3
"""Synthesises the game's short sounds as 22050 Hz mono 16-bit WAV files.

    python3 tools/make_sounds.py [OUT_DIR]      (default: content/resources/sounds)

Standard library only. The output is the same bytes on every run (fixed noise seed), so the
committed files can be regenerated and compared. Each sound is a few partials or a noise burst
shaped by an attack/decay envelope; every file is 0.1-0.8 s long and peaks at -3 dBFS (the
sound player's per-sound volume makes the frequent ones quiet). The shot comes in takes a little
higher and lower (shot_2 ... shot_5), which the sound player picks from at random per shot.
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


def resample(samples, factor):
    """The same sound `factor` times higher (and shorter), by linear interpolation."""
    n = int(len(samples) / factor)
    out = []
    for i in range(n):
        x = i * factor
        k = int(x)
        a = samples[k]
        b = samples[k + 1] if k + 1 < len(samples) else 0.0
        out.append(a + (b - a) * (x - k))
    return out


def breakable():
    """A bullet's hit: a short dull thunk, so a stream of hits stays a beat."""
    total = 0.12
    return mix(tone(150, 0.0, total, total, amp=1.0, attack=0.002, decay=0.03, glide=-0.5, harmonics=(1.0, 0.35)),
               noise(0.0, 0.03, total, amp=0.45, decay=0.006, seed=7, lowpass=0.7))


def crunch():
    """A block breaking: a low thump under a crackle of grains, each a short noise burst."""
    total = 0.4
    grains = [noise(at, 0.12, total, amp=amp, decay=0.02, seed=20 + k, lowpass=0.35)
              for k, (at, amp) in enumerate([(0.0, 1.0), (0.03, 0.8), (0.07, 0.6), (0.12, 0.45), (0.18, 0.3)])]
    return mix(tone(85, 0.0, 0.3, total, amp=1.1, attack=0.002, decay=0.07, glide=-0.45),
               noise(0.0, total, total, amp=0.5, decay=0.09, seed=19, lowpass=0.8), *grains)


def shot_base():
    """A soft pop: a quick downward chirp over a click."""
    total = 0.11
    return mix(tone(700, 0.0, 0.08, total, amp=0.9, attack=0.001, decay=0.018, glide=-0.55, harmonics=(1.0, 0.4, 0.15)),
               noise(0.0, 0.02, total, amp=0.5, decay=0.004, seed=5, lowpass=0.3))


SHOT_TAKES = {"shot": 1.0, "shot_2": 0.93, "shot_3": 0.965, "shot_4": 1.035, "shot_5": 1.07}


def shot_take(factor):
    # Resampled to pitch, then padded to at least 0.1 s so every take is a whole short file.
    out = resample(shot_base(), factor)
    return out + [0.0] * max(0, int(0.1 * RATE) + 1 - len(out))


def chime(notes, glide):
    """A bell-like arpeggio: each note a few inharmonic partials that ring out."""
    total = 0.5
    parts = [tone(f, 0.07 * k, total - 0.07 * k, total, amp=0.8, attack=0.003, decay=0.14, glide=glide,
                  harmonics=(1.0, 0.0, 0.3, 0.0, 0.12)) for k, f in enumerate(notes)]
    return mix(*parts)


def gate_gain():
    """A gate that adds: a chime rising C6 E6 G6."""
    return chime([1046.5, 1318.5, 1568.0], 0.02)


def gate_loss():
    """A gate that takes away: a chime falling G5 E5 C5, each note sagging."""
    return chime([784.0, 659.25, 523.25], -0.06)


def stickman_lost():
    """Stickmen knocked off: a falling bonk over a soft thud (the gain's "stickman" rises)."""
    total = 0.3
    return mix(tone(420, 0.0, 0.26, total, amp=0.9, attack=0.002, decay=0.08, glide=-0.6, harmonics=(1.0, 0.5, 0.3)),
               tone(95, 0.0, 0.2, total, amp=0.7, attack=0.002, decay=0.05, glide=-0.3),
               noise(0.0, 0.05, total, amp=0.35, decay=0.012, seed=13, lowpass=0.6))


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
    "crunch": crunch, "gate_gain": gate_gain, "gate_loss": gate_loss, "stickman_lost": stickman_lost,
}
SOUNDS.update({name: (lambda f=factor: shot_take(f)) for name, factor in SHOT_TAKES.items()})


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
