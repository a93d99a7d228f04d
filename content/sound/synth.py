"""The sample game's sounds, synthesised from a fixed seed: short effects under td/data/sound/
and two loopable music tracks under td/data/music/.

The effects cover every way the game decodes a sound: 16-bit mono WAV at 44,100 Hz, 8-bit
stereo WAV at 22,050 Hz and mono Ogg Vorbis. The music is stereo Ogg Vorbis of about 30 s
whose notes ring over the end into its start, so that the track loops without a seam. Ogg
files are encoded by oggenc (vorbis-tools) with a fixed serial number, so a run repeats its
bytes.
"""
import array
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile
import wave
import zlib

from art.output import ContentError

RATE = 44100
# Peaks the files are mastered to. The game mixes music and several effects at once by plain
# addition: these leave the headroom for a busy moment (the music under two or three effects)
# to stay below full scale, where the mixer's limiter would have to step in.
EFFECT_PEAK = 0.3
MUSIC_PEAK = 0.3
TABLE_SIZE = 4096
MASK = TABLE_SIZE - 1


def _table(harmonics):
    """One cycle of a sum of sines: [(harmonic, amplitude)], peak 1."""
    t = [sum(a * math.sin(2 * math.pi * h * i / TABLE_SIZE) for h, a in harmonics) for i in range(TABLE_SIZE)]
    peak = max(abs(v) for v in t)
    return [v / peak for v in t]


