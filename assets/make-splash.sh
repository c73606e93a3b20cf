#!/usr/bin/env bash
# Generate splash.png (320x240, 8-bit RGB, non-interlaced): a neon night sky
# with a stylised top-down court, two paddles and a ball with a motion trail.
# The game draws its white texts over it, centred, in three bands kept dark and
# calm: y 26..70 (title), y 78..100 (subtitle), y 196..222 (prompt).
# The picture itself holds no text.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="$here/splash.png"

# Prefer Debian's ImageMagick 6 binary by its own name.
IM=convert
command -v convert-im6.q16 >/dev/null 2>&1 && IM=convert-im6.q16

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

W=320
H=240

# --- stars: a fixed pseudo-random field (LCG), none inside the text bands ---
seed=20240611
rnd() { seed=$(((seed * 1103515245 + 12345) % 2147483648)); r=$((seed / 65536)); }
in_text_band() { # x y
    local x=$1 y=$2
    ((y >= 22 && y <= 72)) && return 0
    ((y >= 76 && y <= 102 && x >= 90 && x <= 230)) && return 0
    ((y >= 194 && y <= 224 && x >= 80 && x <= 240)) && return 0
    return 1
}
stars_dim=""
stars_bright=""
sparkle=""
for ((i = 0; i < 140; i++)); do
    rnd; x=$((r % W))
    rnd; y=$((r % 112))
    rnd; b=$((r % 100))
    in_text_band "$x" "$y" && continue
    if ((b < 10)); then
        stars_bright+=" circle $x,$y $((x + 1)),$y"
        sparkle+=" line $((x - 3)),$y $((x + 3)),$y line $x,$((y - 3)) $x,$((y + 3))"
    else
        g=$((70 + b))
        stars_dim+=" fill rgb($g,$g,$((g + 40))) point $x,$y"
    fi
done

# --- geometry of the court (top-down, neon outline) ---
cx0=34; cy0=110; cx1=286; cy1=188    # court rectangle
mid=$(((cx0 + cx1) / 2))
lp_x=44; lp_y0=124; lp_y1=156         # left paddle (pink)
rp_x=276; rp_y0=146; rp_y1=178        # right paddle (cyan)
bx=214; by=132                        # ball

# centre line dashes
dashes=""
for ((y = cy0 + 5; y < cy1 - 4; y += 10)); do
    dashes+=" line $mid,$y $mid,$((y + 5))"
done

# ball trail: a slightly curved streak from just off the left paddle to the
# ball, growing and brightening towards the ball (fixed-point arithmetic)
trail=""
sx=$((lp_x + 12)); sy=146
n=48
for ((i = 0; i < n; i++)); do
    t=$((1000 * i / n))                                  # 0..1000
    tx=$((sx + (bx - sx) * t / 1000))
    ty=$((sy + (by - sy) * t / 1000 - 40 * t * (1000 - t) / 1000000))
    rad=$((10 + 30 * t / 1000))                          # tenths of a pixel
    a=$((4 + 40 * t * t / 1000000))                      # percent
    py=$((ty * 10 + rad))
    trail+=" fill rgba(255,214,150,0.$(printf %02d $a)) circle $tx,$ty $tx,$((py / 10)).$((py % 10))"
done

# 1. sky: deep navy at the top, a violet haze behind the court, teal and
#    magenta nebulae at its ends, dark floor below
"$IM" -size ${W}x${H} xc: \
    -sparse-color Barycentric "0,0 #04051a  0,$H #07040f" \
    \( -size ${W}x${H} xc:black \
       -fill '#2a0f4c' -draw "ellipse 160,150 210,40 0,360" \
       -fill '#0e3454' -draw "ellipse 50,140 70,36 0,360" \
       -fill '#4a1250' -draw "ellipse 275,150 80,34 0,360" \
       -fill '#140a30' -draw "ellipse 160,60 240,50 0,360" \
       -blur 0x26 \) -compose screen -composite \
    "$tmp/sky.png"

# 2. stars, the brighter ones with a little glow
"$IM" "$tmp/sky.png" \
    -draw "$stars_dim" \
    \( -size ${W}x${H} xc:black -fill '#c8d0ff' -draw "$stars_bright" \
       \( +clone -blur 0x1.6 \) -compose screen -composite \
       \( -size ${W}x${H} xc:black -stroke '#6a74b0' -strokewidth 1 -draw "$sparkle" -blur 0x0.5 \) \
       -compose screen -composite \) -compose screen -composite \
    "$tmp/stars.png"

# 3. neon layer: court outline, centre dashes, paddles, trail and ball
"$IM" -size ${W}x${H} xc:black \
    -fill none -stroke '#19d3ff' -strokewidth 2 \
    -draw "roundrectangle $cx0,$cy0 $cx1,$cy1 6,6" \
    -stroke '#5a7cff' -strokewidth 1 -draw "$dashes" \
    -draw "circle $mid,$(((cy0 + cy1) / 2)) $((mid + 14)),$(((cy0 + cy1) / 2))" \
    -stroke none \
    -fill '#ff3fa8' -draw "roundrectangle $((lp_x - 3)),$lp_y0 $((lp_x + 3)),$lp_y1 3,3" \
    -fill '#3fffd2' -draw "roundrectangle $((rp_x - 3)),$rp_y0 $((rp_x + 3)),$rp_y1 3,3" \
    \( -size ${W}x${H} xc:black -stroke none -draw "$trail" -blur 0x0.8 \) -compose screen -composite \
    -fill '#fff6d8' -draw "circle $bx,$by $((bx + 5)),$by" \
    "$tmp/neon.png"

# glow = neon blurred at two radii, screened under the sharp neon
"$IM" "$tmp/neon.png" \
    \( +clone -blur 0x3 -evaluate multiply 1.6 \) -compose screen -composite \
    \( "$tmp/neon.png" -blur 0x9 -evaluate multiply 1.3 \) -compose screen -composite \
    "$tmp/glow.png"

# floor: a faint perspective grid below the court, vanishing behind it
grid=""
vx=160; vy=150; gy0=$((cy1 + 6))
for y in 196 199 203 208 214 221 230 240; do grid+=" line 0,$y $W,$y"; done
for ((k = -12; k <= 12; k++)); do
    # line through the vanishing point and (vx + k*40, H), clipped to y >= gy0
    x0=$((vx + k * 40 * (gy0 - vy) / (H - vy)))
    grid+=" line $x0,$gy0 $((vx + k * 40)),$H"
done
"$IM" -size ${W}x${H} xc:black -stroke '#b02a9a' -strokewidth 1 -fill none -draw "$grid" \
    \( -size ${W}x${H} xc:black -fill white -draw "rectangle 0,$gy0 $W,$H" \) -compose multiply -composite \
    \( -size ${W}x${H} gradient:black-'gray(55%)' \) -compose multiply -composite \
    \( +clone -blur 0x2 \) -compose screen -composite \
    "$tmp/floor.png"

# 4. compose, keep the text bands calm with soft darkening, finish
"$IM" "$tmp/stars.png" \
    "$tmp/glow.png" -compose screen -composite \
    "$tmp/floor.png" -compose screen -composite \
    \( -size ${W}x${H} xc:white -fill 'gray(62%)' \
       -draw "rectangle 0,24 $W,102" -fill 'gray(45%)' -draw "rectangle 60,194 260,224" -blur 0x8 \) \
    -compose multiply -composite \
    -strip -depth 8 \
    -define png:color-type=2 -define png:bit-depth=8 -interlace none \
    -define png:exclude-chunks=date,time \
    "PNG24:$out"

echo "make-splash: wrote $out"
