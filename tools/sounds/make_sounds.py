#!/usr/bin/env python3
"""Synthesises the program's built-in sounds into a Data folder:
  tools/sounds/make_sounds.py Data
Each sound goes to sounds/QRVLSTK_<code>.wav as 8-bit mono PCM at 11025 Hz.
Movement sounds loop, so their tones and wobbles fit a whole number of cycles
into the sound. Standard library only; running it again writes the same bytes."""

import math
import os
import sys
import wave

RATE = 11025


class Noise:
    """A small linear congruential generator, so the output never depends on
    the Python version."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.state / 2147483648.0 - 1.0


def samples(seconds):
    return int(round(seconds * RATE))


def tone(freq, t, shape="sine"):
    phase = (freq * t) % 1.0
    if shape == "square":
        return 1.0 if phase < 0.5 else -1.0
    if shape == "saw":
        return 2.0 * phase - 1.0
    if shape == "triangle":
        return 4.0 * abs(phase - 0.5) - 1.0
    return math.sin(2.0 * math.pi * phase)


def lowpass_noise(n, seed, smooth):
    """Noise through a one-pole filter; smooth near 1 gives a deep rumble."""
    src = Noise(seed)
    out = []
    y = 0.0
    for _ in range(n):
        y = smooth * y + (1.0 - smooth) * src.next()
        out.append(y)
    peak = max(abs(v) for v in out) or 1.0
    return [v / peak for v in out]


def envelope(i, n, attack=0.01, decay=None):
    """Short attack, then hold, or an exponential decay to silence."""
    t = i / RATE
    a = min(1.0, t / attack) if attack > 0 else 1.0
    if decay is None:
        release = min(1.0, (n - i) / (0.01 * RATE))
        return a * release
    return a * math.exp(-t / decay)


def motor(seconds, base, wobble, shape, noise_mix, seed, smooth=0.9):
    """A looping engine sound: a buzzing tone whose loudness wobbles."""
    n = samples(seconds)
    # Whole cycles over the sound so the loop joins cleanly.
    base = round(base * seconds) / seconds
    wobble = max(1, round(wobble * seconds)) / seconds
    rumble = lowpass_noise(n, seed, smooth)
    out = []
    for i in range(n):
        t = i / RATE
        am = 0.75 + 0.25 * math.sin(2.0 * math.pi * wobble * t)
        v = (1.0 - noise_mix) * tone(base, t, shape) + noise_mix * rumble[i]
        out.append(0.8 * am * v)
    return out


def shot(seconds, decay, smooth, seed, thump=0.0, thump_freq=60.0):
    """A burst of noise that dies away, with an optional low thump."""
    n = samples(seconds)
    burst = lowpass_noise(n, seed, smooth)
    out = []
    for i in range(n):
        t = i / RATE
        v = burst[i] + thump * tone(thump_freq * (1.0 - 0.5 * t / seconds), t)
        out.append(0.9 * envelope(i, n, 0.002, decay) * v / (1.0 + thump))
    return out


def sweep(seconds, f0, f1, shape="sine", decay=None, noise_mix=0.0, seed=1):
    """A tone gliding from f0 to f1."""
    n = samples(seconds)
    rumble = lowpass_noise(n, seed, 0.7) if noise_mix else [0.0] * n
    out = []
    phase = 0.0
    for i in range(n):
        f = f0 + (f1 - f0) * i / n
        phase = (phase + f / RATE) % 1.0
        v = tone(1.0, phase, shape)
        out.append(0.8 * envelope(i, n, 0.005, decay) * ((1.0 - noise_mix) * v + noise_mix * rumble[i]))
    return out


def notes(seq, shape="triangle", gap=0.02):
    """Short notes one after another: (frequency, seconds) pairs."""
    out = []
    for freq, seconds in seq:
        n = samples(seconds)
        for i in range(n):
            out.append(0.7 * envelope(i, n, 0.005, seconds / 2.5) * tone(freq, i / RATE, shape))
        out.extend([0.0] * samples(gap))
    return out


def mix(*parts):
    n = max(len(p) for p in parts)
    out = [0.0] * n
    for p in parts:
        for i, v in enumerate(p):
            out[i] += v
    peak = max(abs(v) for v in out) or 1.0
    return [v / peak * 0.9 for v in out] if peak > 1.0 else out


def pulses(freq, on, off, count, shape="square"):
    out = []
    for _ in range(count):
        n = samples(on)
        out.extend(0.5 * envelope(i, n, 0.003) * tone(freq, i / RATE, shape) for i in range(n))
        out.extend([0.0] * samples(off))
    return out


SOUNDS = {
    # Infantry: footsteps, rifle, a cry.
    "IN_M": lambda: motor(0.8, 5.0, 2.5, "triangle", 0.9, 11, 0.5),
    "IN_F": lambda: shot(0.35, 0.05, 0.3, 12),
    "IN_D": lambda: sweep(0.6, 700, 250, "saw", 0.25, 0.2, 13),
    # Vehicles, aircraft and vessels on the move (looping).
    "AT_MV": lambda: motor(0.8, 70, 5, "saw", 0.4, 21),
    "BO_MV": lambda: motor(1.0, 55, 3, "square", 0.5, 22, 0.95),
    "BO_FIRE": lambda: mix(sweep(0.7, 900, 120, "sine", 0.3), shot(0.7, 0.25, 0.9, 23, 1.0, 50)),
    "FI_MV": lambda: motor(0.8, 180, 6, "saw", 0.3, 24),
    "FI_FIRE": lambda: mix(*[[0.0] * samples(0.06 * k) + shot(0.06, 0.02, 0.2, 25 + k) for k in range(6)]),
    "HE_MV": lambda: motor(0.8, 90, 15, "square", 0.45, 26),
    "ME_DIE": lambda: mix(sweep(0.9, 300, 40, "square", 0.4), shot(0.9, 0.3, 0.85, 27)),
    "PB_MV": lambda: motor(0.8, 110, 4, "saw", 0.5, 28, 0.8),
    "AA_MV": lambda: motor(0.8, 85, 7, "triangle", 0.35, 29),
    "TK_MV": lambda: motor(1.0, 45, 8, "square", 0.55, 30, 0.93),
    "MI_MV": lambda: motor(0.8, 240, 2, "sine", 0.2, 31),
    "SC_MV": lambda: motor(0.8, 130, 10, "triangle", 0.3, 32),
    "ST_FIRE": lambda: mix(sweep(0.5, 200, 1500, "saw", 0.2, 0.5, 33), shot(0.5, 0.15, 0.6, 34)),
    "SHIP_MV": lambda: motor(1.2, 40, 1, "sine", 0.7, 35, 0.97),
    "SHIP2_MV": lambda: motor(1.2, 60, 2, "triangle", 0.6, 36, 0.96),
    "SU_MV": lambda: motor(1.2, 30, 1, "sine", 0.35, 37, 0.98),
    "SD_MV": lambda: motor(0.8, 150, 3, "sine", 0.6, 38, 0.6),
    "SD_FIRE": lambda: sweep(0.4, 1800, 300, "square", 0.12),
    # Game events.
    "SAVE": lambda: notes([(660, 0.12), (880, 0.2)]),
    "CONN": lambda: notes([(523, 0.1), (659, 0.1), (784, 0.18)], "sine"),
    "SCORE": lambda: notes([(784, 0.1), (784, 0.1), (1046, 0.25)], "square"),
    "DISCO": lambda: notes([(784, 0.1), (659, 0.1), (523, 0.2)], "sine"),
    "NUKE": lambda: mix(shot(1.6, 0.6, 0.97, 41, 1.5, 35), sweep(1.6, 120, 20, "saw", 0.5)),
    "NEED_SAVE": lambda: pulses(1000, 0.08, 0.12, 4),
    # Hits and defence fire.
    "BZ_DF": lambda: mix(pulses(320, 0.02, 0.015, 8, "saw"), shot(0.3, 0.1, 0.4, 51)),
    "ASSLT": lambda: mix(*[[0.0] * samples(0.09 * k) + shot(0.12, 0.04, 0.3, 52 + k) for k in range(5)]),
    "AC_HT": lambda: mix(shot(0.4, 0.08, 0.5, 61), sweep(0.4, 1200, 800, "triangle", 0.1)),
    "MT_HT": lambda: mix(shot(0.4, 0.1, 0.4, 62), sweep(0.4, 2400, 1900, "square", 0.06)),
    "LT_DF": lambda: mix(*[[0.0] * samples(0.15 * k) + shot(0.1, 0.03, 0.5, 63 + k) for k in range(3)]),
    "ARTHIT1": lambda: shot(0.9, 0.3, 0.9, 71, 1.2, 45),
    "HA_DF": lambda: mix(*[[0.0] * samples(0.2 * k) + shot(0.25, 0.08, 0.8, 72 + k, 0.5) for k in range(3)]),
}


def wave_bytes(values):
    """8-bit unsigned PCM, silence at 128."""
    return bytes(max(0, min(255, int(round(128 + 127 * max(-1.0, min(1.0, v)))))) for v in values)


def write(path, values):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(1)
        w.setframerate(RATE)
        w.writeframes(wave_bytes(values))


def main(argv):
    if len(argv) != 2:
        print("usage: make_sounds.py <Data folder>", file=sys.stderr)
        return 2
    folder = os.path.join(argv[1], "sounds")
    for code, make in SOUNDS.items():
        write(os.path.join(folder, "QRVLSTK_" + code + ".wav"), make())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
