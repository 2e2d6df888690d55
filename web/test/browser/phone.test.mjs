// The page on a phone: nothing wider than the screen, controls a thumb can
// hit, a toolbar and a status line that stay in sight and follow the work.

import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { zsnesFixture } from '../fixtures.mjs';
import { answer, launch, openThroughChooser, ready, serve } from './browser.mjs';

const folder = mkdtempSync(join(tmpdir(), 'quillmoor-web-phone-'));
const fixturePath = join(folder, 'party.zst');
let site;

before(async () => {
  writeFileSync(fixturePath, await zsnesFixture());
  site = await serve();
});

after(() => site.server.close());

async function opened(width, height = 800) {
  const browser = await launch({ width, height });
  await ready(browser.page, site.url);
  await openThroughChooser(browser.page, fixturePath);
  await browser.page.waitForSelector('#txtName_4:not(:disabled)');
  return browser;
}

test('from 320 to 390 pixels nothing is wider than the screen and every control shown is at least 44 by 44', async () => {
  for (const width of [320, 360, 390]) {
    const browser = await opened(width);
    const { page } = browser;
    try {
      assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), width, `${width} px`);
      const small = await page.evaluate(() => {
        const targets = document.querySelectorAll(
          'button, select, input:not([type="checkbox"]):not([type="file"]), [role="tab"], label.check',
        );
        return [...targets]
          .filter((target) => target.getClientRects().length > 0)
          .map((target) => ({ target, box: target.getBoundingClientRect() }))
          .filter(({ box }) => box.width < 44 || box.height < 44)
          .map(({ target, box }) => `${target.id || target.textContent.trim()}: ${box.width.toFixed(0)}x${box.height.toFixed(0)}`);
      });
      assert.deepEqual(small, [], `${width} px`);
    } finally {
      await browser.close();
    }
  }
});

test('the toolbar stays in sight, its Changed button reaches the list, and the status line follows edits and saves', async () => {
  const browser = await opened(390, 844);
  const { page } = browser;
  try {
    const status = () => page.textContent('#status');
    assert.equal(await status(), 'Opening the file was successful!');

    await page.fill('#txtLevel_4', '12');
    await page.press('#txtLevel_4', 'Tab');
    await page.waitForFunction(() => document.querySelector('#status').textContent.startsWith('Edited'));
    assert.equal(await status(), 'Edited, not saved: 1 value differs from the file as opened.');
    assert.equal(await page.textContent('#show-changes'), 'Changed: 1');

    await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
    const bar = await page.locator('header').boundingBox();
    assert.equal(bar.y, 0, 'the header stays at the top');
    assert.ok(await page.isVisible('#save'));

    await page.click('#show-changes');
    const list = await page.locator('#changed').boundingBox();
    assert.ok(list.y >= bar.height - 1 && list.y < 844, `the changed list is in sight (at ${list.y})`);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'changed');

    await page.click('#save');
    await answer(page, 'No'); // no copy
    assert.equal(await answer(page, 'No'), 'Are you sure you want to save changes?');
    await page.waitForFunction(() => document.querySelector('#status').textContent === 'Not saved.');

    const download = page.waitForEvent('download');
    await page.click('#save');
    await answer(page, 'Yes');
    await download;
    await page.waitForFunction(() => document.querySelector('#status').textContent === 'Saving was successful.');
    assert.deepEqual(browser.errors, []);
  } finally {
    await browser.close();
  }
});
