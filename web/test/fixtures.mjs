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
  const opened = session.open(rawZsnesState(seed), 'fixture.zst');
  if (opened.result !== 'Loaded') throw new Error(`fixture did not open: ${opened.result}`);
  const saved = session.save([true]);
  session.delete();
  if (saved.result !== 'Saved') throw new Error(`fixture did not save: ${saved.result}`);
  return saved.bytes;
}

