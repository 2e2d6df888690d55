// Save states for the page's tests, made on the spot: a ZSNES state of the
// usual size whose bytes are seeded noise, passed once through the module's
// open and save so that every value the editors show is one they keep (no
// clamp changes it on the next open).

import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
export const zsnesHeader = 'ZSNES Save State File V0.6';
export const realisticSize = 266879;

export async function loadNodeModule() {
  const require = createRequire(import.meta.url);
  const factory = require(join(here, '..', 'test-dist', 'quillmoor-node.cjs'));
  return factory();
}

export function noise(size, seed) {
  const bytes = new Uint8Array(size);
  let state = seed >>> 0 || 1;
  for (let i = 0; i < size; i++) {
    // xorshift32
    state ^= state << 13;
    state >>>= 0;
    state ^= state >>> 17;
    state ^= state << 5;
    state >>>= 0;
    bytes[i] = state & 0xff;
  }
  return bytes;
}

export function rawZsnesState(seed = 7, size = realisticSize) {
  const bytes = noise(size, seed);
  for (let i = 0; i < zsnesHeader.length; i++) bytes[i] = zsnesHeader.charCodeAt(i);
  bytes[26] = 0x1a;
  bytes[27] = 0x3c;
  return bytes;
}

export async function zsnesFixture(seed = 7) {
  const module = await loadNodeModule();
  const session = new module.Session();
  // Noise is not what the game writes: opened past the question about it.
  const opened = session.openAnyway(rawZsnesState(seed), 'fixture.zst');
  if (opened.result !== 'Loaded') throw new Error(`fixture did not open: ${opened.result}`);
  const saved = session.save([true]);
  session.delete();
  if (saved.result !== 'Saved') throw new Error(`fixture did not save: ${saved.result}`);
  return saved.bytes;
}

// The fixture with values the fields cannot show as stored, at their offsets
// as plain numbers: tab "Character 1" (index 4) with status byte 0x03 and
// technique 6 stored as 0x81, and a name with gaps ("A", nothing, "B") for
// character index 0.
export function withUnshowableValues(fixture) {
  const bytes = Uint8Array.from(fixture);
  bytes[0x8016] = 0x03;
  bytes[0x9079] = 0x81;
  bytes.set([33, 0, 34, 0, 0, 0, 0, 0], 0x7ca2);
  return bytes;
}

// A RetroArch save state of the Snes9x core holding the same work memory as
// a ZSNES state: the snapshot stream's blocks at their real sizes, inside
// RASTATE (with a replay block kept as it is) inside rzip, as RetroArch
// frames them.
export async function retroArchFixture(zsnes) {
  const { deflateSync } = await import('node:zlib');
  const text = (s) => Uint8Array.from(s, (c) => c.charCodeAt(0));
  const littleEndian = (value, bytes) => {
    const out = new Uint8Array(bytes);
    for (let i = 0; i < bytes; i++) out[i] = Number((BigInt(value) >> BigInt(8 * i)) & 0xffn);
    return out;
  };
  const join = (parts) => {
    const out = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
    let at = 0;
    for (const part of parts) {
      out.set(part, at);
      at += part.length;
    }
    return out;
  };
  const blocks = [['NAM', 8], ['CPU', 48], ['REG', 16], ['PPU', 2652], ['DMA', 152], ['VRA', 65536],
    ['RAM', 131072], ['SRA', 524288], ['FIL', 32768], ['SND', 66560], ['CTL', 91], ['TIM', 70]];
  const stream = [text('#!s9xsnp:0012\n')];
  blocks.forEach(([name, size], index) => {
    stream.push(text(`${name}:${String(size).padStart(6, '0')}:`));
    stream.push(name === 'RAM' ? zsnes.subarray(0xc13, 0xc13 + size) : noise(size, 100 + index));
  });
  const mem = join(stream);
  const block = (id, payload) => join([text(id), littleEndian(payload.length, 4), payload,
    new Uint8Array((8 - (payload.length % 8)) % 8)]);
  const rastate = join([text('RASTATE'), Uint8Array.of(1), block('MEM ', mem), block('RPLY', noise(1234, 41)),
    block('END ', new Uint8Array(0))]);
  const chunkSize = 131072;
  const parts = [text('#RZIPv'), Uint8Array.of(1), text('#'), littleEndian(chunkSize, 4),
    littleEndian(rastate.length, 8)];
  for (let at = 0; at < rastate.length; at += chunkSize) {
    const chunk = deflateSync(rastate.subarray(at, at + chunkSize));
    parts.push(littleEndian(chunk.length, 4), chunk);
  }
  return join(parts);
}

// A Mesen2 save state holding the same work memory as a ZSNES state: its
// header, the last frame compressed, the ROM's name, then the records
// (memoryManager.workRam among them) compressed, as Mesen2 writes them.
// Without `withWorkRam` the record is left out.
export async function mesenFixture(zsnes, withWorkRam = true) {
  const { deflateSync } = await import('node:zlib');
  const text = (s) => Uint8Array.from(s, (c) => c.charCodeAt(0));
  const u32 = (value) => Uint8Array.of(value & 0xff, (value >>> 8) & 0xff, (value >>> 16) & 0xff, value >>> 24);
  const join = (parts) => {
    const out = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
    let at = 0;
    for (const part of parts) {
      out.set(part, at);
      at += part.length;
    }
    return out;
  };
  const record = (key, value) => join([text(key), Uint8Array.of(0), u32(value.length), value]);
  const records = [record('cpu.a', Uint8Array.of(0x34, 0x12)), record('cpu.pc', Uint8Array.of(0x03, 0x80))];
  if (withWorkRam) records.push(record('memoryManager.workRam', zsnes.subarray(0xc13, 0xc13 + 131072)));
  records.push(record('ppu.vram', noise(65536, 71)));
  const body = join(records);
  const packedBody = deflateSync(body);
  const frame = noise(256 * 239 * 2, 70);
  const packedFrame = deflateSync(frame);
  const name = text('Quest of the Moor.sfc');
  return join([text('MSS'), u32(0x020101), u32(4), u32(0), u32(frame.length), u32(256), u32(239), u32(100),
    u32(packedFrame.length), packedFrame, u32(name.length), name, Uint8Array.of(1), u32(body.length),
    u32(packedBody.length), packedBody]);
}
