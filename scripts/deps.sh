#!/usr/bin/env bash
# Installs, on Debian 12, whatever the build, the tests and the demo need and the machine lacks.
set -euo pipefail
PKGS=(
  cmake ninja-build g++ ccache pkg-config git openssl
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libqt6sql6-sqlite
  qt6-connectivity-dev qt6-positioning-dev qt6-multimedia-dev qt6-5compat-dev qt6-httpserver-dev
  qtkeychain-qt6-dev libssl-dev libgtest-dev libbenchmark-dev
  fonts-wqy-microhei gnome-keyring dbus dbus-bin libsecret-tools
)
# More for one caller only (the fuzz targets' clang), named in POS_EXTRA_PKGS.
read -r -a extra <<<"${POS_EXTRA_PKGS:-}"
PKGS+=("${extra[@]}")
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
