// The page's one data model: the module's session, the values it shows and
// the views that draw them. Every change goes through the session, which
// applies the windows' rules and keeps their undo history; the views only
// show the result.

import type { Session, StateValues } from './module';

export type Listener = (values: StateValues) => void;

export class Editor {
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
    const result = this.session.setText(field, text);
    this.refresh();
    return result;
  }

  setIndex(field: string, index: number): void {
    this.session.setIndex(field, index);
    this.refresh();
  }

  setChecked(field: string, checked: boolean): void {
    this.session.setChecked(field, checked);
    this.refresh();
  }

  checkAll(character: number): void {
    this.session.checkAll(character);
    this.refresh();
  }

  /** The field typed in lost the focus: the next typing is a step of its own. */
  seal(): void {
    this.session.seal();
  }

  undo(): void {
    if (this.session.undo()) this.refresh();
  }

  redo(): void {
    if (this.session.redo()) this.refresh();
  }
}
