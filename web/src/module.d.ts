// The WebAssembly module's interface (web/module/Bindings.cpp).

export interface Message {
  text: string;
  title: string;
  icon: 'error' | 'warning' | 'information' | 'question';
  /** Asks (Yes and No, or the ways out that `buttons` names), or only tells (OK). */
  yesNo: boolean;
  defaultYes: boolean;
  details: string;
  /**
   * The buttons, where not told by yesNo alone: 'changedFile' is the question
   * about a file another program changed, answered with a ChangedFileChoice.
   */
  buttons?: 'ok' | 'yesNo' | 'changedFile';
}

/**
 * The ways out of the changed-file question: Save My Changes writes only the
 * values changed here onto the file as it is now, Overwrite every value
 * shown; Reload and Cancel write nothing (the page then shows the file after
 * Reload).
 */
export type ChangedFileChoice = 'saveMyChanges' | 'overwrite' | 'reload' | 'cancel';

/** An answer to a save's question: Yes or No, or a way out of the changed-file question. */
export type Answer = boolean | ChangedFileChoice;

export interface FieldCell {
  label: string;
  /** The field's name in the core's keys ("Max HP"). */
  field: string;
  kind: 'name' | 'status' | 'number';
  /** For a number: its place in CharacterValues.numbers. */
  number?: number;
}

export interface Layout {
  columns: FieldCell[][];
  equipment: string[];
  /** For each equipment place, the item codes of its kinds. */
  equipmentKinds: number[][];
  statusNames: string[];
  talents: string[];
  techniqueCount: number;
  tabs: { caption: string; character: number }[];
  slotCount: number;
  itemLabels: string[];
}

export interface CharacterValues {
  name: string;
  numbers: string[];
  status: number;
  equipment: number[];
  talents: boolean[];
  techniques: boolean[];
  checkAllCaption: string;
}

export interface StateValues {
  fol: string;
  encounters: string;
  characters: CharacterValues[];
  slots: { item: number; quantity: string }[];
}

export interface OpenReport {
  result: 'NotFound' | 'NotAFile' | 'Empty' | 'NotASaveState' | 'Unsupported' | 'Loaded' | 'Stopped' | 'Declined';
  /** Declined: the question about values the game never writes; Yes opens with openAnyway. */
  question?: Message;
  messages: Message[];
  caption: string;
  /** The emulator whose save state this is, as a player names it ("ZSNES"). */
  emulator: string;
  beeps: number;
}

export interface SaveReport {
  result: 'NoSaveTarget' | 'Declined' | 'ChangedOnDisk' | 'Saved' | 'Stopped';
  messages: Message[];
  questions: Message[];
  unanswered: boolean;
  /** The changed-file question was answered Reload: nothing was written, and the page shows the file as it is now. */
  reload: boolean;
  bytes: Uint8Array | null;
}

/** A line of the changed list. */
export interface ChangedListEntry {
  label: string;
  before: string;
  after: string;
}

export interface SearchReport {
  outcome: 'shown' | 'notFound' | 'noMore';
  line: number;
  place: string;
  message?: Message;
}

export interface Session {
  open(bytes: Uint8Array, fileName: string): OpenReport;
  /** The same open without the question about values the game never writes. */
  openAnyway(bytes: Uint8Array, fileName: string): OpenReport;
  isOpen(): boolean;
  /** A value was set since the last open or completed save. */
  unsaved(): boolean;
  rule(field: string): { digits: boolean; maxLength: number } | null;
  insert(field: string, typed: string, keptLength: number, paste: boolean): { inserted: string; beep: boolean };
  setText(field: string, text: string): { text: string; beep: boolean };
  setIndex(field: string, index: number): void;
  setChecked(field: string, checked: boolean): void;
  checkAll(characterIndex: number): void;
  /**
   * The windows' undo history: a step puts every value back whole, so a change
   * and its undo save as no change. Typing in one field is one step until
   * seal() (the field lost the focus); a list choice, a box and Check All are
   * one step each. undo and redo say whether they changed anything.
   */
  seal(): void;
  undo(): boolean;
  redo(): boolean;
  canUndo(): boolean;
  canRedo(): boolean;
  values(): StateValues;
  changes(): ChangedListEntry[];
  /** The file as it is now, read again before a save; other bytes count as another file at the path. */
  replaceFile(bytes: Uint8Array): void;
  save(answers: Answer[]): SaveReport;
  search(typed: string): SearchReport;
  resetSearch(): void;
  delete(): void;
}

export interface QuillmoorModule {
  layout(): Layout;
  /** Runs the decoders once on a small state, so that the first open need not wait for the engine to compile them. */
  warmUp(): void;
  Session: new () => Session;
}

export type ModuleFactory = (options?: { locateFile?: (path: string) => string }) => Promise<QuillmoorModule>;
