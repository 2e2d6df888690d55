// Saving back into the opened file where the browser offers File System
// Access. The browser's picker cannot be driven headless, so the page gets a
// stand-in: a file handle over bytes the test holds in the page ("the disk").

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { after, before, test } from 'node:test';

import { loadNodeModule, zsnesFixture } from '../fixtures.mjs';
import { answer, launch, opensSoFar, ready, serve, settleOpen } from './browser.mjs';

let site;
let fixture;
let editedOffsets;
let module;

before(async () => {
  site = await serve();
  fixture = await zsnesFixture();
  // The bytes the page's edit changes: those the module's save changes for it.
  module = await loadNodeModule();
  const session = new module.Session();
  session.openAnyway(fixture, 'party.zst');
  session.setText('slot.1.quantity', '3');
  const saved = session.save([true]).bytes;
  session.delete();
  editedOffsets = [...saved.keys()].filter((i) => saved[i] !== fixture[i]);
  assert.ok(editedOffsets.length > 0);
});

after(() => site.server.close());

async function withDisk(bytes) {
  const browser = await launch({ writeBack: true });
  await browser.page.addInitScript((initial) => {
    window.disk = new Uint8Array(initial);
    window.writes = 0;
    const handle = {
      kind: 'file',
      name: 'party.zst',
      getFile: async () => new File([window.disk], 'party.zst'),
      requestPermission: async () => 'granted',
      createWritable: async () => {
        let written = null;
        return {
          write: async (data) => {
            written = new Uint8Array(data);
          },
          close: async () => {
            window.disk = written;
            window.writes++;
          },
        };
      },
    };
    window.showOpenFilePicker = async () => [handle];
  }, [...bytes]);
  await ready(browser.page, site.url);
  return browser;
}

async function openAndEdit(page) {
  const opens = await opensSoFar(page);
  await page.click('#open');
  await settleOpen(page, opens);
  await page.waitForSelector('#txtQuantity_513:not(:disabled)');
  await page.fill('#txtQuantity_513', '');
  await page.type('#txtQuantity_513', '3');
}

test('Save writes back into the opened file, keeping what another program wrote elsewhere', async () => {
  const browser = await withDisk(fixture);
  const { page } = browser;
  try {
    await openAndEdit(page);
    // The emulator writes a byte no editor owns in the meantime.
    await page.evaluate(() => {
      window.disk = new Uint8Array(window.disk);
      window.disk[100] ^= 0xff;
    });
    await page.click('#save');
    const copy = page.waitForEvent('download');
    await answer(page, 'Yes');
    assert.equal((await copy).suggestedFilename(), 'party.zst.orig');
    await answer(page, 'Yes');
    await page.waitForFunction(() => window.writes === 1);
    const disk = await page.evaluate(() => [...window.disk]);
    assert.equal(disk[100], fixture[100] ^ 0xff);
    const differ = disk.map((byte, i) => (byte !== fixture[i] ? i : -1)).filter((i) => i >= 0);
    assert.deepEqual(differ, [100, ...editedOffsets], "the slot's bytes and the other program's byte");
  } finally {
    await browser.close();
  }
});

// What another program's save leaves: the file with Fol set to this, as the
// module writes it (every other byte as it was).
function withFol(bytes, fol) {
  const session = new module.Session();
  session.openAnyway(Uint8Array.from(bytes), 'party.zst');
  session.setText('party.Fol', fol);
  const saved = session.save([true]).bytes;
  session.delete();
  return [...saved];
}

function valuesOf(bytes) {
  const session = new module.Session();
  session.openAnyway(Uint8Array.from(bytes), 'party.zst');
  const values = session.values();
  session.delete();
  return { fol: values.fol, quantity: values.slots[0].quantity };
}

async function setDisk(page, bytes) {
  await page.evaluate((next) => {
    window.disk = new Uint8Array(next);
  }, bytes);
}

const differing = (before, after) => after.map((byte, i) => (byte !== before[i] ? i : -1)).filter((i) => i >= 0);

const disk = (page) => page.evaluate(() => [...window.disk]);

// The changed-file question, once it shows.
async function changedFileDialog(page) {
  const dialog = page.getByRole('dialog', { name: 'File Changed' });
  await dialog.waitFor();
  return dialog;
}

