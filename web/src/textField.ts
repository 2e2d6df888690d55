// A text field under the windows' rules: every typed or pasted character is
// judged by the module before it reaches the field, and every change of the
// text goes through the field's clamp.

import { beep } from './beep';
import type { Editor } from './editor';
import { keptLength, spliceText } from './textEdit';

export function makeTextField(editor: Editor, field: string, id: string, label: string): HTMLInputElement {
  const input = document.createElement('input');
  input.type = 'text';
  input.id = id;
  input.name = id;
  input.autocomplete = 'off';
  input.spellcheck = false;
  input.dataset.field = field;
  input.setAttribute('aria-label', label);
  const rule = editor.session.rule(field);
  if (rule?.digits) input.inputMode = 'numeric';

  const settle = (text: string, caret: number | null) => {
    const result = editor.setText(field, text);
    if (result.beep) beep();
    if (input.value !== result.text) input.value = result.text;
    if (caret !== null) input.setSelectionRange(Math.min(caret, input.value.length), Math.min(caret, input.value.length));
  };

  const insert = (typed: string, paste: boolean) => {
    const start = input.selectionStart ?? input.value.length;
    const end = input.selectionEnd ?? start;
    const verdict = editor.session.insert(field, typed, keptLength(input.value, start, end), paste);
    if (verdict.beep) beep();
    if (verdict.inserted === '') return;
    const spliced = spliceText(input.value, start, end, verdict.inserted);
    input.value = spliced.text;
    settle(spliced.text, spliced.caret);
  };

  input.addEventListener('beforeinput', (event) => {
    if (!event.inputType.startsWith('insert') || event.inputType === 'insertCompositionText') return;
    const typed = event.data ?? event.dataTransfer?.getData('text/plain') ?? '';
    event.preventDefault();
    insert(typed, event.inputType !== 'insertText');
  });
  // Deleting, and text an input method composed, arrive here.
  input.addEventListener('input', () => settle(input.value, input.selectionStart));
  // Enter types a character of its own in the windows' fields, which the key rule judges.
  input.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') insert('\r', false);
  });
  input.addEventListener('blur', () => editor.seal());
  return input;
}
