// Undo and redo of the page's edits. An entry is one user action: a text
// field's edits while it keeps the focus, one list choice, one check box, or
// one Check All with its 32 boxes.

import type { Value } from './fields';

export interface Edit {
  field: string;
  before: Value;
  after: Value;
}

export class History {
  private entries: Edit[][] = [];
  private done = 0;
  private openField: string | null = null;

  /** Records an action. Edits of the field still being typed in join its entry. */
  record(edits: Edit[], typingIn: string | null = null): void {
    const changed = edits.filter((edit) => edit.before !== edit.after);
    if (changed.length === 0) return;
    this.entries.length = this.done;
    const last = this.entries[this.done - 1];
    if (typingIn !== null && typingIn === this.openField && last && last.length === 1 && last[0].field === typingIn) {
      last[0] = { ...last[0], after: changed[0].after };
      if (last[0].before === last[0].after) {
        this.entries.pop();
        this.done--;
        this.openField = null;
      }
      return;
    }
    this.entries.push(changed);
    this.done++;
    this.openField = typingIn;
  }

  /** Ends the current text field's entry: the next edit starts a new one. */
  close(): void {
    this.openField = null;
  }

  clear(): void {
    this.entries = [];
    this.done = 0;
    this.openField = null;
  }

  canUndo(): boolean {
    return this.done > 0;
  }

  canRedo(): boolean {
    return this.done < this.entries.length;
  }

  /** The values to put back, last edit first. */
  undo(): { field: string; value: Value }[] {
    if (!this.canUndo()) return [];
    this.openField = null;
    const entry = this.entries[--this.done];
    return [...entry].reverse().map((edit) => ({ field: edit.field, value: edit.before }));
  }

  redo(): { field: string; value: Value }[] {
    if (!this.canRedo()) return [];
    this.openField = null;
    const entry = this.entries[this.done++];
    return entry.map((edit) => ({ field: edit.field, value: edit.after }));
  }
}
