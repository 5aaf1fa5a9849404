#!/usr/bin/env bash
# Builds the programs and every test suite with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-sanitize/ and runs the suites: a memory
# error or undefined behaviour anywhere (the client, the agent, the
# simulator the suites start) fails the run. Expects what scripts/setup.sh
# installs.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TARV_SANITIZE_DIR:-$root/build-sanitize}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTARVELINARO_SANITIZE=ON >/dev/null
cmake --build "$build" --parallel "$(nproc)"
cd "$build"
# Stop at the first report, with its stack; the programs the suites start
# inherit these.
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=0:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The two map suites host the web engine on the xcb platform, where the
# sanitizers report inside Debian's own libraries (the X keyboard library's
# strndup of a buffer without a final NUL, a sized delete inside
# QtWebEngineCore when a page goes): they run in the plain test stage only.
# The map's own computations are checked here through tst_map_calls.
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure --parallel "$(nproc)" \
  -E '^tst_gmap_(page|frame)$' "$@"
