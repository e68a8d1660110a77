#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Quiet and quick when all is present.
set -euo pipefail

packages=(
  cmake g++ pkg-config make
  libmozjs-102-dev
  libsqlcipher-dev
  sqlite3
  libcurl4-openssl-dev
  zlib1g-dev
  libminizip-dev
  libpng-dev
  libjpeg-dev
  libwebp-dev
  nlohmann-json3-dev
  libcpp-httplib-dev
  libgtest-dev libgmock-dev
  libbenchmark-dev
  unzip curl  # the tools assets_bench measures against
  clang-14 libclang-rt-14-dev  # the libFuzzer targets (scripts/fuzz.sh)
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
