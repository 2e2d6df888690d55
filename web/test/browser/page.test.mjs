// The page in a real headless Chromium, used as a player uses it.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { retroArchFixture, withUnshowableValues, zsnesFixture } from '../fixtures.mjs';
import { answer, choose, launch, openThroughChooser, opensSoFar, ready, serve, settleOpen, untilHang } from './browser.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const cli = resolve(process.env.QUILLMOOR_STATE ?? join(here, '..', '..', '..', 'build', 'bin', 'quillmoor-state'));
const folder = mkdtempSync(join(tmpdir(), 'quillmoor-web-test-'));
const fixturePath = join(folder, 'party.zst');
let site;

before(async () => {
  writeFileSync(fixturePath, await zsnesFixture());
  site = await serve();
});

after(() => {
  site.server.close();
  rmSync(folder, { recursive: true, force: true });
});

// Types into a field as the keyboard does, after selecting what it holds.
async function retype(page, selector, text) {
  await page.focus(selector);
  await page.keyboard.press('Control+A');
  await page.keyboard.type(text);
}

test('edits of both halves save by download to the bytes the command line writes for the same edits', async () => {
  assert.ok(existsSync(cli), `quillmoor-state is needed at ${cli} (set QUILLMOOR_STATE)`);
  const browser = await launch();
  const { page } = browser;
  try {
    await ready(page, site.url);
    await openThroughChooser(page, fixturePath);
    await page.waitForSelector('#txtName_4:not(:disabled)');
    assert.equal(await page.textContent('#caption'), 'Quillmoor Save State Editor - party.zst');
    assert.equal(await page.textContent('#status'), 'Opening the file was successful!');

    // Tab "Character 1" shows character index 4.
    await retype(page, '#txtName_4', 'Quill @#');
    assert.equal(await page.inputValue('#txtName_4'), 'Quill#', 'space and @ never reach a name');
    await retype(page, '#txtLevel_4', '300');
    assert.equal(await page.inputValue('#txtLevel_4'), '255');
    await page.check('#chkTech_401');
    await choose(page, '#cmbItems_3', '37');
    await retype(page, '#txtQuantity_515', '25');
    assert.equal(await page.inputValue('#txtQuantity_515'), '20');
    await retype(page, '#txtQuantity_515', 'x');
    assert.equal(await page.inputValue('#txtQuantity_515'), '20', 'a letter never reaches a quantity');

    await page.waitForFunction(() => document.querySelectorAll('#changed-list li').length >= 5);
    const changed = await page.locator('#changed-list li').allTextContents();
    for (const label of ['Name', 'Level', 'Tech 1', 'Slot 3']) {
      assert.ok(changed.some((line) => line.includes(label)), `${label} in ${changed.join(' | ')}`);
    }

    assert.equal(await page.textContent('#caption'), 'Quillmoor Save State Editor - party.zst*', 'unsaved edits');

    // Undo and redo walk the last edit back and forth.
    await page.click('#undo');
    assert.equal(await page.inputValue('#txtQuantity_515'), (await quantityInFixture()).toString());
    await page.click('#redo');
    assert.equal(await page.inputValue('#txtQuantity_515'), '20');

    await page.click('#save');
    assert.match(await answer(page, 'No'), /Keep a copy of party\.zst/);
    const download = page.waitForEvent('download');
    assert.equal(await answer(page, 'Yes'), 'Are you sure you want to save changes?');
    const saved = await download;
    assert.equal(saved.suggestedFilename(), 'party.zst');
    const savedPath = join(folder, 'page-saved.zst');
    await saved.saveAs(savedPath);
    await page.waitForFunction(() => document.querySelector('#status')?.textContent === 'Saving was successful.');
    assert.equal(await page.textContent('#caption'), 'Quillmoor Save State Editor - party.zst');

    const pageBytes = readFileSync(savedPath);
    const cliBytes = cliMakesTheSameEdits(fixturePath, join(folder, 'cli-saved.zst'));
    assert.equal(pageBytes.length, cliBytes.length);
    assert.ok(pageBytes.equals(cliBytes), 'the page writes what the command line writes');
    assert.ok(!pageBytes.equals(readFileSync(fixturePath)));
    assert.deepEqual(browser.errors, []);
  } finally {
    await browser.close();
  }
});

// The edits of the tests above, made by the command line on a copy of
// `source`; the bytes it writes.
function cliMakesTheSameEdits(source, target) {
  copyFileSync(source, target);
  execFileSync(cli, ['set', '--no-backup', '--index', '4', target, 'Name=Quill#', 'Level=300', 'Tech 1=yes']);
  execFileSync(cli, ['set', '--no-backup', '--slot', '3', target, 'item=37', 'qty=25']);
  return readFileSync(target);
}

