#!/usr/bin/env bash
# The other readers, with what each needs to render Markdown, and the Python
# modules the open benchmark needs. Okular shows a Markdown file as one blank
# page without okular-extra-backends, its Markdown back-end.
set -euo pipefail
as_root=(); [ "$(id -u)" -eq 0 ] || as_root=(sudo)
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends \
  okular okular-extra-backends retext python3-markdown chromium \
  python3-xlib python3-pil python3-numpy xvfb openbox dbus xdotool
