#!/usr/bin/python3
"""A window that drags files, for end-to-end drop tests.

    drag-source.py X Y FILE...

Shows a small window titled "drag source" at X, Y whose whole area is a drag
source offering FILE... as a text/uri-list, the way a file manager does. A
test presses the mouse on it with xdotool and releases it over the reader.
Exits when the drag has ended (status 0) or after a minute.
"""
import os
import sys
from urllib.parse import quote

# File names are bytes and need not be UTF-8; GTK's start-up reads sys.argv
# as text, so the names are taken off it first.
X, Y, FILES = int(sys.argv[1]), int(sys.argv[2]), [os.fsencode(f) for f in sys.argv[3:]]
sys.argv = sys.argv[:1]

import gi  # noqa: E402

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402


def main():
    uris = ["file://" + quote(os.path.abspath(f)) for f in FILES]

    window = Gtk.Window(title="drag source")
    window.set_default_size(160, 120)
    window.move(X, Y)
    box = Gtk.EventBox()
    box.add(Gtk.Label(label="drag me"))
    window.add(box)

    box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
    box.drag_source_add_uri_targets()
    box.connect("drag-data-get", lambda _w, _ctx, data, _info, _time: data.set_uris(uris))
    box.connect("drag-end", lambda *_: Gtk.main_quit())
    window.connect("destroy", Gtk.main_quit)
    GLib.timeout_add_seconds(60, Gtk.main_quit)

    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    main()
