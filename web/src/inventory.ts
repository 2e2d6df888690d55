// The inventory: 512 slots in 26 groups of 20 (12 in the last), each an item
// list and a quantity box, and the item search with its find-next behaviour.

import { element, itemList, labelFor, showIndex, tabStrip } from './controls';
import { showMessage } from './dialogs';
import { findButton } from './itemFinder';
import type { Editor } from './editor';
import { slotItemKey, slotQuantityKey } from './fields';
import type { Layout, StateValues } from './module';
import { makeTextField } from './textField';

export const slotsPerGroup = 20;

export function groupCount(slotCount: number): number {
  return Math.ceil(slotCount / slotsPerGroup);
}

/** The slots of group g (0-based), numbered from 1. */
export function slotsOfGroup(group: number, slotCount: number): number[] {
  const first = group * slotsPerGroup + 1;
  const last = Math.min(slotCount, first + slotsPerGroup - 1);
  return Array.from({ length: last - first + 1 }, (_, i) => first + i);
}

interface Group {
  element: HTMLElement;
  show(values: StateValues): void;
}

function groupPage(editor: Editor, layout: Layout, g: number): Group {
  const page = element('div', { role: 'tabpanel', id: `ptrGroupItems_${g + 1}`, 'aria-labelledby': `tab-group-${g + 1}`, class: 'slots' });
  const updates: ((values: StateValues) => void)[] = [];
  for (const n of slotsOfGroup(g, layout.slotCount)) {
    const slot = element('div', { class: 'slot' });
    const itemId = `cmbItems_${n}`;
    const quantityId = `txtQuantity_${512 + n}`;
    const list = itemList(layout.itemLabels, itemId);
    list.setAttribute('aria-label', `Slot ${n} item`);
    list.addEventListener('change', () => editor.setIndex(slotItemKey(n), Number(list.value)));
    const quantity = makeTextField(editor, slotQuantityKey(n), quantityId, `Slot ${n} quantity`);
    quantity.classList.add('quantity');
    updates.push((values) => {
      const record = values.slots[n - 1];
      showIndex(list, record.item);
      if (quantity.value !== record.quantity) quantity.value = record.quantity;
    });
    const number = element('span', { class: 'slot-number', 'aria-hidden': 'true' }, `${n}:`);
    const q = element('span', { class: 'q', 'aria-hidden': 'true' }, 'Q:');
    slot.append(number, list, findButton(list, layout.itemLabels, `Slot ${n}`), q, quantity);
    page.append(slot);
  }
  return { element: page, show: (values) => updates.forEach((update) => update(values)) };
}

function searchBox(editor: Editor, layout: Layout): HTMLElement {
  const box = element('form', { class: 'search', role: 'search', 'aria-labelledby': 'search-title' });
  box.append(element('h3', { id: 'search-title' }, 'Item Search'));
  box.append(
    element(
      'p',
      { class: 'instructions' },
      "Insert the item name in the textbox and press enter. If you didn't find the item that you were searching for, press enter again. Once you find the item that you are looking for, look at the number(s)/letter(s). When you are going to edit the item, click on the box and press the first number/letter that you seen when you searched. If you can't find it in the first section, press the key again until the first section is done and search through the second section.",
    ),
  );
  const row = element('div', { class: 'row' });
  const text = element('input', { type: 'text', id: 'txtItemName', name: 'txtItemName', autocomplete: 'off' });
  const button = element('button', { type: 'submit', id: 'cmdSearch' }, 'Search');
  row.append(labelFor('txtItemName', 'Item Name:'), text, button);
  const resultList = itemList(layout.itemLabels, 'cmbItemsSearch');
  resultList.setAttribute('aria-label', 'Item found');
  const place = element('p', { id: 'searchPlace', role: 'status', 'aria-live': 'polite' });
  box.append(row, resultList, place);
  box.addEventListener('submit', async (event) => {
    event.preventDefault();
    const report = editor.session.search(text.value);
    if (report.outcome === 'shown') {
      showIndex(resultList, report.line);
      place.textContent = `${layout.itemLabels[report.line]}: ${report.place}`;
    } else if (report.message) {
      await showMessage(report.message);
      text.focus();
    }
  });
  return box;
}

export function inventorySection(editor: Editor, layout: Layout): HTMLElement {
  const section = element('section', { id: 'inventory', 'aria-labelledby': 'inventory-title' });
  section.append(element('h2', { id: 'inventory-title' }, 'Inventory'));
  const count = groupCount(layout.slotCount);
  const groups = new Map<number, Group>();
  const holder = element('fieldset', { class: 'pages plain', disabled: '', 'data-editing': '' });
  let shown = 0;
  const show = (g: number) => {
    shown = g;
    let group = groups.get(g);
    if (!group) {
      group = groupPage(editor, layout, g);
      groups.set(g, group);
      holder.append(group.element);
    }
    for (const [index, other] of groups) other.element.hidden = index !== g;
    group.show(editor.values);
  };
  const strip = tabStrip('Groups', Array.from({ length: count }, (_, g) => `Group ${g + 1}`), show);
  strip.id = 'TabStripItems';
  [...strip.children].forEach((tab, g) => {
    tab.id = `tab-group-${g + 1}`;
    tab.setAttribute('aria-controls', `ptrGroupItems_${g + 1}`);
  });
  section.append(strip, holder, searchBox(editor, layout));
  show(0);
  editor.onRefresh((values) => groups.get(shown)?.show(values));
  return section;
}
