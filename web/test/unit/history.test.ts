import assert from 'node:assert/strict';
import { test } from 'node:test';

import { History } from '../../src/history';

test('typing in one field is one entry; another field or a closed field starts the next', () => {
  const history = new History();
  history.record([{ field: 'c0.name', before: 'Al', after: 'Ali' }], 'c0.name');
  history.record([{ field: 'c0.name', before: 'Ali', after: 'Alic' }], 'c0.name');
  history.record([{ field: 'fol', before: '5', after: '50' }], 'fol');
  history.close();
  history.record([{ field: 'fol', before: '50', after: '500' }], 'fol');
  assert.deepEqual(history.undo(), [{ field: 'fol', value: '50' }]);
  assert.deepEqual(history.undo(), [{ field: 'fol', value: '5' }]);
  assert.deepEqual(history.undo(), [{ field: 'c0.name', value: 'Al' }]);
  assert.equal(history.canUndo(), false);
  assert.deepEqual(history.redo(), [{ field: 'c0.name', value: 'Alic' }]);
});

test('an action of many values undoes in reverse order and redoes in order', () => {
  const history = new History();
  history.record([
    { field: 'c1.technique.1', before: false, after: true },
    { field: 'c1.technique.2', before: true, after: true },
    { field: 'c1.technique.3', before: false, after: true },
  ]);
  assert.deepEqual(history.undo(), [
    { field: 'c1.technique.3', value: false },
    { field: 'c1.technique.1', value: false },
  ]);
  assert.deepEqual(history.redo(), [
    { field: 'c1.technique.1', value: true },
    { field: 'c1.technique.3', value: true },
  ]);
});

test('a new edit after an undo drops what could be redone; edits that change nothing are no entry', () => {
  const history = new History();
  history.record([{ field: 'slot.1.item', before: 0, after: 5 }]);
  history.record([{ field: 'slot.1.item', before: 5, after: 6 }]);
  history.undo();
  history.record([{ field: 'slot.2.item', before: 0, after: 0 }]);
  assert.equal(history.canRedo(), true, 'an edit that changed nothing keeps the redo');
  history.record([{ field: 'slot.2.item', before: 0, after: 9 }]);
  assert.equal(history.canRedo(), false);
  assert.deepEqual(history.undo(), [{ field: 'slot.2.item', value: 0 }]);
  assert.deepEqual(history.undo(), [{ field: 'slot.1.item', value: 0 }]);
});

test('typing a field back to its value before removes the entry', () => {
  const history = new History();
  history.record([{ field: 'fol', before: '5', after: '56' }], 'fol');
  history.record([{ field: 'fol', before: '56', after: '5' }], 'fol');
  assert.equal(history.canUndo(), false);
});
