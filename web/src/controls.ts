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

/** A list of the 512 catalogue labels, list index = item code; copied from one template, which is fast. */
export function itemList(labels: string[], id: string): HTMLSelectElement {
  if (!itemListTemplate) {
    itemListTemplate = document.createElement('select');
    const blank = element('option', { value: '-1', hidden: '' }, '');
    itemListTemplate.append(blank);
    for (let code = 0; code < labels.length; code++) itemListTemplate.append(new Option(labels[code], String(code)));
  }
  const list = itemListTemplate.cloneNode(true) as HTMLSelectElement;
  list.id = id;
  list.name = id;
  return list;
}

/** Shows an index in a list whose first entry is the blank of "no selection". */
export function showIndex(list: HTMLSelectElement, index: number): void {
  const wanted = String(index);
  if (list.value !== wanted) list.value = index < 0 ? '-1' : wanted;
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
