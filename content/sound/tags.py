"""The effects that the sound sheet (td/sounds_sheet.csv) names besides the basic ones of
synth.py: interface actions, the five spells, tower shots per tower family, unit hits and deaths
per kind of unit, and bullet impacts per kind of ammo. Short (0.1 to 0.6 s) 16-bit mono WAV at
44,100 Hz, seeded, each family with a sound of its own.
"""
import random

from sound.synth import (EFFECT_PEAK, RATE, SINE, SOFT_SQUARE, TRIANGLE, _serial, hz, noise, note, sweep,
                         write_wav)


def _n(seconds):
    return int(seconds * RATE)


def _mix(*parts):
    """Sums (gain, samples) pairs; the result is as long as the longest."""
    out = [0.0] * max(len(s) for _, s in parts)
    for gain, samples in parts:
        for i, v in enumerate(samples):
            out[i] += gain * v
    return out


def _delayed(seconds, samples):
    return [0.0] * _n(seconds) + samples


def _vibrato(table, freq, frames, depth, rate_hz, decay):
    """A note whose pitch wobbles by `depth` (a ratio) `rate_hz` times a second."""
    out, phase, env = [0.0] * frames, 0.0, 1.0
    fall = 2.718281828 ** (-1.0 / (decay * RATE))
    for i in range(frames):
        wobble = 1.0 + depth * SINE[int(i * rate_hz * 4096 / RATE) & 4095]
        out[i] = table[int(phase) & 4095] * env
        phase += freq * wobble * 4096 / RATE
        env *= fall
    return out


# ---- interface

def upgrade(rng):
    n = _n(0.36)
    return _mix(*[(0.4, _delayed(k * 0.08, note(SOFT_SQUARE, hz(m), n - _n(k * 0.08), 40, 0.08)))
                  for k, m in enumerate((67, 71, 74, 79))])


def spot(rng):
    n = _n(0.3)
    return _mix((0.6, note(SINE, hz(91), n, 20, 0.07)), (0.4, _delayed(0.05, note(SINE, hz(96), n - _n(0.05), 20, 0.09))),
                (0.15, noise(rng, _n(0.02), 0.004)))


def menu_open(rng):
    return _mix((0.7, sweep(TRIANGLE, 400, 900, _n(0.12), 0.06)), (0.2, noise(rng, _n(0.12), 0.04, bright=0.2)))


def menu_close(rng):
    return _mix((0.7, sweep(TRIANGLE, 850, 380, _n(0.12), 0.06)), (0.2, noise(rng, _n(0.12), 0.04, bright=0.2)))


def teleport(rng):
    return _mix((0.6, _vibrato(SINE, 700, _n(0.45), 0.3, 18, 0.2)), (0.25, sweep(SINE, 300, 1600, _n(0.45), 0.25)))


# ---- spells

def spell_fire(rng):
    return _mix((0.7, noise(rng, _n(0.55), 0.2, bright=0.35)), (0.4, sweep(SINE, 160, 60, _n(0.55), 0.2)))


def spell_frost(rng):
    n = _n(0.5)
    return _mix(*[(0.3, _delayed(k * 0.04, note(SINE, hz(m), n - _n(k * 0.04), 10, 0.12)))
                  for k, m in enumerate((96, 100, 103, 108, 103))])


def spell_poison(rng):
    return _mix((0.5, _vibrato(SOFT_SQUARE, 180, _n(0.5), 0.08, 9, 0.2)), (0.3, noise(rng, _n(0.5), 0.15, bright=0.1)))


def spell_roots(rng):
    n = _n(0.5)
    creak = _vibrato(TRIANGLE, 90, n, 0.2, 23, 0.25)
    return _mix((0.7, creak), (0.3, _delayed(0.1, noise(rng, n - _n(0.1), 0.05, bright=0.6))))


def spell_might(rng):
    n = _n(0.6)
    return _mix(*[(0.3, note(SOFT_SQUARE, hz(m), n, 400, 0.25)) for m in (55, 62, 67)] +
                [(0.3, sweep(SINE, 200, 800, n, 0.3))])


# ---- tower shots (the dart family shoots with synth.py's "shot")

def shot_cannon(rng):
    return _mix((0.8, sweep(SINE, 120, 40, _n(0.3), 0.08)), (0.5, noise(rng, _n(0.3), 0.05, bright=0.25)))


def shot_flame(rng):
    return _mix((0.8, noise(rng, _n(0.25), 0.09, bright=0.5)), (0.2, sweep(TRIANGLE, 240, 120, _n(0.25), 0.09)))


def shot_support(rng):
    return _mix((0.6, note(SINE, hz(84), _n(0.25), 30, 0.06)), (0.4, note(SINE, hz(91), _n(0.25), 30, 0.05)))


# ---- units (walkers are hit with synth.py's "hit")

def hit_flyer(rng):
    return _mix((0.5, sweep(TRIANGLE, 600, 300, _n(0.12), 0.04)), (0.4, noise(rng, _n(0.12), 0.03, bright=0.9)))


def die(rng):
    return _mix((0.7, sweep(SOFT_SQUARE, 520, 130, _n(0.3), 0.12)), (0.3, noise(rng, _n(0.3), 0.06, bright=0.4)))


def die_heavy(rng):
    return _mix((0.8, sweep(SINE, 110, 35, _n(0.5), 0.18)), (0.5, noise(rng, _n(0.5), 0.12, bright=0.15)))


def die_flyer(rng):
    return _mix((0.6, sweep(TRIANGLE, 1200, 200, _n(0.4), 0.15)), (0.3, noise(rng, _n(0.4), 0.1, bright=0.7)))


# ---- bullet impacts

def impact_arrow(rng):
    return _mix((0.6, noise(rng, _n(0.08), 0.015, bright=0.9)), (0.5, note(SINE, 900, _n(0.08), 5, 0.02)))


def impact_splash(rng):
    return _mix((0.7, noise(rng, _n(0.2), 0.06, bright=0.3)), (0.3, sweep(SINE, 500, 150, _n(0.2), 0.05)))


def impact_flame(rng):
    return _mix((0.8, noise(rng, _n(0.18), 0.05, bright=0.6)),)


def impact_shell(rng):
    return _mix((0.8, sweep(SINE, 180, 45, _n(0.35), 0.1)), (0.6, noise(rng, _n(0.35), 0.07, bright=0.3)))


def impact_beam(rng):
    return _mix((0.6, note(SOFT_SQUARE, 1300, _n(0.12), 10, 0.04)), (0.3, noise(rng, _n(0.12), 0.03, bright=1.0)))


def impact_spell(rng):
    n = _n(0.3)
    return _mix((0.5, note(SINE, hz(81), n, 20, 0.08)), (0.4, noise(rng, n, 0.05, bright=0.5)))


EFFECTS = [upgrade, spot, menu_open, menu_close, teleport,
           spell_fire, spell_frost, spell_poison, spell_roots, spell_might,
           shot_cannon, shot_flame, shot_support,
           hit_flyer, die, die_heavy, die_flyer,
           impact_arrow, impact_splash, impact_flame, impact_shell, impact_beam, impact_spell]


def build_tag_sounds(out):
    """Writes every effect as td/data/sound/<name>.wav through `out` (an art.output.Output)."""
    for make in EFFECTS:
        name = make.__name__ + ".wav"
        samples = make(random.Random(_serial(name)))
        scale = EFFECT_PEAK / max(map(abs, samples))
        write_wav(out.file("td/data/sound/" + name), 1, RATE, 16, [s * scale for s in samples])
