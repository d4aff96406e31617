#!/usr/bin/env bash
# Builds everything in build/ (warnings as errors) and runs every test, then
# builds the selector and its tests for Windows in build-win/ and runs them
# under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --workflow --preset test
cmake --workflow --preset windows
