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
  libtinyxml2-dev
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
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "install-deps.sh: missing Debian packages: ${missing[*]}; as root, run: apt-get install ${missing[*]} (or run this script as root)" >&2
    exit 1
  fi
  sudo="sudo"
fi
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# Another package install (an unattended upgrade, a second script) may hold apt's locks: wait for it,
# up to ten minutes, rather than fail. apt-get waits for dpkg's lock itself; the package lists' lock of
# "update" is waited for here.
wait_lock=(-o DPkg::Lock::Timeout=600)
for attempt in $(seq 120); do
  if out=$($sudo apt-get "${wait_lock[@]}" update -qq 2>&1); then
    break
  fi
  if ! grep -qi "lock" <<<"$out" || [ "$attempt" -eq 120 ]; then
    echo "$out" >&2
    exit 1
  fi
  [ "$attempt" -gt 1 ] || echo "install-deps.sh: another package install holds apt's lock; waiting for it" >&2
  sleep 5
done
$sudo apt-get "${wait_lock[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
