#!/usr/bin/env bash
# Regenerate the game's generated assets in this folder: splash.png,
# bounce.wav and music.ogg. (The committed font is fetched separately by
# fetch-font.sh, which this does not run.)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/make-splash.sh"
"$here/make-bounce.sh"
"$here/make-music.sh"
