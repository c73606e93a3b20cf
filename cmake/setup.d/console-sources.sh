#!/usr/bin/env bash
# Prepares apt for the console build's third-party libraries: the source lists
# of the installed release's main archive (for `apt-get source`) and the armel
# architecture (for the prebuilt SDL_image and SDL_ttf archives). Idempotent;
# runs `apt-get update` only when it changed something.
set -euo pipefail

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

log() { printf '[setup console-sources] %s\n' "$*" >&2; }

changed=0
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
if [ -z "$codename" ]; then
    log "cannot tell the release's code name; skipping"
    exit 0
fi

ours=/etc/apt/sources.list.d/tromble-console-src.sources

# The archive already configured for binary packages of this release serves
# its sources too; take its address from apt's own configuration rather than
# writing one down here.
main_archive_uri() {
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -e "$f" ] && [ "$f" != "$ours" ] || continue
        awk -v rel="$codename" '
            /^[[:space:]]*$/ { if (deb && uri && suite) { print uri; exit } deb = uri = suite = 0; next }
            /^Types:/   { for (i = 2; i <= NF; i++) if ($i == "deb") deb = 1 }
            /^URIs:/    { uri = $2 }
            /^Suites:/  { for (i = 2; i <= NF; i++) if ($i == rel) suite = 1 }
            END         { if (deb && uri && suite) print uri }
        ' "$f" | head -n1
    done | head -n1
    local lists=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list)
    for f in "${lists[@]}"; do
        [ -e "$f" ] || continue
        awk -v rel="$codename" '$1 == "deb" && $0 !~ /\[/ && $3 == rel { print $2; exit }
                               $1 == "deb" && $2 ~ /^\[/ { for (i = 3; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { if ($(i+1) == rel) print $i; break } }' "$f"
    done | head -n1
}

if ! grep -qs "^[^#]*deb-src" /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; then
    if [ ! -e "$ours" ]; then
        uri=$(main_archive_uri | head -n1)
        if [ -z "$uri" ]; then
            log "no archive for $codename is configured; cannot add its sources"
            exit 1
        fi
        keyring=/usr/share/keyrings/debian-archive-keyring.gpg
        {
            echo "# Added by the console build's setup: sources of the release's main archive."
            echo "Types: deb-src"
            echo "URIs: $uri"
            echo "Suites: $codename"
            echo "Components: main"
            [ -e "$keyring" ] && echo "Signed-By: $keyring"
        } | as_root tee "$ours" >/dev/null
        log "added the source lists of $codename"
        changed=1
    fi
fi

if ! dpkg --print-foreign-architectures | grep -qx armel; then
    as_root dpkg --add-architecture armel
    log "added the armel architecture"
    changed=1
fi

# Also when an earlier update did not get the lists these need.
have_lists() { compgen -G "/var/lib/apt/lists/*$1*" >/dev/null; }
if [ $changed -eq 1 ] || ! have_lists _source_Sources || ! have_lists _binary-armel_Packages; then
    as_root apt-get update -qq >&2
fi
