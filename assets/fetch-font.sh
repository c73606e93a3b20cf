#!/usr/bin/env bash
# Fetch the Share Tech Mono typeface (SIL Open Font License 1.1) from its npm
# package and place it here as Share-TechMono.ttf, with its licence text as
# Share-TechMono-OFL.txt. Not run by the build: both results are committed.
# Usage: assets/fetch-font.sh   (needs npm and network access to the npm registry)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
pkg="@expo-google-fonts/share-tech-mono"
version="${SHARE_TECH_MONO_VERSION:-0.4.1}"

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

cd "$tmp"
npm pack --silent "${pkg}@${version}" >/dev/null
tar xzf ./*.tgz

ttf="$(find package -name 'ShareTechMono_400Regular.ttf' -print -quit)"
[[ -n "$ttf" ]] || { echo "fetch-font: TTF not found in $pkg" >&2; exit 1; }
[[ -f package/LICENSE_FONT ]] || { echo "fetch-font: LICENSE_FONT not found in $pkg" >&2; exit 1; }

install -m 0644 "$ttf" "$here/Share-TechMono.ttf"
install -m 0644 package/LICENSE_FONT "$here/Share-TechMono-OFL.txt"

echo "fetch-font: wrote $here/Share-TechMono.ttf and $here/Share-TechMono-OFL.txt"
