#!/usr/bin/env bash
# Installs what is missing, builds, and opens the client from build/bin.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
bin="${TARV_BUILD_DIR:-$root/build}/bin"
cd "$bin"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "demo: no display found, running under xvfb-run" >&2
  exec xvfb-run -a -s "-screen 0 1920x1080x24" ./Tarvelinaro
fi
exec ./Tarvelinaro
