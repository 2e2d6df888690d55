// The party: a tab strip of eight characters, each page with every field of
// the main editor in its order, and the frame "Etc." with Fol and Encounters.

import { element, itemList, labelFor, showIndex, tabStrip } from './controls';
import { findButton } from './itemFinder';
import type { Editor } from './editor';
import { characterKey, encountersKey, folKey, techniqueKey } from './fields';
import type { CharacterValues, Layout, StateValues } from './module';
import { makeTextField } from './textField';

// The window names a control array after its field's label: "Max HP" gives txtMaxHP.
const arrayName = (prefix: string, label: string) => prefix + label.replace(/ /g, '');

interface Page {
  element: HTMLElement;
  show(values: CharacterValues): void;
}

function characterPage(editor: Editor, layout: Layout, c: number, tabId: string): Page {
  const page = element('div', { role: 'tabpanel', id: `ptrGroup_${c}`, 'aria-labelledby': tabId, class: 'character' });
  const updates: ((values: CharacterValues) => void)[] = [];

  const fields = element('div', { class: 'field-columns' });
  for (const column of layout.columns) {
    const box = element('div', { class: 'field-column' });
    for (const cell of column) {
      const row = element('div', { class: 'row' });
      if (cell.kind === 'status') {
        const id = `cmbStatus_${c}`;
        const list = element('select', { id, name: id });
        list.append(element('option', { value: '-1', hidden: '' }, ''));
        layout.statusNames.forEach((name, i) => list.append(new Option(name, String(i))));
        list.addEventListener('change', () => editor.setIndex(characterKey(c, cell.field), Number(list.value)));
        updates.push((values) => showIndex(list, values.status));
        row.append(labelFor(id, `${cell.label}:`), list);
      } else {
        const key = characterKey(c, cell.field);
        const id = `${arrayName('txt', cell.label)}_${c}`;
        const input = makeTextField(editor, key, id, cell.label);
        input.removeAttribute('aria-label');
        const which = cell.number ?? -1;
        updates.push((values) => {
          const text = cell.kind === 'name' ? values.name : values.numbers[which];
          if (input.value !== text) input.value = text;
        });
        row.append(labelFor(id, `${cell.label}:`), input);
      }
      box.append(row);
    }
    fields.append(box);
  }

  const equipment = element('div', { class: 'equipment' });
  const kinds = layout.equipmentKinds.map((codes) => new Set(codes));
  layout.equipment.forEach((place, p) => {
    const id = `${arrayName('cmb', place)}_${c}`;
    const list = itemList(layout.itemLabels, id);
    list.addEventListener('change', () => editor.setIndex(characterKey(c, place), Number(list.value)));
    updates.push((values) => showIndex(list, values.equipment[p]));
    const row = element('div', { class: 'row' });
    row.append(labelFor(id, `${place}:`), list, findButton(list, layout.itemLabels, place, kinds[p]));
    equipment.append(row);
  });
  fields.append(equipment);
  page.append(fields);

  const techniques = element('fieldset', { id: `famTechniques_${c}`, class: 'techniques' });
  techniques.append(element('legend', {}, 'Techniques'));
  const checkAll = element('button', { type: 'button', id: `cmdCheckAll_${c * 100}` }, 'Check All');
  const techniqueFields = Array.from({ length: layout.techniqueCount }, (_, i) => techniqueKey(c, i + 1));
  checkAll.addEventListener('click', () => editor.checkAll(c));
  updates.push((values) => {
    checkAll.textContent = values.checkAllCaption;
  });
  const boxes = element('div', { class: 'checks' });
  techniqueFields.forEach((key, i) => boxes.append(checkBox(editor, key, `chkTech_${c * 100 + i + 1}`, `Tech ${i + 1}`, updates, (v) => v.techniques[i])));
  techniques.append(checkAll, boxes);

  const talents = element('fieldset', { id: `famTalents_${c}`, class: 'talents' });
  talents.append(element('legend', {}, 'Talents'));
  const talentBoxes = element('div', { class: 'checks' });
  layout.talents.forEach((caption, t) =>
    talentBoxes.append(checkBox(editor, characterKey(c, caption), `${arrayName('chk', caption)}_${c}`, caption, updates, (v) => v.talents[t])),
  );
  talents.append(talentBoxes);
  page.append(element('div', { class: 'frames' }));
  page.lastElementChild!.append(techniques, talents);

  return {
    element: page,
    show: (values) => updates.forEach((update) => update(values)),
  };
}

function checkBox(
  editor: Editor,
  key: string,
  id: string,
  caption: string,
  updates: ((values: CharacterValues) => void)[],
  read: (values: CharacterValues) => boolean,
): HTMLElement {
  const box = element('input', { type: 'checkbox', id, name: id });
  box.addEventListener('change', () => editor.setChecked(key, box.checked));
  updates.push((values) => {
    box.checked = read(values);
  });
  const label = element('label', { class: 'check' });
  label.append(box, ` ${caption}`);
  return label;
}

export function partySection(editor: Editor, layout: Layout): HTMLElement {
  const section = element('section', { id: 'party', 'aria-labelledby': 'party-title' });
  section.append(element('h2', { id: 'party-title' }, 'Party'));
  const pages = new Map<number, Page>();
  const holder = element('fieldset', { class: 'pages plain', disabled: '', 'data-editing': '' });
  let shown = layout.tabs[0].character;

  const show = (c: number) => {
    shown = c;
    let page = pages.get(c);
    if (!page) {
      page = characterPage(editor, layout, c, `tab-character-${c}`);
      pages.set(c, page);
      holder.append(page.element);
    }
    for (const [index, other] of pages) other.element.hidden = index !== c;
    page.show(editor.values.characters[c]);
  };

  const strip = tabStrip('Characters', layout.tabs.map((tab) => tab.caption), (i) => show(layout.tabs[i].character));
  strip.id = 'TabStrip1';
  [...strip.children].forEach((tab, i) => {
    tab.id = `tab-character-${layout.tabs[i].character}`;
    tab.setAttribute('aria-controls', `ptrGroup_${layout.tabs[i].character}`);
  });

  const etc = element('fieldset', { id: 'Frame1', class: 'etc', disabled: '', 'data-editing': '' });
  etc.append(element('legend', {}, 'Etc.'));
  const fol = makeTextField(editor, folKey, 'txtFol', 'Fol');
  const encounters = makeTextField(editor, encountersKey, 'txtEncounters', 'Encounters');
  fol.removeAttribute('aria-label');
  encounters.removeAttribute('aria-label');
  etc.append(labelFor('txtFol', 'Fol:'), fol, labelFor('txtEncounters', 'Encounters:'), encounters);

  section.append(strip, holder, etc);
  show(shown);
  editor.onRefresh((values: StateValues) => {
    pages.get(shown)?.show(values.characters[shown]);
    if (fol.value !== values.fol) fol.value = values.fol;
    if (encounters.value !== values.encounters) encounters.value = values.encounters;
  });
  return section;
}
