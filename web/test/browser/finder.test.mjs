// Finding an item by typing part of its label, in a slot's list and in an
// equipment list, as a player does on a phone.

import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { zsnesFixture } from '../fixtures.mjs';
import { launch, openThroughChooser, ready, serve } from './browser.mjs';

const folder = mkdtempSync(join(tmpdir(), 'quillmoor-web-finder-'));
const fixturePath = join(folder, 'party.zst');
let site;

before(async () => {
  writeFileSync(fixturePath, await zsnesFixture());
  site = await serve();
});

after(() => site.server.close());

const silverSword = 0x13d;

async function foundLabels(page) {
  return page.locator('dialog.finder [role="option"]').allTextContents();
}

test('typing "silv" finds Silver Sword for a slot and first of all for the weapon, and the lists keep every label', async () => {
  const browser = await launch({ width: 390, height: 844 });
  const { page } = browser;
  try {
    await ready(page, site.url);
    await openThroughChooser(page, fixturePath);
    await page.waitForSelector('#txtName_4:not(:disabled)');

    // A slot: the matches in code order; a tap on one chooses it.
    await page.click('#cmdFind_cmbItems_2');
    await page.keyboard.type('silv');
    const forSlot = await foundLabels(page);
    assert.equal(forSlot.length, 10);
    assert.ok(forSlot.every((label) => /silver/i.test(label)));
    assert.match(forSlot[0], /Silver Ring/);
    await page.click(`#lstFound_1_${silverSword}`);
    assert.equal(await page.locator('dialog.finder').count(), 0, 'the finder closes');
    assert.equal(Number(await page.inputValue('#cmbItems_2')), silverSword);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'cmbItems_2');
    assert.equal(await page.locator('#cmbItems_2 option:not([hidden])').count(), 512, 'the list holds every label');
    await page.waitForFunction(() => [...document.querySelectorAll('#changed-list li')].some((li) => li.textContent.startsWith('Slot 2')));

    // The weapon: its kinds first, so Enter takes Silver Sword; the rest follow.
    await page.click('#cmdFind_cmbWeapon_4');
    await page.keyboard.type('SILV');
    const forWeapon = await foundLabels(page);
    assert.equal(forWeapon.length, 10);
    assert.match(forWeapon[0], /Silver Sword/);
    assert.ok(forWeapon.indexOf(forSlot[0]) > 1, 'a ring is still offered, after the weapons');
    await page.keyboard.press('Enter');
    assert.equal(Number(await page.inputValue('#cmbWeapon_4')), silverSword);

    // Arrow keys move the choice, Escape leaves the list alone.
    await page.click('#cmdFind_cmbAccessory1_4');
    await page.keyboard.type('silver');
    await page.keyboard.press('ArrowDown');
    const chosen = await page.getAttribute('#txtFind_3', 'aria-activedescendant');
    assert.equal(await page.textContent(`#${chosen}`), (await foundLabels(page))[1]);
    const before = await page.inputValue('#cmbAccessory1_4');
    await page.keyboard.press('Escape');
    assert.equal(await page.inputValue('#cmbAccessory1_4'), before);
  } finally {
    await browser.close();
  }
});

test('a state of random memory asks before it opens: No keeps the page as it was, Yes opens it; a zeroed state asks nothing', async () => {
  const browser = await launch({ width: 390, height: 844 });
  const { page } = browser;
  try {
    await ready(page, site.url);
    const zeroed = join(folder, 'zeroed.zst');
    const bytes = new Uint8Array(266879);
    bytes.set(new TextEncoder().encode('ZSNES Save State File V0.6'));
    writeFileSync(zeroed, bytes);
    assert.equal(await openThroughChooser(page, zeroed, { anyway: false }), null, 'no question');
    assert.equal(await page.textContent('#status'), 'Opening the file was successful!');

    const asked = await openThroughChooser(page, fixturePath, { anyway: false });
    assert.match(asked, /^The file, party\.zst holds \d+ values that Quillmoor never writes, among them:\n/);
    assert.match(asked, /Open it anyway\?$/);
    assert.equal(await page.textContent('#caption'), 'Quillmoor Save State Editor - zeroed.zst');
    assert.equal(await page.textContent('#status'), 'party.zst was not opened.');

    assert.ok(await openThroughChooser(page, fixturePath, { anyway: true }));
    assert.equal(await page.textContent('#caption'), 'Quillmoor Save State Editor - party.zst');
  } finally {
    await browser.close();
  }
});
