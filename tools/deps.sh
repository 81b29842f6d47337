#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs to build, test, package and run (and any named
# as arguments), when any is missing.
set -euo pipefail
packages=(g++ cmake make libgtest-dev libgmock-dev libbenchmark-dev qt6-base-dev libqcustomplot-dev
          xvfb xauth clang libclang-rt-14-dev poppler-utils dpkg-dev desktop-file-utils librsvg2-bin
          fonts-liberation2 fonts-dejavu-core qt6-translations-l10n libcpp-httplib-dev chromium chromium-driver "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq || true
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi
