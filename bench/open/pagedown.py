"""PageDown as a reader meets it: several presses one after another down the
document, each timed from the key reaching the X server to the first frame
that changed ("pagedown") and to the last change before the screen stayed
still ("pd end": a reader that glides shows its new page only then).

The key comes from this process through XTEST: an xdotool started for each key
added its own start-up (it runs about 18 ms a key on two loaded cores) to
every figure. Screenshots are taken only when the X server reports drawing on
the screen (the DAMAGE extension), so the bench does not take the CPU from the
reader while it works; without the extension it polls as fast as the server
answers. One press tells little: what a press brings into view decides its cost,
and the first press from the top of the document is not a typical one."""
import select
import subprocess
import time

from Xlib import X, XK
from Xlib.ext import damage, xtest

# Between presses the screen stays unchanged this long, as while a reader
# reads it. Less than the second after which our reader puts far parts of a
# long document away again would let that land just after the next key, as
# a change the key seemed to make at once.
QUIET_S = 1.5
# A reader still drawing after this long draws something that never stops
# (a caret).
DRAWING_LIMIT_S = 5
# The press's last change: none for this long after it.
END_QUIET_S = 0.5
TIMEOUT_S = 10


class ScreenDrawn:
    """Waits for drawing anywhere on the screen, as the X server reports it."""

    def __init__(self, x):
        self.x = x
        self.on = x.has_extension('DAMAGE')
        if self.on:
            x.damage_query_version()
            self.damage = x.screen().root.damage_create(damage.DamageReportNonEmpty)
            x.sync()

    def wait(self, until):
        """True when something was drawn before `until` (a monotonic time)."""
        if not self.on:
            time.sleep(0.002)
            return time.monotonic() < until
        while True:
            while self.x.pending_events():
                if self.x.next_event().type == self.x.extension_event.DamageNotify:
                    self.x.damage_subtract(self.damage)
                    self.x.flush()
                    return True
            left = until - time.monotonic()
            if left <= 0 or not select.select([self.x.fileno()], [], [], left)[0]:
                return False

    def close(self):
        if self.on:
            self.x.damage_destroy(self.damage)
            self.x.sync()


def settle(drawn):
    """Waits until nothing has been drawn for QUIET_S, taking no screenshot
    meanwhile: an overlay scroll bar fades out for a second after a scroll,
    and a screenshot for each of its frames (about 12 ms each on two loaded
    cores) took the reader's CPU; with it, the first presses of a run took
    100-160 ms instead of 40-80. A reader that never stops drawing (a
    blinking caret) is given up on after DRAWING_LIMIT_S."""
    start = time.monotonic()
    while drawn.wait(time.monotonic() + QUIET_S):
        if time.monotonic() - start > DRAWING_LIMIT_S:
            return


def page_downs(s, wid, area, presses, picture, changed):
    """[(first change, end)] in seconds for each press (None when nothing
    changed). picture() is a coarse screenshot of the window, changed(a, b)
    whether two of them differ as two pages do."""
    x, y, w, h = area
    env = s.env
    subprocess.run(['xdotool', 'windowactivate', '--sync', str(wid)], env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=10)
    # Keys go where the pointer was pressed last, as a reader's do.
    subprocess.run(['xdotool', 'mousemove', str(x + w // 2), str(y + h * 2 // 3), 'click', '1'], env=env, timeout=10)
    code = s.x.keysym_to_keycode(XK.string_to_keysym('Next'))
    drawn = ScreenDrawn(s.x)
    out = []
    try:
        for _ in range(presses):
            settle(drawn)
            base = picture()
            sent = time.monotonic()
            xtest.fake_input(s.x, X.KeyPress, code)
            xtest.fake_input(s.x, X.KeyRelease, code)
            s.x.sync()
            first = end = None
            last = base
            while True:
                limit = sent + TIMEOUT_S if first is None else sent + end + END_QUIET_S
                if not drawn.wait(limit):
                    break
                t = time.monotonic() - sent
                now = picture()
                # A new page, not a scroll bar appearing or fading.
                if changed(now, last):
                    first = t if first is None else first
                    end, last = t, now
            out.append((first, end))
    finally:
        drawn.close()
    return out
