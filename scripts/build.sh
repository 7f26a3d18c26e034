#!/usr/bin/env bash
# Configures and builds the project into a build folder: build.sh [BUILD_DIR [cmake options...]]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$here/build}"
shift || true
cmake -S "$here" -B "$dir" "$@" >/dev/null
cmake --build "$dir" -j "$(nproc)"
