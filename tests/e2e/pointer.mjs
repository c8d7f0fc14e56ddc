// Real X mouse clicks on page elements of the program's window (xdotool):
// the element is scrolled into view first, then clicked at its centre.

// The client area's top-left corner on the screen: the page fills it.
async function clientOrigin(d, id) {
  const info = (await d.x('xwininfo', ['-id', id])).stdout;
  const num = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(info)[1]);
  return { x: num('Absolute upper-left X'), y: num('Absolute upper-left Y') };
}

// Screen coordinates of the centre of the element, scrolled into view first.
export async function screenPoint(d, drv, id, selector) {
  const rect = await drv.eval((sel) => {
    const el = document.querySelector(sel);
    const root = document.documentElement;
    const r0 = el.getBoundingClientRect();
    if (r0.top < 60 || r0.bottom > innerHeight) {
      // The page scrolls smoothly; this jump must land before the rectangle is read.
      const before = root.style.scrollBehavior;
      root.style.scrollBehavior = 'auto';
      el.scrollIntoView({ block: 'center' });
      root.style.scrollBehavior = before;
    }
    const r = el.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2, zoom: window.devicePixelRatio };
  }, selector);
  const origin = await clientOrigin(d, id);
  return { x: Math.round(origin.x + rect.x * rect.zoom), y: Math.round(origin.y + rect.y * rect.zoom) };
}

export async function click(d, drv, id, selector, options = {}) {
  await clickScreen(d, await screenPoint(d, drv, id, selector), options);
}

// A click at a point of the page's view, in CSS pixels, as it stands: nothing
// is scrolled first.
export async function clickInView(d, drv, id, point, options = {}) {
  const zoom = await drv.eval(() => window.devicePixelRatio);
  const origin = await clientOrigin(d, id);
  await clickScreen(d, { x: Math.round(origin.x + point.x * zoom), y: Math.round(origin.y + point.y * zoom) }, options);
}

async function clickScreen(d, p, { shift = false } = {}) {
  const args = ['mousemove', '--sync', String(p.x), String(p.y)];
  if (shift) args.push('keydown', 'shift');
  args.push('click', '1');
  if (shift) args.push('keyup', 'shift');
  await d.x('xdotool', args);
}
