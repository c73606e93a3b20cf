#!/usr/bin/env bash
# Generate music.ogg: a seamless background loop, synthesised with sox and
# encoded with oggenc.
#
# 8 bars of 4/4 at 140 BPM (one beat = 18900 samples at 44100 Hz, so the loop is
# exactly 604800 samples = 13.714 s). Progression Am | Am | F | F | C | C | G | G.
# Voices: a soft sine pad, a plucked bass on quarter notes, an eighth-note
# arpeggio panned slightly, a soft kick on beats 1 and 3 and a quiet hat on the
# off-beats. Every note ends (decays to zero) inside its own time slot; the mix
# then goes through a reverb whose tail past the loop point is folded back onto
# the start, so the loop repeats without a seam. The file begins 50 ms before
# the first downbeat so its two ends join in a quiet, continuous stretch.
# Output: Ogg Vorbis, 44100 Hz, stereo.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="$here/music.ogg"

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

rate=44100
beat=18900              # samples per beat at 140 BPM
eighth=$((beat / 2))
bar=$((beat * 4))
bars=8
loop=$((bar * bars))

# sox for the pieces: repeatable randomness (-R), 32-bit native sox format.
S() { sox -R "$@"; }

# Chords, two bars each. Tones are semitones relative to A4 (440 Hz).
#              arpeggio tones (close voicing)   bass root  pad tones
chord_arp=(   "0 3 7 12"    "0 3 8 12"    "-2 3 7 10"   "-2 2 5 10" )
chord_root=(  -24           -28           -21           -26 )
chord_pad=(   "-12 -9 -5"   "-16 -12 -9"  "-9 -5 -2"    "-14 -10 -7" )

# ---------------------------------------------------------------------------
# pluck FILE SEMITONES LENGTH_SAMPLES DECAY_FACTOR WAVE [PARTIAL_GAIN]
# A note that fills exactly LENGTH samples: fundamental plus a quieter octave,
# 3 ms attack, exponential decay (sox's log fade spread over DECAY_FACTOR times
# the slot), and a short half-sine fade to exact zero at the end of the slot.
pluck() {
    local f=$1 semi=$2 len=$3 k=$4 wave=$5 pg=${6:-0.25}
    local long=$((len * k))
    S -m -v 0.7 "|sox -R -r $rate -c 1 -n -p synth ${long}s $wave %$semi" \
         -v "$(awk "BEGIN { print 0.7 * $pg }")" "|sox -R -r $rate -c 1 -n -p synth ${long}s sine %$((semi + 12))" \
         -t sox "$f" \
         fade l 0 "${long}s" "${long}s" \
         trim 0 "${len}s" \
         fade h 130s "${len}s" 600s
}

# silence FILE LENGTH_SAMPLES
silence() { S -r "$rate" -c 1 -n -t sox "$1" trim 0 "${2}s"; }

# ---------------------------------------------------------------------------
# Arpeggio: eighth notes over the chord tones, a different figure in each of
# the two bars of a chord.
figA=(0 1 2 3 2 1 2 1)
figB=(3 2 1 2 0 1 2 3)
arp_files=()
n=0
for c in 0 1 2 3; do
    read -r -a tones <<<"${chord_arp[$c]}"
    for fig in A B; do
        if [[ $fig == A ]]; then idx=("${figA[@]}"); else idx=("${figB[@]}"); fi
        for i in "${idx[@]}"; do
            f="$tmp/arp$(printf %03d $n).sox"
            pluck "$f" "${tones[$i]}" "$eighth" 3 triangle 0.35
            arp_files+=("$f"); n=$((n + 1))
        done
    done
done
S "${arp_files[@]}" -t sox "$tmp/arp.sox"

# Bass: quarter notes, root-root-fifth-octave(ish) figure, sine with a little
# triangle bite from its octave partial.
bass_fig=(0 0 7 12 0 0 7 5)
bass_files=()
n=0
for c in 0 1 2 3; do
    root=${chord_root[$c]}
    for i in "${bass_fig[@]}"; do
        f="$tmp/bass$(printf %03d $n).sox"
        pluck "$f" $((root + i)) "$beat" 2 sine 0.30
        bass_files+=("$f"); n=$((n + 1))
    done
done
S "${bass_files[@]}" -t sox "$tmp/bass.sox"

