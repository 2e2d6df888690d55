// The page's glue over the real module (the node build of the same code).

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { characterKey, encountersKey, folKey, nameKey, slotItemKey, slotQuantityKey, techniqueKey, valueOf } from '../../src/fields';
import type { Answer, ChangedFileChoice, Message, QuillmoorModule, SaveReport, Session } from '../../src/module';
import { saveWithQuestions } from '../../src/saving';
import { keptLength, spliceText } from '../../src/textEdit';
// @ts-expect-error plain JavaScript helpers shared with the browser tests
import { loadNodeModule, mesenFixture, rawZsnesState, retroArchFixture, withUnshowableValues, zsnesFixture } from '../fixtures.mjs';

const module: QuillmoorModule = await loadNodeModule();
const fixture: Uint8Array = await zsnesFixture();

// The fixtures hold noise, which the open would ask about first.
function opened(bytes: Uint8Array = fixture, name = 'party.zst'): Session {
  const session = new module.Session();
  assert.equal(session.openAnyway(bytes, name).result, 'Loaded');
  return session;
}

const layout = module.layout();

// Where the values list a number field of this label, from the module's own layout.
function numberPlace(label: string): number {
  const cell = layout.columns.flat().find((entry) => entry.label === label);
  assert.ok(cell?.number !== undefined, label);
  return cell.number;
}

test('every key the page makes names a value the module knows', () => {
  const session = opened();
  const values = session.values();
  const keys = [folKey, encountersKey, nameKey(7), techniqueKey(3, 32), slotItemKey(512), slotQuantityKey(1)];
  for (const cell of layout.columns.flat()) keys.push(characterKey(0, cell.field));
  for (const place of layout.equipment) keys.push(characterKey(1, place));
  for (const talent of layout.talents) keys.push(characterKey(2, talent));
  for (const key of keys) {
    const value = valueOf(layout, values, key);
    if (typeof value === 'string') assert.equal(session.setText(key, value).text, value, key);
    else if (typeof value === 'number') session.setIndex(key, value);
    else session.setChecked(key, value);
  }
  assert.deepEqual(session.changes(), [], 'each value set to what it shows is no change');
  assert.equal(session.canUndo(), false);
  for (const key of [characterKey(8, 'Name'), 'slot.513.quantity', 'character.0.name', 'c0.name', 'party.Gold']) {
    assert.throws(() => session.setText(key, 'x'), key);
  }
  session.delete();
});

test('typed text meets the key rule and the longest text through the module', () => {
  const session = opened();
  const level = characterKey(0, 'Level');
  const cases: [string, string, number, boolean, string, boolean][] = [
    // field, typed, kept length, paste, inserted, beep
    [level, '9', 2, false, '9', false],
    [level, '9', 3, false, '', false],
    [level, 'a', 0, false, '', true],
    [level, '1a2', 0, false, '12', true],
    [level, '12', 0, true, '12', false],
    [level, '1234', 0, true, '', true],
    [nameKey(0), 'A b@', 0, false, 'Ab', false],
    [nameKey(0), 'ABCDEFGHIJ', 0, true, 'ABCDEFGH', false],
    [slotQuantityKey(4), '7', 1, false, '7', false],
    [slotQuantityKey(4), '-', 0, false, '', true],
    [slotQuantityKey(4), '\r', 0, false, '', true],
  ];
  for (const [field, typed, kept, paste, inserted, beep] of cases) {
    assert.deepEqual(session.insert(field, typed, kept, paste), { inserted, beep }, `${field} <- ${JSON.stringify(typed)}`);
  }
  session.delete();
});

test('clamps run on every change: Level, Stamina, Encounters and quantities', () => {
  const session = opened();
  assert.deepEqual(session.setText(characterKey(2, 'Level'), '300'), { text: '255', beep: true });
  assert.deepEqual(session.setText(characterKey(2, 'Stamina'), '1000'), { text: '1000', beep: false });
  assert.deepEqual(session.setText(characterKey(2, 'Strength'), '9999'), { text: '9999', beep: false });
  assert.deepEqual(session.setText(encountersKey, '99999'), { text: '65535', beep: true });
  assert.deepEqual(session.setText(slotQuantityKey(9), '25'), { text: '20', beep: false });
  assert.deepEqual(session.setText(slotQuantityKey(9), ''), { text: '', beep: false });
  session.delete();
});

test('a stored value above its clamp shows clamped after the open, with a beep', () => {
  const raw = rawZsnesState(11);
  const session = new module.Session();
  const asked = session.open(raw, 'raw.zst');
  assert.equal(asked.result, 'Declined', 'noise is not what the game writes');
  assert.equal(asked.question?.title, "Another Game's Save State?");
  assert.match(asked.question?.text ?? '', /^The file, raw\.zst holds \d+ values that Quillmoor never writes, among them:\n/);
  assert.equal(session.isOpen(), false);
  const report = session.openAnyway(raw, 'raw.zst');
  assert.equal(report.result, 'Loaded');
  assert.ok(report.beeps > 0, 'noise holds Staminas above 1000');
  for (const character of session.values().characters) {
    assert.ok(Number(character.numbers[numberPlace('Stamina')]) <= 1000);
  }
  session.delete();
});

test('Check All follows its caption; the changed list names what differs from the file as opened', () => {
  const session = opened();
  assert.deepEqual(session.changes(), []);
  session.checkAll(5);
  assert.equal(session.values().characters[5].checkAllCaption, 'Uncheck All');
  assert.ok(session.values().characters[5].techniques.every(Boolean));
  session.setText(nameKey(0), 'Quill');
  const labels = session.changes().map((change) => change.label);
  assert.ok(labels.some((label) => /Name/.test(label)), labels.join('; '));
  session.checkAll(5);
  assert.equal(session.values().characters[5].checkAllCaption, 'Check All');
  assert.ok(session.values().characters[5].techniques.every((learned) => !learned));
  session.setText(nameKey(0), valueOf(layout, opened().values(), nameKey(0)) as string);
  session.delete();
});

test('a change and its undo save every byte as the file held it, whatever the fields show', async () => {
  const bytes: Uint8Array = withUnshowableValues(fixture);
  const session = opened(bytes);
  const edits: [string, () => void][] = [
    ['status', () => session.setIndex(characterKey(4, 'Status'), 1)],
    ['technique', () => session.setChecked(techniqueKey(4, 6), false)],
    ['name', () => session.setText(nameKey(0), 'Quill')],
  ];
  for (const [what, edit] of edits) {
    edit();
    session.seal();
    assert.ok(session.canUndo(), what);
  }
  assert.ok(session.unsaved());
  for (const [what] of edits) assert.equal(session.undo(), true, what);
  assert.equal(session.canUndo(), false);
  assert.equal(session.canRedo(), true);
  assert.equal(session.unsaved(), false, 'back where the file is');
  assert.deepEqual(session.changes(), []);
  const saved = await saveWithQuestions(session, async () => true);
  assert.equal(saved.result, 'Saved');
  assert.ok(saved.bytes && Buffer.from(saved.bytes).equals(Buffer.from(bytes)), 'every byte as opened');

  assert.equal(session.redo(), true);
  assert.equal(session.values().characters[4].status, 1);
  assert.equal(session.undo(), true);
  session.delete();
});

test('RetroArch and Mesen2 states list the same changes as a ZSNES state with the same work memory', async () => {
  const zsnes = opened();
  const others = [opened(await retroArchFixture(fixture), 'party.state'),
    opened(await mesenFixture(fixture), 'party_1.mss')];
  for (const session of [zsnes, ...others]) {
    session.setText(nameKey(0), 'Quill');
    session.setText(slotQuantityKey(512), '1');
    session.setText(folKey, '4242');
  }
  const listed = zsnes.changes();
  assert.equal(listed.length, 3, JSON.stringify(listed));
  for (const other of others) assert.deepEqual(other.changes(), listed);
  // The Mesen2 state saves in its own framing and opens again with the edits.
  const saved = others[1].save([true]);
  assert.equal(saved.result, 'Saved');
  assert.deepEqual(Array.from(saved.bytes!.subarray(0, 3)), [0x4d, 0x53, 0x53]);
  const reopened = opened(saved.bytes!, 'party_1.mss');
  assert.equal(valueOf(layout, reopened.values(), nameKey(0)), 'Quill');
  for (const session of [zsnes, reopened, ...others]) session.delete();
});

test('a save asks its question first and writes only after a Yes', async () => {
  const session = opened();
  session.setText(slotQuantityKey(1), '3');
  const asked: Message[] = [];
  const declined = await saveWithQuestions(session, async (question) => {
    asked.push(question);
    return false;
  });
  assert.equal(declined.result, 'Declined');
  assert.equal(asked[0].text, 'Are you sure you want to save changes?');
  const saved = await saveWithQuestions(session, async () => true);
  assert.equal(saved.result, 'Saved');
  assert.equal(saved.bytes?.length, fixture.length);
  assert.equal(saved.messages[0].text, 'Saving was successful.');
  session.delete();
});

test('a file another program saved since the open asks "File Changed" with the windows\' four ways out', async () => {
  // The other program saves 555 Fol; the page changed a slot.
  const other = opened();
  other.setText(folKey, '555');
  const later = (await saveWithQuestions(other, async () => true)).bytes!;
  other.delete();
  const folOpened = valueOf(layout, opened().values(), folKey);
  const cases: [ChangedFileChoice, string | null][] = [
    // the answer, Fol in the file after it (null: nothing written)
    ['saveMyChanges', '555'],
    ['overwrite', folOpened as string],
    ['cancel', null],
    ['reload', null],
  ];
  for (const [choice, folAfter] of cases) {
    const session = opened();
    session.setText(slotQuantityKey(1), '3');
    session.replaceFile(later);
    const asked: Message[] = [];
    const report = await saveWithQuestions(session, async (question) => {
      asked.push(question);
      return question.buttons === 'changedFile' ? choice : true;
    });
    assert.deepEqual(asked.map((question) => question.title), ['Save Changes?', 'File Changed'], choice);
    assert.match(asked[1].text, new RegExp(`\nFol: 555 in the file, ${folOpened} here\n`), choice);
    assert.match(asked[1].text, /Save My Changes writes only the values changed here onto the file as it is now;/);
    assert.equal(report.reload, choice === 'reload', choice);
    if (folAfter === null) {
      assert.equal(report.result, 'ChangedOnDisk', choice);
      assert.equal(report.bytes, null, choice);
    } else {
      assert.equal(report.result, 'Saved', choice);
      const written = opened(report.bytes!);
      assert.equal(valueOf(layout, written.values(), folKey), folAfter, choice);
      assert.equal(valueOf(layout, written.values(), slotQuantityKey(1)), '3', choice);
      assert.equal(valueOf(layout, session.values(), folKey), folAfter, `${choice}: the page shows what it wrote`);
      written.delete();
    }
    session.delete();
  }
});

test('saveWithQuestions answers each question once, in order', async () => {
  const question = (title: string): Message => ({ text: title, title, icon: 'question', yesNo: true, defaultYes: true, details: '' });
  const runs: Answer[][] = [];
  const saver = {
    save(answers: Answer[]): SaveReport {
      runs.push([...answers]);
      const questions = [question('first'), question('second')].slice(0, answers.length + 1);
      const unanswered = answers.length < 2;
      return { result: unanswered ? 'Declined' : 'Saved', messages: [], questions, unanswered, reload: false, bytes: null };
    },
  };
  const asked: string[] = [];
  const report = await saveWithQuestions(saver, async (q) => (asked.push(q.title), q.title === 'first' || 'saveMyChanges'));
  assert.equal(report.result, 'Saved');
  assert.deepEqual(asked, ['first', 'second']);
  assert.deepEqual(runs, [[], [true], [true, 'saveMyChanges']]);
  // No and Cancel end it with the report of the question left unanswered.
  for (const declined of [false, 'cancel'] as const) {
    runs.length = 0;
    assert.equal((await saveWithQuestions(saver, async (q) => q.title === 'first' || declined)).result, 'Declined');
    assert.deepEqual(runs, [[], [true]]);
  }
});

test('text goes in place of the selection', () => {
  assert.deepEqual(spliceText('1234', 1, 3, '9'), { text: '194', caret: 2 });
  assert.deepEqual(spliceText('12', 2, 2, '3'), { text: '123', caret: 3 });
  assert.deepEqual(spliceText('12', 2, 0, ''), { text: '', caret: 0 });
  assert.equal(keptLength('1234', 3, 1), 2);
});

test('the item search moves on to the next label and says when nothing more is found', () => {
  const session = opened();
  const labels = module.layout().itemLabels;
  const first = session.search('sword');
  assert.equal(first.outcome, 'shown');
  assert.match(labels[first.line], /sword/i);
  const next = session.search('sword');
  assert.equal(next.outcome, 'shown');
  assert.ok(next.line > first.line);
  const missing = session.search('no such item anywhere');
  assert.equal(missing.outcome, 'notFound');
  assert.equal(missing.message?.title, 'Search Failed');
  session.delete();
});

test('a file that is not a save state does not open, with the windows\' message', async () => {
  const session = new module.Session();
  const report = session.open(new TextEncoder().encode('just some text, not a save state'), 'notes.txt');
  assert.equal(report.result, 'NotASaveState');
  assert.match(report.messages[0].text, /notes\.txt is not a valid ZSNES Save State File\./);
  assert.equal(session.isOpen(), false);
  // A save state the editors cannot edit is named as such.
  const refused = session.open(await mesenFixture(fixture, false), 'game_1.mss');
  assert.equal(refused.result, 'Unsupported');
  assert.match(refused.messages[0].text, /game_1\.mss.*a Mesen2 save state without the work memory record/);
  assert.equal(session.isOpen(), false);
  session.delete();
});
