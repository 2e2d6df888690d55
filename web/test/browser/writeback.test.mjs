// Saving back into the opened file where the browser offers File System
// Access. The browser's picker cannot be driven headless, so the page gets a
// stand-in: a file handle over bytes the test holds in the page ("the disk").

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { loadNodeModule, zsnesFixture } from '../fixtures.mjs';
import { answer, launch, opensSoFar, ready, serve, settleOpen } from './browser.mjs';

let site;
let fixture;
let editedOffsets;

before(async () => {
  site = await serve();
  fixture = await zsnesFixture();
  // The bytes the page's edit changes: those the module's save changes for it.
  const module = await loadNodeModule();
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

test('a byte the save would write that changed in the file asks "File Changed"; No leaves the file alone', async () => {
  const browser = await withDisk(fixture);
  const { page } = browser;
  try {
    await openAndEdit(page);
    await page.evaluate((offset) => {
      window.disk = new Uint8Array(window.disk);
      window.disk[offset] ^= 0x01;
    }, editedOffsets[0]);
    const onDisk = await page.evaluate(() => [...window.disk]);
    await page.click('#save');
    await answer(page, 'No');
    await answer(page, 'Yes');
    const question = await answer(page, 'No');
    assert.match(question, /was changed by another program since it was read here/);
    assert.match(question, /Slot 1 /);
    assert.equal(await page.evaluate(() => window.writes), 0);

    await page.click('#save');
    await answer(page, 'Yes');
    await answer(page, 'Yes');
    await page.waitForFunction(() => window.writes === 1);
    const disk = await page.evaluate(() => [...window.disk]);
    assert.notDeepEqual(disk, onDisk);
    const written = disk.map((byte, i) => (byte !== onDisk[i] ? i : -1)).filter((i) => i >= 0);
    assert.ok(written.length > 0 && written.every((i) => editedOffsets.includes(i)), `wrote ${written}`);
  } finally {
    await browser.close();
  }
});