# Pad: each chord held for two bars as three soft sines with a slow swell in
# and out, finishing at zero at the chord change.
pad_files=()
for c in 0 1 2 3; do
    read -r -a tones <<<"${chord_pad[$c]}"
    f="$tmp/pad$c.sox"
    S "|sox -R -r $rate -c 3 -n -p synth $((bar * 2))s sine %${tones[0]} sine %${tones[1]} sine %${tones[2]}" \
        -t sox "$f" remix - \
        fade q 12000s "$((bar * 2))s" 16000s \
        tremolo 0.5 12
    pad_files+=("$f")
done
S "${pad_files[@]}" -t sox "$tmp/pad.sox"

# Drums: a soft sine kick (pitch drop) on beats 1 and 3, a quiet filtered-noise
# hat on every off-beat.
S -r "$rate" -c 1 -n -t sox "$tmp/kick.sox" \
    synth "${beat}s" sine 120-45 \
    fade l 0 "${beat}s" "${beat}s" fade h 40s "${beat}s" 400s
S -r "$rate" -c 1 -n -t sox "$tmp/hat.sox" \
    synth 1800s whitenoise vol 0.5 highpass 7000 highpass 7000 \
    fade h 20s 1800s 1700s pad 0 "$((eighth - 1800))s"
silence "$tmp/rest8.sox" "$eighth"
silence "$tmp/rest4.sox" "$beat"
hat_files=()
for ((q = 0; q < bars * 4; q++)); do
    hat_files+=("$tmp/rest8.sox" "$tmp/hat.sox")
done
S "${hat_files[@]}" -t sox "$tmp/hats.sox"
kick_files=()
for ((h = 0; h < bars * 2; h++)); do
    kick_files+=("$tmp/kick.sox" "$tmp/rest4.sox")
done
S "${kick_files[@]}" -t sox "$tmp/kicks.sox"

# Every voice must be exactly one loop long.
for v in arp bass pad hats kicks; do
    got=$(soxi -s "$tmp/$v.sox")
    [[ $got -eq $loop ]] || { echo "make-music: $v is $got samples, want $loop" >&2; exit 1; }
done

# ---------------------------------------------------------------------------
# Mix to stereo (arp a little right, hats a little left), add reverb with room
# for its tail, then fold the tail back onto the start of the loop.
S -m \
    -v 0.22 "|sox -R $tmp/arp.sox -p remix 1v0.8 1v1.0" \
    -v 0.30 "|sox -R $tmp/bass.sox -p remix 1 1" \
    -v 0.06 "|sox -R $tmp/pad.sox -p remix 1 1" \
    -v 0.15 "|sox -R $tmp/hats.sox -p remix 1v1.0 1v0.6" \
    -v 0.22 "|sox -R $tmp/kicks.sox -p remix 1 1" \
    -t sox "$tmp/dry.sox"
S "$tmp/dry.sox" -t sox "$tmp/wet.sox" pad 0 "$((rate * 3))s" reverb 35 50 80 100 12 -3
S "$tmp/wet.sox" -t sox "$tmp/head.sox" trim 0 "${loop}s"
S "$tmp/wet.sox" -t sox "$tmp/tail.sox" trim "${loop}s"
S -m -v 1 "$tmp/head.sox" -v 1 "$tmp/tail.sox" -t sox "$tmp/cycle.sox" trim 0 "${loop}s"

# Rotate the cycle so the file starts 50 ms before the first downbeat: the
# file's end and start then meet inside the quiet decay of the last eighth
# note rather than at a note onset. (Rotation of a cyclic signal is exact.)
lead=2205
S "$tmp/cycle.sox" -t sox "$tmp/pre.sox" trim "$((loop - lead))s"
S "$tmp/cycle.sox" -t sox "$tmp/post.sox" trim 0 "$((loop - lead))s"
S "$tmp/pre.sox" "$tmp/post.sox" -t sox "$tmp/loop.sox"

got=$(soxi -s "$tmp/loop.sox")
[[ $got -eq $loop ]] || { echo "make-music: loop is $got samples, want $loop" >&2; exit 1; }

# Normalise, then 16-bit and Vorbis. Fixed serial number so the file is repeatable.
S "$tmp/loop.sox" -b 16 -e signed-integer -t wav "$tmp/loop.wav" gain -n -2
oggenc --quiet -q 0 -s 1 -o "$out" "$tmp/loop.wav"

echo "make-music: wrote $out"
