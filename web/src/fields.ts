// How the page names each value when it talks to the module: by the core's
// field keys, "party.Fol", "character.4.Max HP", "slot.12.item", made of the
// names the module's layout gives; and how it reads one from the module's values.

import type { Layout, StateValues } from './module';

export type Value = string | number | boolean;

export const folKey = 'party.Fol';
export const encountersKey = 'party.Encounters';
/** A character's field by its name, as the layout names it ("Max HP", "Weapon", "Sixth Sense"). */
export const characterKey = (c: number, field: string) => `character.${c}.${field}`;
export const nameKey = (c: number) => characterKey(c, 'Name');
export const techniqueKey = (c: number, k: number) => characterKey(c, `Tech ${k}`);
export const slotItemKey = (n: number) => `slot.${n}.item`;
export const slotQuantityKey = (n: number) => `slot.${n}.quantity`;

/** The value a field shows, from a snapshot of all values. */
export function valueOf(layout: Layout, values: StateValues, key: string): Value {
  if (key === folKey) return values.fol;
  if (key === encountersKey) return values.encounters;
  const [target, number, ...rest] = key.split('.');
  const field = rest.join('.');
  if (target === 'slot') {
    const slot = values.slots[Number(number) - 1];
    return field === 'item' ? slot.item : slot.quantity;
  }
  const character = values.characters[Number(number)];
  const cell = layout.columns.flat().find((entry) => entry.field === field);
  if (cell?.kind === 'name') return character.name;
  if (cell?.kind === 'status') return character.status;
  if (cell?.kind === 'number') return character.numbers[cell.number ?? -1];
  if (layout.equipment.includes(field)) return character.equipment[layout.equipment.indexOf(field)];
  if (layout.talents.includes(field)) return character.talents[layout.talents.indexOf(field)];
  const technique = /^Tech (\d+)$/.exec(field);
  if (technique) return character.techniques[Number(technique[1]) - 1];
  throw new Error(`unknown field ${key}`);
}
