#!/usr/bin/env bash
# Generate bounce.wav: a short clean blip for ball hits.
# 80 ms: an 880 Hz sine plus a quieter octave partial, 2 ms half-sine attack,
# exponential decay (sox's logarithmic fade computed over twice the length, so
# about -45 dB is reached at the cut), then a 12 ms half-sine tail to exact zero.
# Output: 16-bit signed PCM WAV, 44100 Hz, stereo (both channels identical).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="$here/bounce.wav"
len=0.080    # final length in seconds
synth=0.160  # length the decay curve is computed over

# Mix the two partials in mono, shape the envelope, then duplicate to stereo.
# -D: no dither, so the silent tail stays exactly zero and both channels match.
sox -D -m \
    -v 0.80 "|sox -r 44100 -c 1 -n -p synth $synth sine 880" \
    -v 0.18 "|sox -r 44100 -c 1 -n -p synth $synth sine 1760" \
    -r 44100 -c 2 -b 16 -e signed-integer "$out" \
    fade l 0 "$synth" "$synth" \
    trim 0 "$len" \
    fade h 0.002 "$len" 0.012 \
    gain -n -3 \
    remix 1 1

echo "make-bounce: wrote $out"
