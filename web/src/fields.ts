// How the page names each value when it talks to the module, and how it
// reads one from the module's values.

import type { StateValues } from './module';

export type Value = string | number | boolean;

export const folKey = 'fol';
export const encountersKey = 'encounters';
export const nameKey = (c: number) => `c${c}.name`;
export const numberKey = (c: number, field: number) => `c${c}.number.${field}`;
export const statusKey = (c: number) => `c${c}.status`;
export const equipmentKey = (c: number, place: number) => `c${c}.equipment.${place}`;
export const talentKey = (c: number, talent: number) => `c${c}.talent.${talent}`;
export const techniqueKey = (c: number, k: number) => `c${c}.technique.${k}`;
export const slotItemKey = (n: number) => `slot.${n}.item`;
export const slotQuantityKey = (n: number) => `slot.${n}.quantity`;

/** The value a field shows, from a snapshot of all values. */
export function valueOf(values: StateValues, key: string): Value {
  if (key === folKey) return values.fol;
  if (key === encountersKey) return values.encounters;
  const parts = key.split('.');
  if (parts[0] === 'slot') {
    const slot = values.slots[Number(parts[1]) - 1];
    return parts[2] === 'item' ? slot.item : slot.quantity;
  }
  const character = values.characters[Number(parts[0].slice(1))];
  const which = Number(parts[2]);
  switch (parts[1]) {
    case 'name': return character.name;
    case 'status': return character.status;
    case 'number': return character.numbers[which];
    case 'equipment': return character.equipment[which];
    case 'talent': return character.talents[which];
    case 'technique': return character.techniques[which - 1];
  }
  throw new Error(`unknown field ${key}`);
}
