// Builds the static page in dist/: the bundled TypeScript, the module built
// by emscripten, the page's files, and the service worker with the list of
// files it keeps. Also bundles the unit tests for node's test runner.
//   node build.mjs [module folder]   (default: ../build-web/web/module)

import { build } from 'esbuild';
import { createHash } from 'node:crypto';
import { copyFileSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const moduleDir = resolve(process.argv[2] ?? join(here, '..', 'build-web', 'web', 'module'));
const dist = join(here, 'dist');

rmSync(dist, { recursive: true, force: true });
mkdirSync(dist, { recursive: true });

await build({
  entryPoints: [join(here, 'src', 'app.ts')],
  outfile: join(dist, 'app.js'),
  bundle: true,
  minify: true,
  format: 'iife',
  target: ['chrome100', 'firefox100', 'safari15'],
  legalComments: 'none',
});

for (const name of readdirSync(join(here, 'public'))) copyFileSync(join(here, 'public', name), join(dist, name));
for (const name of ['quillmoor.js', 'quillmoor.wasm']) copyFileSync(join(moduleDir, name), join(dist, name));

// The service worker keeps every file of the page; its cache is named after
// their content, so a new build replaces the old files at once.
const files = readdirSync(dist).filter((name) => name !== 'sw.js').sort();
const hash = createHash('sha256');
for (const name of files) hash.update(name).update(readFileSync(join(dist, name)));
const worker = readFileSync(join(here, 'public', 'sw.js'), 'utf8')
  .replace('__VERSION__', hash.digest('hex').slice(0, 16))
  .replace('__FILES__', JSON.stringify(['./', ...files]));
writeFileSync(join(dist, 'sw.js'), worker);

// Unit tests: TypeScript to JavaScript modules node runs as they are.
const tests = join(here, 'test', 'unit');
const testDist = join(here, 'test-dist');
rmSync(testDist, { recursive: true, force: true });
mkdirSync(testDist, { recursive: true });
await build({
  entryPoints: readdirSync(tests).filter((name) => name.endsWith('.test.ts')).map((name) => join(tests, name)),
  outdir: testDist,
  outExtension: { '.js': '.mjs' },
  bundle: true,
  format: 'esm',
  platform: 'node',
  packages: 'external',
});
copyFileSync(join(moduleDir, 'quillmoor-node.js'), join(testDist, 'quillmoor-node.cjs'));
console.log(`built ${dist}`);