SINE = _table([(1, 1.0)])
# Band-limited: no harmonic above about 5 kHz for the notes used, so nothing aliases.
TRIANGLE = _table([(k, (-1) ** (k // 2) / (k * k)) for k in range(1, 12, 2)])
SOFT_SQUARE = _table([(k, 1.0 / k) for k in range(1, 10, 2)])
BASS = _table([(1, 1.0), (2, 0.35), (3, 0.12)])


def hz(midi):
    return 440.0 * 2.0 ** ((midi - 69) / 12.0)


def note(table, freq, frames, attack, decay, rate=RATE, sustain=0.0, release=0):
    """A note: linear attack over `attack` frames, then an exponential fall with time constant
    `decay` seconds towards `sustain`, the last `release` frames fading to 0."""
    attack = max(1, min(attack, frames))
    fall = math.exp(-1.0 / (decay * rate))
    env = [i / attack for i in range(attack)]
    env += [sustain + (1.0 - sustain) * fall ** k for k in range(1, frames - attack + 1)]
    if release:
        tail = frames - release
        env[tail:] = [e * (frames - i) / release for i, e in enumerate(env[tail:], tail)]
    step = freq * TABLE_SIZE / rate
    return [table[int(i * step) & MASK] * e for i, e in enumerate(env)]


def noise(rng, frames, decay, rate=RATE, bright=1.0):
    """Seeded white noise, falling with time constant `decay` s; `bright` < 1 smooths it."""
    out = [0.0] * frames
    fall = math.exp(-1.0 / (decay * rate))
    env, last = 1.0, 0.0
    for i in range(frames):
        last += (rng.uniform(-1.0, 1.0) - last) * bright
        out[i] = last * env
        env *= fall
    return out


def sweep(table, f0, f1, frames, decay, rate=RATE):
    """A note whose pitch glides exponentially from f0 to f1."""
    out = [0.0] * frames
    fall = math.exp(-1.0 / (decay * rate))
    ratio = (f1 / f0) ** (1.0 / frames)
    freq, env, phase = f0, 1.0, 0.0
    for i in range(frames):
        out[i] = table[int(phase) & MASK] * env
        phase += freq * TABLE_SIZE / rate
        freq *= ratio
        env *= fall
    return out


class Mix:
    """A stereo buffer; what is added past its end wraps to its start (the loop)."""

    def __init__(self, frames):
        self.frames = frames
        self.left = [0.0] * frames
        self.right = [0.0] * frames

    def add(self, start, samples, gain=1.0, pan=0.0):
        angle = (pan + 1.0) * math.pi / 4  # equal power, -1 left .. 1 right
        gl, gr = gain * math.cos(angle), gain * math.sin(angle)
        n = self.frames
        while samples:
            start %= n
            part, samples = samples[:n - start], samples[n - start:]
            end = start + len(part)
            self.left[start:end] = [a + s * gl for a, s in zip(self.left[start:end], part)]
            self.right[start:end] = [a + s * gr for a, s in zip(self.right[start:end], part)]
            start = end

    def tiled(self, times):
        out = Mix(self.frames * times)
        out.left = self.left * times
        out.right = self.right * times
        return out

    def interleaved(self):
        flat = [0.0] * (2 * self.frames)
        flat[0::2] = self.left
        flat[1::2] = self.right
        return flat

    def normalised(self, peak):
        top = max(max(map(abs, self.left)), max(map(abs, self.right)))
        scale = peak / top if top else 0.0
        self.left = [v * scale for v in self.left]
        self.right = [v * scale for v in self.right]
        return self


# --------------------------------------------------------------------------- writing

def _pcm16(values):
    if max(map(abs, values), default=0.0) > 1.0:
        values = [max(-1.0, min(1.0, v)) for v in values]
    ints = array.array("h", [int(v * 32767.0 + 32768.5) - 32768 for v in values])  # rounded
    if sys.byteorder != "little":
        ints.byteswap()
    return ints.tobytes()


def write_wav(path, channels, rate, bits, flat):
    """`flat`: interleaved samples in [-1, 1]."""
    if bits == 8:
        data = bytes(round(128 + max(-1.0, min(1.0, v)) * 127) for v in flat)
    else:
        data = _pcm16(flat)
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(bits // 8)
        w.setframerate(rate)
        w.writeframes(data)


def _serial(name):
    return zlib.crc32(name.encode("utf-8")) & 0x7FFFFFFF


def write_ogg(path, name, channels, samples, quality):
    oggenc = shutil.which("oggenc")
    if not oggenc:
        raise ContentError("oggenc not found: install vorbis-tools")
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "source.wav")
        write_wav(source, channels, RATE, 16, samples)
        result = subprocess.run([oggenc, "-Q", "-q", str(quality), "-s", str(_serial(name)), "-o", path, source],
                                capture_output=True, text=True)
    if result.returncode != 0:
        raise ContentError("oggenc failed on %s: %s" % (name, result.stderr.strip()))


# --------------------------------------------------------------------------- effects

def click(rng):
    n = int(0.04 * RATE)
    tone = note(SINE, 1760, n, 20, 0.008)
    tick = noise(rng, n, 0.002)
    return [0.7 * a + 0.3 * b for a, b in zip(tone, tick)]


def coin(rng):
    n = int(0.3 * RATE)
    first = note(SOFT_SQUARE, hz(88), n, 30, 0.05)
    second = [0.0] * int(0.07 * RATE) + note(SOFT_SQUARE, hz(93), n - int(0.07 * RATE), 30, 0.08)
    return [0.35 * (a + b) for a, b in zip(first, second)]


def hit(rng):
    n = int(0.14 * RATE)
    thump = sweep(SINE, 320, 90, n, 0.04)
    crack = noise(rng, n, 0.02, bright=0.5)
    return [0.7 * a + 0.4 * b for a, b in zip(thump, crack)]


def build(rng, rate=22050):
    """Two hammer knocks, the second one to the right: stereo, 22,050 Hz."""
    n = int(0.45 * rate)
    knock = [0.8 * a + 0.5 * b for a, b in zip(sweep(SINE, 180, 70, n // 3, 0.05, rate),
                                                 noise(rng, n // 3, 0.03, rate, bright=0.3))]
    gap = int(0.2 * rate)
    left = knock + [0.0] * (n - len(knock))
    right = [0.5 * v for v in left]
    for i, v in enumerate(knock):
        left[gap + i] += 0.5 * v
        right[gap + i] += v
    flat = [0.0] * (2 * n)
    flat[0::2] = left
    flat[1::2] = right
    return flat


def shot(rng):
    n = int(0.2 * RATE)
    zap = sweep(TRIANGLE, 900, 180, n, 0.06)
    hiss = noise(rng, n, 0.03, bright=0.8)
    return [0.6 * a + 0.25 * b for a, b in zip(zap, hiss)]


def arpeggio(notes, spacing, length):
    n = int(length * RATE)
    out = [0.0] * n
    for k, midi in enumerate(notes):
        start = int(k * spacing * RATE)
        for i, v in enumerate(note(SOFT_SQUARE, hz(midi), n - start, 200, 0.35, release=2000)):
            out[start + i] += 0.3 * v
    return out


def win(rng):
    return arpeggio([72, 76, 79, 84, 88], 0.12, 1.4)


def lose(rng):
    return arpeggio([69, 65, 62, 57], 0.2, 1.5)


# name, synthesiser, (format, channels, rate, bits)
EFFECTS = [
    ("click.wav", click, ("wav", 1, RATE, 16)),
    ("coin.wav", coin, ("wav", 1, RATE, 16)),
    ("hit.wav", hit, ("wav", 1, RATE, 16)),
    ("build.wav", build, ("wav", 2, 22050, 8)),
    ("shot.ogg", shot, ("ogg", 1, RATE, 16)),
    ("win.ogg", win, ("ogg", 1, RATE, 16)),
    ("lose.ogg", lose, ("ogg", 1, RATE, 16)),
]


# --------------------------------------------------------------------------- music

def _segment(beat, chords, seed, drums):
    """Four bars, one chord each: pad, bass and arpeggio (and drums), ringing over its end."""
    rng = random.Random(seed)
    bar = 4 * beat
    mix = Mix(4 * bar)
    for b, chord in enumerate(chords):
        at = b * bar
        for k, midi in enumerate(chord):
            pad = note(TRIANGLE, hz(midi), bar + beat, int(0.25 * RATE), 0.8, sustain=0.6, release=beat)
            mix.add(at, pad, 0.09, pan=(k - 1) * 0.5)
        for step in range(0, 4, 1 if drums else 2):
            mix.add(at + step * beat, note(BASS, hz(chord[0] - 12), beat, 60, 0.25, release=800), 0.35)
        pattern = [chord[0] + 12, chord[1] + 12, chord[2] + 12, chord[1] + 24]
        eighth = beat // 2
        for step in range(8):
            midi = pattern[step % 4] if rng.random() > 0.15 else pattern[0] + 12
            mix.add(at + step * eighth, note(SOFT_SQUARE, hz(midi), beat, 80, 0.12, release=1000),
                    0.07, pan=0.45 if step % 2 else -0.45)
        if drums:
            for step in range(4):
                mix.add(at + step * beat, sweep(SINE, 130, 45, int(0.25 * RATE), 0.09), 0.45)
                if step % 2:
                    snare = [0.6 * a + 0.5 * c for a, c in zip(noise(rng, int(0.18 * RATE), 0.05, bright=0.7),
                                                               note(SINE, 190, int(0.18 * RATE), 20, 0.04))]
                    mix.add(at + step * beat, snare, 0.3, pan=0.1)
                mix.add(at + step * beat + eighth, noise(rng, int(0.05 * RATE), 0.012), 0.12, pan=-0.3)
    return mix


def _melody(mix, beat, chords, seed, start_bar, gain):
    """Half notes on chord tones from a seeded walk, over the bars from `start_bar` on."""
    rng = random.Random(seed)
    bars = mix.frames // (4 * beat)
    for b in range(start_bar, bars):
        chord = chords[b % len(chords)]
        for half in range(2):
            if rng.random() < 0.2:
                continue
            midi = rng.choice(chord) + 24
            mix.add((b * 4 + half * 2) * beat, note(SINE, hz(midi), 2 * beat, 400, 0.6, sustain=0.3, release=beat),
                    gain, pan=rng.uniform(-0.2, 0.2))


# name, beat in frames, chords (MIDI, one per bar), segment repeats, drums, seed
MUSIC = [
    # A minor, 96 beats a minute, 12 bars: 29.997 s.
    ("main_menu.ogg", 27560, [[57, 60, 64], [53, 57, 60], [48, 52, 55], [55, 59, 62]], 3, False, 11),
    # E minor, 128 beats a minute, 16 bars: 29.998 s.
    ("ingame.ogg", 20672, [[52, 55, 59], [48, 52, 55], [50, 54, 57], [47, 50, 54]], 4, True, 23),
]


def music_track(beat, chords, repeats, drums, seed):
    mix = _segment(beat, chords, seed, drums).tiled(repeats)
    _melody(mix, beat, chords, seed + 1, 4, 0.12)
    mix.normalised(MUSIC_PEAK)
    return mix.interleaved()


# --------------------------------------------------------------------------- output

def build_sounds(out):
    """Writes every effect and both tracks through `out` (an art.output.Output)."""
    for name, make, (kind, channels, rate, bits) in EFFECTS:
        rel = "td/data/sound/" + name
        samples = make(random.Random(_serial(name)))  # interleaved
        scale = EFFECT_PEAK / max(map(abs, samples))
        samples = [s * scale for s in samples]
        if kind == "wav":
            write_wav(out.file(rel), channels, rate, bits, samples)
        else:
            write_ogg(out.file(rel), name, channels, samples, 5)
    for name, beat, chords, repeats, drums, seed in MUSIC:
        rel = "td/data/music/" + name
        write_ogg(out.file(rel), name, 2, music_track(beat, chords, repeats, drums, seed), 4)
