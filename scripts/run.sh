#!/usr/bin/env bash
# Installs what is missing, builds everything in Release and shows the main road unattended: a demo
# resource server on 127.0.0.1 serves a two-step version chain (1.0 -> 1.1 -> 1.2); zelvo checks it, the
# dialog is confirmed through the control input, both packages download with progress and unpack, and the
# game's main.js (the one package 1.2 brought) runs. The screen is shown as text ("screen: ...").
# ZELVO_JOBS sets the parallel build jobs (default: the number of processors).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

dir=build/release
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DZELVO_BUILD_TESTS=OFF >/dev/null
cmake --build "$dir" -j"${ZELVO_JOBS:-$(nproc)}"

work=$(mktemp -d)
server_pid=
zelvo_pid=
# Every way out stops zelvo and the server before their Documents and temporary folder go.
cleanup() {
  for pid in $zelvo_pid $server_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# 1 MiB of padding a package at 2 MiB/s, so that the progress has something to show.
"$dir/demo/zelvo_demo_server" --packages demo/packages --port-file "$work/port" --padding-kb 1024 --rate-kb 2048 &
server_pid=$!
for _ in $(seq 100); do
  [ -s "$work/port" ] && break
  sleep 0.05
done
if [ ! -s "$work/port" ]; then
  echo "run.sh: the demo resource server did not start" >&2
  exit 1
fi

cat > "$work/control" <<'CONTROL'
# Confirm the download as soon as the dialog shows, then stop once the game's script has its scene up.
wait-for 发现新资源啦
press
wait-for main.js of package
quit
CONTROL

# A fresh Documents folder: a second run would otherwise find version 1.2 there already. In the
# background, so that a signal to this script is handled at once rather than after zelvo ends.
"$dir/host/zelvo" --bundle demo/bundle --documents "$work/Documents" \
  --resource-host "127.0.0.1:$(cat "$work/port")" --clock fast --control "$work/control" --exit-after 60 &
zelvo_pid=$!
status=0
wait "$zelvo_pid" || status=$?
zelvo_pid=
exit "$status"
