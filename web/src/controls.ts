// Small builders shared by both halves of the page.

export function element<K extends keyof HTMLElementTagNameMap>(
  tag: K,
  attributes: Record<string, string> = {},
  text?: string,
): HTMLElementTagNameMap[K] {
  const made = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) made.setAttribute(name, value);
  if (text !== undefined) made.textContent = text;
  return made;
}

export function labelFor(id: string, text: string): HTMLLabelElement {
  return element('label', { for: id }, text);
}

let itemListTemplate: HTMLSelectElement | null = null;
let itemLabels: string[] = [];

function template(): HTMLSelectElement {
  if (!itemListTemplate) {
    itemListTemplate = document.createElement('select');
    itemListTemplate.append(element('option', { value: '-1', hidden: '' }, ''));
    for (let code = 0; code < itemLabels.length; code++) itemListTemplate.append(new Option(itemLabels[code], String(code)));
  }
  return itemListTemplate;
}

// An item list holds only the entry it shows until the player comes to it
// (focus, a press, a touch): 600 lists of 512 entries each would make the
// page slow to start. Once filled it keeps its entries.
function fill(list: HTMLSelectElement): void {
  if (list.dataset.filled) return;
  list.dataset.filled = 'true';
  const shown = list.value;
  list.replaceChildren(...[...(template().cloneNode(true) as HTMLSelectElement).options]);
  list.value = shown;
}

/** A list of the catalogue labels, list index = item code. */
export function itemList(labels: string[], id: string): HTMLSelectElement {
  itemLabels = labels;
  const list = element('select', { id, name: id, 'data-item-list': '' });
  list.append(element('option', { value: '-1', hidden: '' }, ''));
  for (const event of ['focus', 'pointerdown', 'mousedown', 'touchstart']) {
    list.addEventListener(event, () => fill(list), { passive: true });
  }
  return list;
}

/** Shows an index in a list whose first entry is the blank of "no selection". */
export function showIndex(list: HTMLSelectElement, index: number): void {
  const wanted = index < 0 ? '-1' : String(index);
  if (list.value === wanted) return;
  if (!list.dataset.filled && list.hasAttribute('data-item-list')) {
    // The one entry shown, under its own index.
    list.replaceChildren(index < 0 ? element('option', { value: '-1', hidden: '' }, '') : new Option(itemLabels[index], wanted));
  }
  list.value = wanted;
}

/** An ARIA tab strip: arrow keys, Home and End move between tabs and show their page. */
export function tabStrip(label: string, captions: string[], onSelect: (tab: number) => void): HTMLElement {
  const strip = element('div', { role: 'tablist', 'aria-label': label, class: 'tabs' });
  const tabs = captions.map((caption, i) => {
    const tab = element('button', { role: 'tab', type: 'button', 'aria-selected': i === 0 ? 'true' : 'false' }, caption);
    tab.tabIndex = i === 0 ? 0 : -1;
    tab.addEventListener('click', () => select(i));
    strip.append(tab);
    return tab;
  });
  const select = (i: number) => {
    tabs.forEach((tab, j) => {
      tab.setAttribute('aria-selected', String(i === j));
      tab.tabIndex = i === j ? 0 : -1;
    });
    tabs[i].focus();
    onSelect(i);
  };
  strip.addEventListener('keydown', (event) => {
    const current = tabs.findIndex((tab) => tab.getAttribute('aria-selected') === 'true');
    const moves: Record<string, number> = {
      ArrowRight: current + 1,
      ArrowDown: current + 1,
      ArrowLeft: current - 1,
      ArrowUp: current - 1,
      Home: 0,
      End: tabs.length - 1,
    };
    if (!(event.key in moves)) return;
    event.preventDefault();
    select((moves[event.key] + tabs.length) % tabs.length);
  });
  return strip;
}
