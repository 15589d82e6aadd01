#!/usr/bin/env bash
# Installs the Debian packages listed in scripts/packages.txt that are missing.
# Safe to run again: it only calls apt-get when something is absent. When
# another package installation holds apt's or dpkg's lock, it waits for it
# (up to OSTRAVEL_APT_WAIT seconds, 300 by default) instead of failing.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mapfile -t wanted < <(grep -vE '^\s*(#|$)' "$here/packages.txt")
missing=()
for pkg in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "error: not root and no sudo; install: ${missing[*]}" >&2; exit 1; }
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
wait_limit="${OSTRAVEL_APT_WAIT:-300}"

# Runs apt-get, again every few seconds while another installation holds a
# lock, until the time limit; any other failure ends the script at once.
apt_get() {
  local errors status deadline=$((SECONDS + wait_limit)) told=0
  errors="$(mktemp)"
  while true; do
    status=0
    # apt waits for the dpkg lock itself; the lists lock of "update" it does not.
    "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout="$wait_limit" "$@" 2>"$errors" || status=$?
    if [ $status -eq 0 ] || ! grep -qiE 'could not get lock|unable to (acquire|lock)' "$errors" \
        || [ $SECONDS -ge $deadline ]; then
      cat "$errors" >&2
      rm -f "$errors"
      return $status
    fi
    if [ $told -eq 0 ]; then
      echo "Another package installation is running: waiting for it (at most ${wait_limit} seconds)..." >&2
      told=1
    fi
    sleep 5
  done
}

apt_get update -q
apt_get install -y -q --no-install-recommends "${missing[@]}"
