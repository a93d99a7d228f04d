"""Sound effects and music of the sample game: synthesised here, written as WAV or encoded to
Ogg Vorbis by oggenc (synth.py); read back by the checker (headers.py)."""
