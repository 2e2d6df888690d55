// The page's figures in real headless Chromium, served from web/dist on a
// local server: the gzipped size of its code, navigation to ready, a chosen
// 267 KB save state to its values shown, and a save; the same for a
// RetroArch state (rzip and RASTATE around a Snes9x snapshot, decoded at the
// open and deflated again at the save), set against the command line's show
// of the same file (QUILLMOOR_STATE, or build/bin/quillmoor-state, when
// there). Medians of N runs (argument, default 7), each in a fresh browser
// profile. The state is the benchmarks' player save state when
// QUILLMOOR_BENCH_STATE names it (scripts/run-web-benchmark.sh writes it),
// the page tests' noise fixture otherwise; noise is not what the game writes,
// so the page asks about it first and opens it twice.

import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync, writeFileSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

import { answer, choose, launch, openThroughChooser, ready, serve } from '../test/browser/browser.mjs';
import { retroArchFixture, zsnesFixture } from '../test/fixtures.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const dist = join(here, '..', 'dist');
const runs = Number(process.argv[2] ?? 7);

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

const code = ['quillmoor.wasm', 'quillmoor.js', 'app.js', 'app.css'];
let total = 0;
console.log('Transfer size of the page\'s code (gzip -9):');
for (const name of code) {
  const bytes = readFileSync(join(dist, name));
  const gzipped = gzipSync(bytes, { level: 9 }).length;
  total += gzipped;
  console.log(`  ${name.padEnd(16)} ${(bytes.length / 1024).toFixed(1).padStart(7)} KB, gzipped ${(gzipped / 1024).toFixed(1).padStart(6)} KB`);
}
console.log(`  total gzipped    ${(total / 1024).toFixed(1)} KB (target <= 400 KB)`);

const folder = mkdtempSync(join(tmpdir(), 'quillmoor-bench-'));
const player = process.env.QUILLMOOR_BENCH_STATE;
const zsnes = player ? new Uint8Array(readFileSync(player)) : await zsnesFixture();
const states = { zsnes: join(folder, 'party.zst'), retroArch: join(folder, 'party.state') };
writeFileSync(states.zsnes, zsnes);
writeFileSync(states.retroArch, await retroArchFixture(zsnes));
const site = await serve();
const figures = { ready: [], open: [], save: [], retroArchOpen: [], retroArchSave: [] };

// Opens `state` in the page, changes an item, saves by download; the times
// from the file chosen to its values shown, and of the save.
async function openEditSave(page, state) {
  await openThroughChooser(page, state);
  await page.waitForFunction(() => performance.getEntriesByName('open').length > 0);
  // From the file chosen to its values shown, without the time spent
  // answering the question the fixtures' noise asks.
  const open = await page.evaluate(() => performance.getEntriesByName('open')[0].duration);
  await choose(page, '#cmbItems_1', '7');
  await page.click('#save');
  await answer(page, 'No');
  const download = page.waitForEvent('download');
  await answer(page, 'Yes');
  await download;
  await page.waitForFunction(() => performance.getEntriesByName('save').length > 0);
  return { open, save: await page.evaluate(() => performance.getEntriesByName('save')[0].duration) };
}

for (let run = 0; run < runs; run++) {
  for (const [kind, state] of Object.entries(states)) {
    const browser = await launch();
    const { page } = browser;
    try {
      await ready(page, site.url);
      if (kind === 'zsnes') figures.ready.push(await page.evaluate(() => performance.getEntriesByName('ready')[0].startTime));
      const { open, save } = await openEditSave(page, state);
      figures[kind === 'zsnes' ? 'open' : 'retroArchOpen'].push(open);
      figures[kind === 'zsnes' ? 'save' : 'retroArchSave'].push(save);
    } finally {
      await browser.close();
    }
  }
}
site.server.close();
console.log(`Median of ${runs} runs, each in a fresh profile:`);
console.log(`  navigation to ready             ${median(figures.ready).toFixed(0).padStart(5)} ms (target <= 500 ms)`);
console.log(`  267 KB state chosen to shown    ${median(figures.open).toFixed(0).padStart(5)} ms (target <= 100 ms)`);
console.log(`  save (answers excluded)         ${median(figures.save).toFixed(0).padStart(5)} ms (target <= 50 ms)`);
console.log(`  RetroArch state chosen to shown ${median(figures.retroArchOpen).toFixed(0).padStart(5)} ms`);
console.log(`  RetroArch save                  ${median(figures.retroArchSave).toFixed(0).padStart(5)} ms`);

// The command line's show of the same RetroArch state, a whole process from
// start to exit, timed as many times as the page opened it (three times
// over, for a steadier median).
const cli = resolve(process.env.QUILLMOOR_STATE ?? join(here, '..', '..', 'build', 'bin', 'quillmoor-state'));
if (existsSync(cli)) {
  const shows = [];
  for (let run = 0; run < 3 * runs; run++) {
    const started = performance.now();
    const shown = spawnSync(cli, ['show', states.retroArch], { stdio: 'ignore' });
    shows.push(performance.now() - started);
    if (shown.status !== 0) throw new Error(`quillmoor-state show ended with ${shown.status}`);
  }
  const show = median(shows);
  console.log(`  command line's show of it       ${show.toFixed(1).padStart(5)} ms (wall, whole process)`);
  console.log(`  RetroArch open / that show      ${(median(figures.retroArchOpen) / show).toFixed(1).padStart(5)}x (target <= 3x)`);
}
