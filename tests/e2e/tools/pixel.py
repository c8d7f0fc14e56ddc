#!/usr/bin/python3
"""The colour of one screen pixel, as the X server shows it, for end-to-end tests.

    pixel.py X Y      prints "#rrggbb"
"""
import sys

import gi

gi.require_version("Gdk", "3.0")
from gi.repository import Gdk  # noqa: E402


def main():
    x, y = int(sys.argv[1]), int(sys.argv[2])
    shot = Gdk.pixbuf_get_from_window(Gdk.get_default_root_window(), x, y, 1, 1)
    if shot is None:
        sys.exit("no pixel there")
    r, g, b = shot.get_pixels()[:3]
    print(f"#{r:02x}{g:02x}{b:02x}")


if __name__ == "__main__":
    main()
