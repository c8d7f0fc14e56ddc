// One address per distinct image answer. A small image is inlined as a data
// address. A large one gets an object URL over its bytes: a data address is
// copied with every image element and every load the engine reports to the
// program (forty links to one 30 MB image held over 5 GB in the program's own
// process), an object URL is a short name for one copy.
const OBJECT_URL_FROM = 64 * 1024; // characters of base64

// key → { base64, address } of every large answer not yet released.
const large = new Map();
let newest = 0;

function decodeBase64(base64) {
  if (typeof Uint8Array.fromBase64 === 'function') return Uint8Array.fromBase64(base64);
  const binary = atob(base64);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

// Equal answers are compared in full, but only with those of the same type,
// length and ends (and the host hands the very same string for one file).
const keyOf = (type, base64) => `${type} ${base64.length} ${base64.slice(0, 64)} ${base64.slice(-64)}`;

// The addresses of one render's images. `done()` once they are all set: the
// large images of older renders, now out of the page, are released.
export function imageAddresses() {
  const render = ++newest;
  const small = new Map();
  const used = new Set();
  return {
    addressOf(type, base64) {
      const key = keyOf(type, base64);
      const known = (base64.length < OBJECT_URL_FROM ? small : large).get(key);
      if (known && known.base64 === base64) {
        used.add(key);
        return known.address;
      }
      if (base64.length < OBJECT_URL_FROM) {
        const address = `data:${type};base64,${base64}`;
        if (!known) small.set(key, { base64, address });
        return address;
      }
      const address = URL.createObjectURL(new Blob([decodeBase64(base64)], { type }));
      // Another image with the same key is kept under a key of its own, so it is released too.
      const own = known ? `${key} ${address}` : key;
      large.set(own, { base64, address });
      used.add(own);
      return address;
    },
    done() {
      if (render !== newest) return;
      for (const [key, { address }] of large) {
        if (used.has(key)) continue;
        URL.revokeObjectURL(address);
        large.delete(key);
      }
    },
  };
}
