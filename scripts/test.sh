#!/usr/bin/env bash
# Builds everything in build/ (warnings as errors) and runs every test, then
# builds the Windows host (kumo.exe, kumo-selector.exe) and its tests in build-win/ and runs them
# under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --workflow --preset test
cmake --workflow --preset windows
