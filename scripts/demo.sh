#!/usr/bin/env bash
# Installs what is missing, builds, starts the simulator with the demo fleet
# and opens the client against it. Sign in with account "TRANSPORTS DELMAS",
# user "demo", password "demo".
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
build="${TARV_BUILD_DIR:-$root/build}"
bin="$build/bin"
data="$build/demo-data"
port="${TARV_DEMO_PORT:-18080}"

"$bin/zaze-sim" --port "$port" --data "$data" > "$build/zaze-sim.log" 2>&1 &
sim=$!
trap 'kill $sim 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
  grep -q "listening on" "$build/zaze-sim.log" 2>/dev/null && break
  if ! kill -0 $sim 2>/dev/null; then cat "$build/zaze-sim.log" >&2; exit 1; fi
  sleep 0.2
done

# The client reaches the simulator through its deployment settings.
cat > "$bin/Tarvelinaro.settings" <<SETTINGS
[Backend]
Host=http://127.0.0.1:$port
ControlHost=http://127.0.0.1:$port

[Webfleet]
Url=http://127.0.0.1:$port
ApiKey=6f1c2a9e-4b7d-4c3e-9a15-2d8e7f0b1c34
WebLoginUrl=http://127.0.0.1:$port/webfleet/login
WebHomeUrl=http://127.0.0.1:$port/webfleet/
WebErrorUrl=http://127.0.0.1:$port/webfleet/

[Gateway]
MapUrl=http://127.0.0.1:$port/WS_GetMap.asmx
GatewayUrl=http://127.0.0.1:$port/WS_VorpelOnline.asmx
Account=QUOBRANTILE-DEMO
Code=TVL
Password=pw-passerelle-demo

[Map]
TileUrl=http://127.0.0.1:$port/tiles/{z}/{x}/{y}.png
TileAttribution="Fond de carte simulé — Tarvelinaro"

[Documents]
NewsBaseUrl=http://127.0.0.1:$port/news
ReleaseNotesUrl=http://127.0.0.1:$port/docs/nouveautes.html
UserGuideUrl=http://127.0.0.1:$port/docs/aide.html
SETTINGS

# The demo carrier's depot in Saint-Priest, written into the client's ini
# only when it has no depot yet: an ini the user already has is never
# changed otherwise. The client reads its ini as UTF-8 when the whole file
# is UTF-8 (it writes it so), else as Windows-1252, and UTF-16 after a
# byte-order mark: the lines are encoded as the file already is, so that
# the rest of it reads as before (a new file gets UTF-8).
ini="$bin/Tarvelinaro.ini"
ini_encoding=UTF-8
ini_text=""
ini_readable=1
if [ -f "$ini" ]; then
  case "$(head -c 3 "$ini" | od -An -tx1 | tr -d ' \n')" in
    efbbbf*) ini_encoding=UTF-8 ;;
    fffe*) ini_encoding=UTF-16LE ;;
    feff*) ini_encoding=UTF-16BE ;;
    *) iconv -f UTF-8 -t UTF-8 "$ini" >/dev/null 2>&1 || ini_encoding=WINDOWS-1252 ;;
  esac
  ini_text="$(iconv -f "$ini_encoding" -t UTF-8 "$ini" 2>/dev/null)" || ini_readable=0
fi
if [ "$ini_readable" = 0 ]; then
  echo "demo: $ini could not be decoded, its depot is left as it is" >&2
elif ! grep -qiE $'^(\xef\xbb\xbf)?[[:space:]]*\\[[[:space:]]*depot[[:space:]]*\\]' <<< "$ini_text"; then
  {
    # A blank line first: the file may not end with a line break.
    if [ -s "$ini" ]; then printf '\n'; fi
    printf '%s\n' "[DEPOT]" "AddrNr=12" "AddrStreet=Rue du Dauphiné" "AddrZipCode=69800" \
      "AddrCity=Saint-Priest" "AddrCountry=FR" "Latitude=45.696100" "Longitude=4.943900"
  } | iconv -f UTF-8 -t "$ini_encoding" >> "$ini"
fi

# The embedded browsers: no GPU under a virtual display, and Chromium's
# sandbox cannot run as root.
export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---disable-gpu}"
if [ "$(id -u)" = 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi

cd "$bin"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "demo: no display found, running under xvfb-run" >&2
  xvfb-run -a -s "-screen 0 1920x1080x24" ./Tarvelinaro
else
  ./Tarvelinaro
fi
