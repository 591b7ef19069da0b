#!/usr/bin/env node
// Draws the Mirvolt mark and writes the bundle's icon files into icons/:
//   32x32.png, 128x128.png, 128x128@2x.png (256 px)   8-bit RGBA PNG
//   icon.icns                                         PNG chunks, 16 to 512 px and their @2x forms
//   icon.ico                                          16, 32, 48 as 32-bit bitmaps, 256 as PNG
//
//   node tools/make-icons.mjs [OUT_DIR]     (default: icons/ next to this folder)
//
// The mark is vector shapes rendered at each size with analytic anti-aliasing (signed distance
// per pixel), so every size is drawn for its own grid rather than scaled from a large bitmap.
// The output is deterministic: the same script gives byte-identical files, so the committed
// icons can be checked against it. Plain Node 20, no dependencies.
//
// The mark: a rounded-square tile that is also a window, with a dark title bar across its top
// and a bold "M" in the content area: white legs, and an amber V between them that dips like a
// spark.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

const here = path.dirname(fileURLToPath(import.meta.url));
const outDir = path.resolve(process.argv[2] || path.join(here, '..', 'icons'));

// ---------------------------------------------------------------------------------------------
// Shapes, in unit coordinates (0..1, y down). Each returns the signed distance to its edge,
// negative inside.

function roundedRect(x0, y0, x1, y1, r) {
  const cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  const hx = (x1 - x0) / 2 - r, hy = (y1 - y0) / 2 - r;
  return (x, y) => {
    const qx = Math.abs(x - cx) - hx, qy = Math.abs(y - cy) - hy;
    return Math.hypot(Math.max(qx, 0), Math.max(qy, 0)) + Math.min(Math.max(qx, qy), 0) - r;
  };
}

function circle(cx, cy, r) {
  return (x, y) => Math.hypot(x - cx, y - cy) - r;
}

/** Exact signed distance to a simple polygon (even-odd inside test). */
function polygon(points) {
  return (x, y) => {
    let d = Infinity;
    let inside = false;
    for (let i = 0, j = points.length - 1; i < points.length; j = i++) {
      const [ax, ay] = points[j], [bx, by] = points[i];
      const ex = bx - ax, ey = by - ay, wx = x - ax, wy = y - ay;
      const t = Math.max(0, Math.min(1, (wx * ex + wy * ey) / (ex * ex + ey * ey)));
      d = Math.min(d, Math.hypot(wx - ex * t, wy - ey * t));
      if ((ay > y) !== (by > y) && x < ax + ((y - ay) * ex) / ey) inside = !inside;
    }
    return inside ? -d : d;
  };
}

const intersect = (a, b) => (x, y) => Math.max(a(x, y), b(x, y));

// ---------------------------------------------------------------------------------------------
// The mark

const COLOURS = {
  tile: [0x2f, 0x5b, 0xea],
  titleBar: [0x1a, 0x2b, 0x7a],
  glyph: [0xff, 0xff, 0xff],
  spark: [0xff, 0xc2, 0x33],
  dots: [0x8f, 0xa8, 0xff],
};

const tile = roundedRect(0.03, 0.03, 0.97, 0.97, 0.2);
const titleBar = intersect(tile, (x, y) => y - 0.25);
// The "M": two white upright legs joined by an amber V, the spark, whose point reaches below
// the middle. The V reaches a little under the legs so that no seam shows where they meet.
const legs = [roundedRect(0.22, 0.35, 0.345, 0.84, 0), roundedRect(0.655, 0.35, 0.78, 0.84, 0)];
const spark = polygon([
  [0.335, 0.35], [0.345, 0.35], [0.5, 0.56], [0.655, 0.35], [0.665, 0.35],
  [0.665, 0.575], [0.5, 0.78], [0.335, 0.575],
]);
const dots = [0.15, 0.235, 0.32].map((cx) => circle(cx, 0.145, 0.032));

/** Layers bottom to top: [shape, colour, smallest size at which the layer is drawn]. */
const LAYERS = [
  [tile, COLOURS.tile, 0],
  [titleBar, COLOURS.titleBar, 0],
  ...dots.map((d) => [d, COLOURS.dots, 64]),
  [spark, COLOURS.spark, 0],
  ...legs.map((l) => [l, COLOURS.glyph, 0]),
];

/** Renders the mark at size×size pixels: straight (non-premultiplied) 8-bit RGBA rows. */
function render(size) {
  const rgba = Buffer.alloc(size * size * 4);
  const px = 1 / size;
  for (let j = 0; j < size; j++) {
    for (let i = 0; i < size; i++) {
      const x = (i + 0.5) * px, y = (j + 0.5) * px;
      // Premultiplied accumulation, "over" from bottom to top.
      let r = 0, g = 0, b = 0, a = 0;
      for (const [shape, colour, minSize] of LAYERS) {
        if (size < minSize) continue;
        const cover = Math.max(0, Math.min(1, 0.5 - shape(x, y) / px));
        if (cover === 0) continue;
        r = colour[0] * cover + r * (1 - cover);
        g = colour[1] * cover + g * (1 - cover);
        b = colour[2] * cover + b * (1 - cover);
        a = cover + a * (1 - cover);
      }
      const o = (j * size + i) * 4;
      if (a > 0) {
        rgba[o] = Math.round(r / a);
        rgba[o + 1] = Math.round(g / a);
        rgba[o + 2] = Math.round(b / a);
      }
      rgba[o + 3] = Math.round(a * 255);
    }
  }
  return rgba;
}

