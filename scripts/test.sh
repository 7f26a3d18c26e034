#!/usr/bin/env bash
# Builds and runs every test: first the normal build, then the same tests built with
# AddressSanitizer and UndefinedBehaviorSanitizer. ZOQ_SKIP_SANITIZE=1 skips the second.
# Both build with warnings as errors, so a new warning fails the run.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/deps.sh"
jobs="$(nproc)"

"$here/scripts/build.sh" "$here/build" -DZOQ_WERROR=ON
(cd "$here/build" && ctest --output-on-failure -j "$jobs")

if [ "${ZOQ_SKIP_SANITIZE:-0}" != 1 ]; then
  "$here/scripts/build.sh" "$here/build-sanitize" -DZOQ_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DZOQ_WERROR=ON
  (cd "$here/build-sanitize" && ctest --output-on-failure -j "$jobs")
fi
