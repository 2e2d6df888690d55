// The page's one data model: the module's session, the values it shows, the
// edit history and the views that draw them. Every change goes through the
// session, which applies the windows' rules; the views only show the result.

import { kindOf, valueOf, type Value } from './fields';
import { History, type Edit } from './history';
import type { Session, StateValues } from './module';

export type Listener = (values: StateValues) => void;

export class Editor {
  readonly history = new History();
  private listeners: Listener[] = [];
  values: StateValues;

  constructor(readonly session: Session) {
    this.values = session.values();
  }

  onRefresh(listener: Listener): void {
    this.listeners.push(listener);
  }

  refresh(): void {
    this.values = this.session.values();
    for (const listener of this.listeners) listener(this.values);
  }

  /** A text field's new text; returns what the field holds after its clamp. */
  setText(field: string, text: string): { text: string; beep: boolean } {
    const before = valueOf(this.values, field);
    const result = this.session.setText(field, text);
    this.history.record([{ field, before, after: result.text }], field);
    this.refresh();
    return result;
  }

  setIndex(field: string, index: number): void {
    this.change(field, () => this.session.setIndex(field, index));
  }

  setChecked(field: string, checked: boolean): void {
    this.change(field, () => this.session.setChecked(field, checked));
  }

  checkAll(character: number, techniqueFields: string[]): void {
    const before = techniqueFields.map((field) => valueOf(this.values, field));
    this.session.checkAll(character);
    const after = this.session.values();
    this.history.record(techniqueFields.map((field, i): Edit => ({ field, before: before[i], after: valueOf(after, field) })));
    this.refresh();
  }

  undo(): void {
    this.put(this.history.undo());
  }

  redo(): void {
    this.put(this.history.redo());
  }

  private change(field: string, apply: () => void): void {
    const before = valueOf(this.values, field);
    apply();
    const after = this.session.values();
    this.history.record([{ field, before, after: valueOf(after, field) }]);
    this.refresh();
  }

  private put(values: { field: string; value: Value }[]): void {
    for (const { field, value } of values) {
      switch (kindOf(field)) {
        case 'text': this.session.setText(field, String(value)); break;
        case 'index': this.session.setIndex(field, Number(value)); break;
        case 'checked': this.session.setChecked(field, Boolean(value)); break;
      }
    }
    this.refresh();
  }
}