// ---------------------------------------------------------------------------------------------
// Encoders

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buf) {
  let c = 0xffffffff;
  for (const byte of buf) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function pngChunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'ascii');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

/** 8-bit RGBA PNG (colour type 6), no ancillary chunks, so no timestamp. */
function encodePng(size, rgba) {
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(size, 0);
  ihdr.writeUInt32BE(size, 4);
  ihdr[8] = 8; // bits per sample
  ihdr[9] = 6; // RGBA
  const raw = Buffer.alloc(size * (size * 4 + 1));
  for (let y = 0; y < size; y++) {
    raw[y * (size * 4 + 1)] = 0; // filter: none
    rgba.copy(raw, y * (size * 4 + 1) + 1, y * size * 4, (y + 1) * size * 4);
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    pngChunk('IHDR', ihdr),
    pngChunk('IDAT', zlib.deflateSync(raw, { level: 9 })),
    pngChunk('IEND', Buffer.alloc(0)),
  ]);
}

// Apple icon image: 'icns', total length, then chunks of type, length (header included), PNG.
const ICNS_TYPES = [
  ['icp4', 16], ['icp5', 32], ['ic07', 128], ['ic08', 256], ['ic09', 512],
  ['ic11', 32], ['ic12', 64], ['ic13', 256], ['ic14', 512],
];
function encodeIcns(png) {
  const chunks = ICNS_TYPES.map(([type, size]) => {
    const head = Buffer.alloc(8);
    head.write(type, 0, 'ascii');
    head.writeUInt32BE(8 + png(size).length, 4);
    return Buffer.concat([head, png(size)]);
  });
  const head = Buffer.alloc(8);
  head.write('icns', 0, 'ascii');
  head.writeUInt32BE(8 + chunks.reduce((n, c) => n + c.length, 0), 4);
  return Buffer.concat([head, ...chunks]);
}

/** ICO image entry as a 32-bit bottom-up BGRA bitmap with its 1-bit AND mask. */
function icoBitmap(size, rgba) {
  const info = Buffer.alloc(40);
  info.writeUInt32LE(40, 0);
  info.writeInt32LE(size, 4);
  info.writeInt32LE(size * 2, 8); // colour rows plus mask rows
  info.writeUInt16LE(1, 12);
  info.writeUInt16LE(32, 14);
  const pixels = Buffer.alloc(size * size * 4);
  const maskStride = Math.ceil(size / 32) * 4;
  const mask = Buffer.alloc(maskStride * size);
  for (let y = 0; y < size; y++) {
    const row = size - 1 - y;
    for (let x = 0; x < size; x++) {
      const s = (y * size + x) * 4, d = (row * size + x) * 4;
      pixels[d] = rgba[s + 2];
      pixels[d + 1] = rgba[s + 1];
      pixels[d + 2] = rgba[s];
      pixels[d + 3] = rgba[s + 3];
      if (rgba[s + 3] === 0) mask[row * maskStride + (x >> 3)] |= 0x80 >> (x & 7);
    }
  }
  info.writeUInt32LE(pixels.length + mask.length, 20);
  return Buffer.concat([info, pixels, mask]);
}

function encodeIco(entries) {
  const head = Buffer.alloc(6);
  head.writeUInt16LE(1, 2); // type: icon
  head.writeUInt16LE(entries.length, 4);
  const dir = Buffer.alloc(16 * entries.length);
  let offset = 6 + dir.length;
  entries.forEach(({ size, data }, k) => {
    const e = k * 16;
    dir[e] = size >= 256 ? 0 : size;
    dir[e + 1] = size >= 256 ? 0 : size;
    dir.writeUInt16LE(1, e + 4); // planes
    dir.writeUInt16LE(32, e + 6); // bits per pixel
    dir.writeUInt32LE(data.length, e + 8);
    dir.writeUInt32LE(offset, e + 12);
    offset += data.length;
  });
  return Buffer.concat([head, dir, ...entries.map((e) => e.data)]);
}

// ---------------------------------------------------------------------------------------------

const rendered = new Map();
const pixels = (size) => {
  if (!rendered.has(size)) rendered.set(size, render(size));
  return rendered.get(size);
};
const pngs = new Map();
const png = (size) => {
  if (!pngs.has(size)) pngs.set(size, encodePng(size, pixels(size)));
  return pngs.get(size);
};

const files = {
  '32x32.png': png(32),
  '128x128.png': png(128),
  '128x128@2x.png': png(256),
  'icon.icns': encodeIcns(png),
  'icon.ico': encodeIco([
    ...[16, 32, 48].map((size) => ({ size, data: icoBitmap(size, pixels(size)) })),
    { size: 256, data: png(256) },
  ]),
};
fs.mkdirSync(outDir, { recursive: true });
for (const [name, data] of Object.entries(files)) {
  fs.writeFileSync(path.join(outDir, name), data);
  console.log(`${path.join(outDir, name)} (${data.length} bytes)`);
}
