#!/usr/bin/python3
"""A window that drags files, for end-to-end drop tests.

    drag-source.py X Y FILE...

Shows a small window titled "drag source" at X, Y whose whole area is a drag
source offering FILE... as a text/uri-list, the way a file manager does. A
test presses the mouse on it with xdotool and releases it over the reader.
Exits when the drag has ended (status 0) or after a minute.
"""
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402


def main():
    x, y, files = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3:]
    uris = [GLib.filename_to_uri(f, None) for f in files]

    window = Gtk.Window(title="drag source")
    window.set_default_size(160, 120)
    window.move(x, y)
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
