// What a text field holds after characters go in place of its selection.

export interface Splice {
  text: string;
  caret: number;
}

export function spliceText(value: string, selectionStart: number, selectionEnd: number, inserted: string): Splice {
  const start = Math.min(selectionStart, selectionEnd);
  const end = Math.max(selectionStart, selectionEnd);
  return { text: value.slice(0, start) + inserted + value.slice(end), caret: start + inserted.length };
}

/** The characters a field keeps besides its selection: what the longest text is measured against. */
export function keptLength(value: string, selectionStart: number, selectionEnd: number): number {
  return value.length - Math.abs(selectionEnd - selectionStart);
}
