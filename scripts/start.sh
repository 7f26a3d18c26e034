#!/usr/bin/env bash
# Builds and starts the tool, with the maker's web server beside it on 127.0.0.1:8160.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/deps.sh"
"$here/scripts/build.sh" "$here/build"

"$here/build/site/zoq_site" --pages "$here/site/pages" &
site=$!
trap 'kill $site 2>/dev/null || true' EXIT
exec_status=0
"$here/build/app/ZOQVuduvIduzodo" || exec_status=$?
exit $exec_status