test('a RetroArch state opens with the values of the same game, names its emulator and saves to the bytes the command line writes', async () => {
  const browser = await launch();
  const { page } = browser;
  try {
    const statePath = join(folder, 'party.state');
    writeFileSync(statePath, await retroArchFixture(readFileSync(fixturePath)));
    await ready(page, site.url);
    await openThroughChooser(page, statePath);
    await page.waitForSelector('#txtName_4:not(:disabled)');
    assert.equal(await page.textContent('#caption'), 'Quillmoor Save State Editor - party.state (RetroArch)');
    const module = await (await import('../fixtures.mjs')).loadNodeModule();
    const session = new module.Session();
    session.openAnyway(readFileSync(fixturePath), 'party.zst');
    const zsnes = session.values();
    session.delete();
    assert.equal(await page.inputValue('#txtName_4'), zsnes.characters[4].name, 'the values of the ZSNES state');

    await retype(page, '#txtName_4', 'Quill @#');
    await retype(page, '#txtLevel_4', '300');
    await page.check('#chkTech_401');
    await choose(page, '#cmbItems_3', '37');
    await retype(page, '#txtQuantity_515', '25');
    await page.click('#save');
    await answer(page, 'No');
    const download = page.waitForEvent('download');
    await answer(page, 'Yes');
    const saved = await download;
    assert.equal(saved.suggestedFilename(), 'party.state');
    const savedPath = join(folder, 'page-saved.state');
    await saved.saveAs(savedPath);

    const pageBytes = readFileSync(savedPath);
    assert.ok(pageBytes.equals(cliMakesTheSameEdits(statePath, join(folder, 'cli-saved.state'))),
      'the page writes what the command line writes');
    assert.ok(!pageBytes.equals(readFileSync(statePath)));
    assert.deepEqual(browser.errors, []);
  } finally {
    await browser.close();
  }
});

test('changes undone save every byte as the file held it, even values the fields cannot show', async () => {
  const browser = await launch();
  const { page } = browser;
  try {
    const opened = withUnshowableValues(readFileSync(fixturePath));
    const path = join(folder, 'unshowable.zst');
    writeFileSync(path, opened);
    await ready(page, site.url);
    await openThroughChooser(page, path);
    await page.waitForSelector('#txtName_4:not(:disabled)');

    await choose(page, '#cmbStatus_4', '1');
    await page.click('#chkTech_406');
    await page.click('#tab-character-0');
    await retype(page, '#txtName_0', 'Quill');
    assert.equal(await page.textContent('#caption'), 'Quillmoor Save State Editor - unshowable.zst*');
    await page.keyboard.press('Control+Z');
    await page.click('#undo');
    await page.click('#undo');
    assert.ok(await page.isDisabled('#undo'));
    assert.equal(await page.textContent('#caption'), 'Quillmoor Save State Editor - unshowable.zst', 'back where the file is');
    await page.waitForFunction(() => document.querySelector('#changed-count')?.textContent === 'none');

    await page.click('#save');
    await answer(page, 'No');
    const download = page.waitForEvent('download');
    await answer(page, 'Yes');
    const savedPath = join(folder, 'unshowable-saved.zst');
    await (await download).saveAs(savedPath);
    assert.ok(readFileSync(savedPath).equals(Buffer.from(opened)), 'every byte as opened');
    assert.deepEqual(browser.errors, []);
  } finally {
    await browser.close();
  }
});

async function quantityInFixture() {
  const { loadNodeModule } = await import('../fixtures.mjs');
  const module = await loadNodeModule();
  const session = new module.Session();
  session.openAnyway(readFileSync(fixturePath), 'party.zst');
  const quantity = session.values().slots[2].quantity;
  session.delete();
  return quantity;
}

test('the item search shows the first label holding the text, then the next', async () => {
  const browser = await launch({ width: 360, height: 800 });
  const { page } = browser;
  try {
    await ready(page, site.url);
    await openThroughChooser(page, fixturePath);
    await page.waitForSelector('#txtName_4:not(:disabled)');
    await page.fill('#txtItemName', 'sword');
    await page.press('#txtItemName', 'Enter');
    const shown = async () => ({
      code: Number(await page.inputValue('#cmbItemsSearch')),
      label: await page.locator('#cmbItemsSearch option:checked').textContent(),
    });
    const first = await shown();
    await page.press('#txtItemName', 'Enter');
    const next = await shown();
    assert.match(first.label, /sword/i);
    assert.match(next.label, /sword/i);
    assert.ok(next.code > first.code);
    const second = next.code;
    await page.fill('#txtItemName', 'zzzz no such item');
    await page.press('#txtItemName', 'Enter');
    assert.equal(await answer(page, 'OK'), 'The specified word(s) to be searched could not be found.');
    assert.equal(Number(await page.inputValue('#cmbItemsSearch')), second, 'the list keeps the last result');
  } finally {
    await browser.close();
  }
});

test('a file that is not a save state is refused with the clear message and nothing opens', async () => {
  const browser = await launch();
  const { page } = browser;
  try {
    await ready(page, site.url);
    const notes = join(folder, 'notes.txt');
    writeFileSync(notes, 'a shopping list, not a save state\n');
    await openThroughChooser(page, notes);
    assert.equal(await answer(page, 'OK'), 'The file, notes.txt is not a valid ZSNES Save State File.');
    assert.ok(await page.isDisabled('#txtName_4'));
    assert.ok(await page.isDisabled('#save'));
  } finally {
    await browser.close();
  }
});

