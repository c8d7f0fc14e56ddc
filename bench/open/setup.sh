#!/usr/bin/env bash
# The other readers and the Python modules the open benchmark needs.
set -euo pipefail
as_root=(); [ "$(id -u)" -eq 0 ] || as_root=(sudo)
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends \
  okular retext chromium python3-xlib python3-pil python3-numpy xvfb openbox dbus xdotool
