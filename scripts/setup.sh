#!/usr/bin/env bash
# Installs every Debian 12 package the project needs to build, run the demo,
# run the tests, the benchmarks and the fuzz targets. Safe to run again: it
# only calls apt-get when something is missing, and then updates the package
# lists once.
set -euo pipefail

PACKAGES=(
  # toolchain
  g++ cmake ninja-build ccache pkg-config clang-format
  # Qt 6: widgets, network, sql (SQLite), xml, web engine, web channel,
  # multimedia, Windows-1252 codec (Core5Compat)
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite
  qt6-webengine-dev qt6-webchannel-dev qt6-multimedia-dev qt6-5compat-dev
  libgl-dev
  # Qt's own texts (standard buttons, file dialogs) in the interface's
  # language: qtbase_fr.qm
  qt6-translations-l10n
  # SOAP, HTTP/SMTP, secrets
  gsoap libgsoap-dev libssl-dev libcurl4-openssl-dev libsodium-dev
  # map library bundled into the map page
  libjs-leaflet
  # tests: display server for the embedded browser, SMTP peer and the
  # certificates of its STARTTLS
  xvfb xauth fonts-dejavu-core python3 python3-aiosmtpd openssl
  # tests: the printed report's PDF read back (pdftotext, pdfinfo)
  poppler-utils
  # benchmarks and fuzzing
  libbenchmark-dev clang libclang-rt-14-dev
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
