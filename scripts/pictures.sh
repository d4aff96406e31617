#!/usr/bin/env bash
# Draws the README's pictures of the selector (docs/pictures/*.png) from the
# simulated PC-98 listing examples/, with GNU Unifont. Options go to
# kumo-pictures (--scale N for N x N pixels per screen pixel).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/setup.sh
cmake --preset test >/dev/null
cmake --build --preset test --target kumo-pictures >/dev/null
build/bin/kumo-pictures "$@" examples docs/pictures