test('after load the page makes no request, and its policy forbids any to another origin', async () => {
  const browser = await launch();
  const { page, context } = browser;
  try {
    await ready(page, site.url);
    await page.evaluate(() => navigator.serviceWorker.ready);
    const policy = await page.getAttribute('meta[http-equiv="Content-Security-Policy"]', 'content');
    const connect = policy.split(';').map((part) => part.trim()).find((part) => part.startsWith('connect-src'));
    assert.equal(connect, "connect-src 'self'");

    const requests = [];
    context.on('request', (request) => {
      if (/^https?:/.test(request.url())) requests.push(request.url());
    });
    await openThroughChooser(page, fixturePath);
    await page.waitForSelector('#txtName_4:not(:disabled)');
    await page.click('#tab-character-0');
    await retype(page, '#txtHP_0', '1234');
    await page.click('#tab-group-26');
    await choose(page, '#cmbItems_512', '5');
    await page.fill('#txtItemName', 'ring');
    await page.press('#txtItemName', 'Enter');
    await page.click('#save');
    await answer(page, 'No');
    const download = page.waitForEvent('download');
    await answer(page, 'Yes');
    await download;
    assert.deepEqual(requests, []);

    const outside = await page.evaluate(() =>
      fetch('http://127.0.0.2:9/').then(
        () => 'reached',
        () => 'blocked',
      ),
    );
    assert.equal(outside, 'blocked');
  } finally {
    await browser.close();
  }
});

test('once loaded the page opens and edits with the network off', async () => {
  const browser = await launch();
  const { page, context } = browser;
  try {
    await ready(page, site.url);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await context.setOffline(true);
    await page.reload();
    await page.waitForSelector('body[data-ready="true"]');
    await openThroughChooser(page, fixturePath);
    await page.waitForSelector('#txtName_4:not(:disabled)');
    await retype(page, '#txtGuts_4', '999');
    assert.equal(await page.inputValue('#txtGuts_4'), '255');
  } finally {
    await browser.close();
  }
});

test('axe finds no accessibility violation, before and after an open, at 1280, 390 and 360 pixels', async () => {
  const require = createRequire(import.meta.url);
  const axeSource = readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
  for (const width of [1280, 390, 360]) {
    const browser = await launch({ width });
    const { page } = browser;
    try {
      await ready(page, site.url);
      const check = async (when) => {
        await page.evaluate(axeSource);
        const result = await page.evaluate(() => window.axe.run(document));
        const violations = result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).slice(0, 3).join(', ')}`);
        assert.deepEqual(violations, [], `${when} at ${width} px`);
      };
      await check('before an open');
      await openThroughChooser(page, fixturePath);
      await page.waitForSelector('#txtName_4:not(:disabled)');
      await check('after an open');
    } finally {
      await browser.close();
    }
  }
});

test('by keyboard alone: arrow keys switch characters, Tab walks the fields in the main editor\'s order', async () => {
  const browser = await launch({ width: 360, height: 800 });
  const { page } = browser;
  try {
    await ready(page, site.url);
    // Without File System Access, Ctrl+O opens the page's file chooser. The
    // key goes to the page only once the document has the keyboard focus,
    // which a just-started headless browser gives it at its own pace: wait
    // for that, however long it takes (the bound only ends a hang).
    await page.evaluate(() => document.body.focus());
    await page.waitForFunction(() => document.hasFocus(), null, { timeout: untilHang });
    const chooser = page.waitForEvent('filechooser', { timeout: untilHang });
    await page.keyboard.press('Control+O');
    const opens = await opensSoFar(page);
    await (await chooser).setFiles(fixturePath);
    await settleOpen(page, opens);
    await page.waitForSelector('#txtName_4:not(:disabled)');

    await page.focus('#tab-character-4');
    await page.keyboard.press('ArrowRight');
    assert.ok(await page.isVisible('#ptrGroup_5'), 'tab "Character 2" shows character index 5');
    assert.ok(await page.isHidden('#ptrGroup_4'));

    await page.focus('#txtHP_5');
    const order = [];
    for (let i = 0; i < 18; i++) {
      await page.keyboard.press('Tab');
      order.push(await page.evaluate(() => document.activeElement.id));
    }
    assert.deepEqual(order, [
      'txtMaxHP_5', 'txtPresentHP_5', 'txtMP_5', 'txtMaxMP_5', 'txtPresentMP_5',
      'txtName_5', 'txtLevel_5', 'txtStrength_5', 'txtIntelligence_5', 'txtAgility_5', 'txtConstitution_5',
      'txtGuts_5', 'txtStamina_5', 'txtEvade_5', 'txtSkillPoints_5', 'txtExperience_5', 'cmbStatus_5', 'cmbWeapon_5',
    ]);

    await page.focus('#cmdCheckAll_500');
    await page.keyboard.press('Enter');
    assert.equal(await page.textContent('#cmdCheckAll_500'), 'Uncheck All');
    assert.ok(await page.isChecked('#chkTech_532'));
    await page.keyboard.press('Control+Z');
    assert.equal(await page.textContent('#cmdCheckAll_500'), 'Check All');
  } finally {
    await browser.close();
  }
});