test('"File Changed" offers Save My Changes, Overwrite, Reload and Cancel, each writing what it says', async () => {
  const browser = await withDisk(fixture);
  const { page } = browser;
  try {
    await openAndEdit(page);
    const folOpened = valuesOf(fixture).fol;
    await setDisk(page, withFol(fixture, '555'));
    await page.click('#save');
    await answer(page, 'No');
    await answer(page, 'Yes');
    let dialog = await changedFileDialog(page);
    const text = await dialog.locator('#message-text').textContent();
    assert.match(text, /^The file, party\.zst was changed by another program since it was read here:\n/);
    assert.match(text, new RegExp(`\nFol: 555 in the file, ${folOpened} here\n`));
    assert.match(text, /Save My Changes writes only the values changed here onto the file as it is now; Overwrite puts every value shown here over the file; Reload shows the file instead\.$/);
    assert.deepEqual(await dialog.getByRole('button').allTextContents(), ['Save My Changes', 'Overwrite', 'Reload', 'Cancel']);
    assert.equal(await page.evaluate(() => document.activeElement?.textContent), 'Save My Changes', 'the default has the focus');
    const described = await dialog.getByRole('button').evaluateAll((buttons) => buttons.map((button) => button.title));
    assert.ok(described.slice(0, 3).every((description) => description.length > 0), described.join('; '));

    // On a phone: every button a finger's size, and nothing axe finds amiss in the dialog.
    await page.setViewportSize({ width: 360, height: 740 });
    for (const box of await dialog.getByRole('button').evaluateAll((buttons) => buttons.map((button) => button.getBoundingClientRect()))) {
      assert.ok(box.width >= 44 && box.height >= 44, `a button of ${box.width} x ${box.height} px`);
    }
    await page.evaluate(readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8'));
    const violations = await page.evaluate(async () => (await window.axe.run('dialog[open]')).violations.map((v) => v.id));
    assert.deepEqual(violations, []);

    // Escape is Cancel: nothing is written, and the edit stays.
    await page.keyboard.press('Escape');
    await page.waitForSelector('dialog[open]', { state: 'detached' });
    assert.equal(await page.evaluate(() => window.writes), 0);
    assert.equal(await page.inputValue('#txtQuantity_513'), '3');

    // Save My Changes: the other program's Fol stays, the edited slot is written.
    await page.click('#save');
    await answer(page, 'Yes');
    await (await changedFileDialog(page)).getByRole('button', { name: 'Save My Changes' }).click();
    await page.waitForFunction(() => window.writes === 1);
    assert.deepEqual(valuesOf(await disk(page)), { fol: '555', quantity: '3' });
    assert.equal(await page.inputValue('#txtFol'), '555', 'the page shows the file with the edit');
    const merged = await disk(page);
    const folBytes = differing(fixture, withFol(fixture, '555'));
    assert.deepEqual(differing(fixture, merged), [...editedOffsets, ...folBytes].sort((a, b) => a - b));

    // Reload: nothing is written, and the page shows what the other program saved.
    await setDisk(page, withFol(merged, '999'));
    await page.fill('#txtQuantity_513', '');
    await page.type('#txtQuantity_513', '4');
    await page.click('#save');
    await answer(page, 'Yes');
    await (await changedFileDialog(page)).getByRole('button', { name: 'Reload' }).click();
    await page.waitForFunction(() => document.querySelector('#txtFol').value === '999');
    assert.equal(await page.inputValue('#txtQuantity_513'), '3');
    assert.equal(await page.evaluate(() => window.writes), 1);

    // Overwrite: every value shown goes over the file.
    await setDisk(page, withFol(await disk(page), '1234'));
    await page.click('#save');
    await answer(page, 'Yes');
    dialog = await changedFileDialog(page);
    await dialog.getByRole('button', { name: 'Overwrite' }).click();
    await page.waitForFunction(() => window.writes === 2);
    assert.deepEqual(valuesOf(await disk(page)), { fol: '999', quantity: '3' });
    assert.deepEqual(browser.errors, []);
  } finally {
    await browser.close();
  }
});
