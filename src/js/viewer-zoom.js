// Where the viewer's picture stands: its scale and the offset of its top-left
// corner in the window. It starts fitted to the window, zooms around a point
// (the pointer) so that what is under it stays there, and moves by a drag.
const MARGIN = 0.94; // of the window the fitted picture fills at most

export function fittedScale(width, height, viewW, viewH, enlarge) {
  const fit = Math.min((viewW * MARGIN) / width, (viewH * MARGIN) / height);
  return enlarge ? fit : Math.min(1, fit);
}

export function createZoom(apply) {
  const z = { s: 1, x: 0, y: 0, w: 1, h: 1, fit: 1, min: 0.25, max: 20 };

  const put = () => apply(z);

  z.fitTo = (width, height, viewW, viewH, enlarge) => {
    z.enlarge = enlarge;
    z.w = Math.max(1, width);
    z.h = Math.max(1, height);
    z.fit = fittedScale(z.w, z.h, viewW, viewH, enlarge);
    z.min = Math.min(z.fit, 1) / 4;
    z.max = Math.max(z.fit, 1) * 20;
    z.s = z.fit;
    z.x = (viewW - z.w * z.s) / 2;
    z.y = (viewH - z.h * z.s) / 2;
    put();
  };

  z.refit = (viewW, viewH) => z.fitTo(z.w, z.h, viewW, viewH, z.enlarge);

  // Scales by k around the window point (px, py), within the limits.
  z.zoomAt = (k, px, py) => {
    const s = Math.max(z.min, Math.min(z.max, z.s * k));
    const ratio = s / z.s;
    z.x = px - (px - z.x) * ratio;
    z.y = py - (py - z.y) * ratio;
    z.s = s;
    put();
  };

  z.panBy = (dx, dy) => {
    z.x += dx;
    z.y += dy;
    put();
  };

  return z;
}
