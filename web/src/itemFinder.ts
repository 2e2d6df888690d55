// Finding an item by typing part of its label: a Find button beside every
// item list opens a small dialog whose list narrows to the labels holding
// what is typed, anywhere in them. An equipment place's kinds come first,
// the rest after them; each part in code order. The item list itself keeps
// all 512 labels in code order and its own keys.

import { element, showIndex } from './controls';

let dialogCount = 0;

/** The labels holding the text, case aside: the preferred codes first, then the rest. */
export function findItems(labels: string[], text: string, preferred?: ReadonlySet<number>): number[] {
  const wanted = text.trim().toLowerCase();
  const found: number[] = [];
  const rest: number[] = [];
  labels.forEach((label, code) => {
    if (wanted !== '' && !label.toLowerCase().includes(wanted)) return;
    (preferred === undefined || preferred.has(code) ? found : rest).push(code);
  });
  return preferred === undefined ? found : found.concat(rest);
}

function openFinder(list: HTMLSelectElement, labels: string[], what: string, preferred?: ReadonlySet<number>): void {
  const number = ++dialogCount;
  const dialog = element('dialog', { class: 'finder', 'aria-labelledby': `finder-title-${number}` });
  const title = element('h2', { id: `finder-title-${number}` }, `Find an item: ${what}`);
  const inputId = `txtFind_${number}`;
  const listId = `lstFound_${number}`;
  const input = element('input', {
    type: 'search',
    id: inputId,
    autocomplete: 'off',
    role: 'combobox',
    'aria-autocomplete': 'list',
    'aria-expanded': 'true',
    'aria-controls': listId,
    enterkeyhint: 'done',
  });
  const options = element('ul', { id: listId, role: 'listbox', 'aria-label': 'Items found' });
  const count = element('p', { class: 'found-count', role: 'status', 'aria-live': 'polite' });
  const close = element('button', { type: 'button', class: 'close' }, 'Cancel');
  const row = element('div', { class: 'row' });
  row.append(element('label', { for: inputId }, 'Part of the name:'), input);
  dialog.append(title, row, count, options, close);

  let codes: number[] = [];
  let active = 0;
  const finish = (code: number | null) => {
    dialog.close();
    dialog.remove();
    if (code !== null && String(code) !== list.value) {
      showIndex(list, code);
      list.dispatchEvent(new Event('change', { bubbles: true }));
    }
    list.focus();
  };
  const mark = () => {
    [...options.children].forEach((option, i) => option.setAttribute('aria-selected', String(i === active)));
    const shown = options.children[active];
    if (shown) {
      input.setAttribute('aria-activedescendant', shown.id);
      shown.scrollIntoView({ block: 'nearest' });
    } else {
      input.removeAttribute('aria-activedescendant');
    }
  };
  const refresh = () => {
    codes = findItems(labels, input.value, preferred);
    active = 0;
    options.replaceChildren(
      ...codes.map((code) => {
        const option = element('li', { role: 'option', id: `${listId}_${code}`, 'data-code': String(code) }, labels[code]);
        option.addEventListener('click', () => finish(code));
        return option;
      }),
    );
    count.textContent = codes.length === 1 ? '1 item' : `${codes.length} items`;
    mark();
  };
  input.addEventListener('input', refresh);
  input.addEventListener('keydown', (event) => {
    const moves: Record<string, number> = { ArrowDown: 1, ArrowUp: -1, PageDown: 10, PageUp: -10 };
    if (event.key in moves && codes.length > 0) {
      event.preventDefault();
      active = Math.max(0, Math.min(codes.length - 1, active + moves[event.key]));
      mark();
    } else if (event.key === 'Enter') {
      event.preventDefault();
      if (codes.length > 0) finish(codes[active]);
    }
  });
  close.addEventListener('click', () => finish(null));
  dialog.addEventListener('cancel', (event) => {
    event.preventDefault();
    finish(null);
  });
  document.body.append(dialog);
  refresh();
  dialog.showModal();
  input.focus();
}

/** The Find button of an item list; `what` names the list ("Weapon", "Slot 3"). */
export function findButton(list: HTMLSelectElement, labels: string[], what: string, preferred?: ReadonlySet<number>): HTMLButtonElement {
  const button = element('button', { type: 'button', class: 'find', id: `cmdFind_${list.id}`, 'aria-label': `Find an item: ${what}` }, 'Find');
  button.addEventListener('click', () => openFinder(list, labels, what, preferred));
  return button;
}
