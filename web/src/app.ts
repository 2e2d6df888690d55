// The page: loads the module, lays out both halves, and runs Open, Save,
// Undo and Redo with the windows' messages and questions.

import { beep } from './beep';
import { element } from './controls';
import { askQuestion, question, showMessage } from './dialogs';
import { Editor } from './editor';
import {
  canWriteBack,
  download,
  fromDrop,
  fromFile,
  pickFile,
  readAgain,
  writeBack,
  type OpenedFile,
} from './fileAccess';
import { inventorySection } from './inventory';
import type { ChangedListEntry, Message, ModuleFactory } from './module';
import { partySection } from './party';
import { saveWithQuestions } from './saving';

declare const createQuillmoorModule: ModuleFactory;

const pageTitle = 'Quillmoor Save State Editor';

function byId<T extends HTMLElement>(id: string): T {
  return document.getElementById(id) as T;
}

function status(text: string): void {
  byId('status').textContent = text;
}

async function report(messages: Message[]): Promise<void> {
  // Finished operations are told in the status line; errors and warnings stop the player as the windows do.
  for (const message of messages) {
    if (message.icon === 'information') status(message.text);
    else await showMessage(message);
  }
}

function showChanges(list: HTMLElement, changes: ChangedListEntry[]): void {
  list.replaceChildren(
    ...changes.map((change) => element('li', {}, `${change.label}: ${change.before} → ${change.after}`)),
  );
  const count = changes.length === 0 ? 'none' : String(changes.length);
  byId('changed-count').textContent = count;
  byId('toolbar-changed-count').textContent = count;
}

async function start(): Promise<void> {
  const module = await createQuillmoorModule({ locateFile: (path) => path });
  const layout = module.layout();
  const editor = new Editor(new module.Session());
  let opened: OpenedFile | null = null;
  let copyOffered = false;

  const main = byId('editor');
  main.append(partySection(editor, layout), inventorySection(editor, layout));
  const changedList = byId('changed-list');
  const saveButton = byId<HTMLButtonElement>('save');
  const undoButton = byId<HTMLButtonElement>('undo');
  const redoButton = byId<HTMLButtonElement>('redo');
  let caption = pageTitle;
  const showCaption = () => {
    const shown = editor.session.unsaved() ? `${caption}*` : caption;
    if (byId('caption').textContent !== shown) byId('caption').textContent = shown;
    document.title = shown;
  };
  // The changed list compares two whole looks at the file: it follows the
  // edits once typing pauses, so that the fields never wait for it.
  let changesDue = 0;
  // The status line follows the edits: what is not saved yet, or that the
  // window is back at what the file holds. An open's or a save's own line
  // stays until the next edit changes that.
  let unsavedShown = false;
  const followEdits = (changes: ChangedListEntry[]) => {
    const unsaved = editor.session.isOpen() && editor.session.unsaved();
    if (unsaved) {
      const values = changes.length === 1 ? '1 value differs' : `${changes.length} values differ`;
      status(changes.length === 0 ? 'Edited, not saved.' : `Edited, not saved: ${values} from the file as opened.`);
    } else if (unsavedShown) {
      status('No unsaved changes.');
    }
    unsavedShown = unsaved;
  };
  const scheduleChanges = () => {
    clearTimeout(changesDue);
    changesDue = window.setTimeout(() => {
      const changes = editor.session.isOpen() ? editor.session.changes() : [];
      showChanges(changedList, changes);
      followEdits(changes);
      document.body.dataset.changesShown = String(Number(document.body.dataset.changesShown ?? '0') + 1);
    }, 150);
  };
  editor.onRefresh(() => {
    showCaption();
    scheduleChanges();
    undoButton.disabled = !editor.session.canUndo();
    redoButton.disabled = !editor.session.canRedo();
  });

  // Another file replaces the edits: they are saved first or dropped, as the player chooses.
  const settleUnsaved = async (): Promise<boolean> => {
    if (!opened || !editor.session.unsaved()) return true;
    const save = await showMessage(question(`Save the changes to ${opened.name} first?`, pageTitle));
    if (!save) return true;
    await saveFile();
    return !editor.session.unsaved();
  };

  // `again`: the same file read anew, of which a copy was offered already.
  const open = async (file: OpenedFile | null, again = false) => {
    if (!file) return;
    // The file already open, read anew, was asked about when it was first
    // opened: the question is not asked again, as in the windows.
    let result = again ? editor.session.openAnyway(file.bytes, file.name) : editor.session.open(file.bytes, file.name);
    // The time the open takes, without the time the player spends answering.
    let answering = 0;
    if (result.result === 'Declined' && result.question) {
      // Values the game never writes: asked before anything is shown, as the
      // windows ask; the open's other messages come with the open itself.
      const asked = performance.now();
      const yes = await showMessage(result.question);
      answering = performance.now() - asked;
      if (!yes) {
        status(`${file.name} was not opened.`);
        document.body.dataset.opens = String(Number(document.body.dataset.opens ?? '0') + 1);
        return;
      }
      result = editor.session.openAnyway(file.bytes, file.name);
    }
    if (result.result === 'Loaded') {
      opened = file;
      copyOffered &&= again;
      for (const part of document.querySelectorAll('[data-editing]')) part.removeAttribute('disabled');
      saveButton.disabled = false;
      caption = result.caption;
      unsavedShown = false;
      editor.refresh();
      for (let i = 0; i < result.beeps; i++) beep();
      // The benchmark reads how long a chosen file took to show.
      requestAnimationFrame(() => {
        performance.mark('values-shown');
        const chosen = performance.getEntriesByName('file-chosen').at(-1);
        if (chosen) {
          const duration = performance.now() - chosen.startTime - answering;
          performance.measure('open', { start: chosen.startTime, duration });
        }
      });
    }
    await report(result.messages);
    if (result.result !== 'Loaded') status(`${file.name} was not opened.`);
    document.body.dataset.opens = String(Number(document.body.dataset.opens ?? '0') + 1);
  };

  const input = byId<HTMLInputElement>('file');
  input.addEventListener('change', async () => {
    performance.mark('file-chosen');
    const file = input.files?.[0];
    input.value = '';
    if (file) await open(await fromFile(file));
  });
  byId('open').addEventListener('click', async () => {
    if (!(await settleUnsaved())) return;
    if (canWriteBack()) await open(await pickFile());
    else input.click();
  });
  document.addEventListener('dragover', (event) => event.preventDefault());
  document.addEventListener('drop', async (event) => {
    event.preventDefault();
    if (!event.dataTransfer) return;
    const dropped = await fromDrop(event.dataTransfer);
    if (dropped && (await settleUnsaved())) await open(dropped);
  });
  window.addEventListener('beforeunload', (event) => {
    if (editor.session.unsaved()) event.preventDefault();
  });

  async function saveFile(): Promise<void> {
    if (!opened) return;
    const file = opened;
    if (!copyOffered) {
      copyOffered = true;
      const keep = await showMessage(
        question(`Keep a copy of ${file.name} as it was opened? It downloads before the first save.`, 'Keep a Copy?'),
      );
      if (keep) download(file.bytes, `${file.name}.orig`);
    }
    try {
      // Another program may have written the file since: the save compares
      // with it as it is now.
      const current = file.handle ? await readAgain(file.handle) : file.bytes;
      if (file.handle) editor.session.replaceFile(current);
      // The time the save takes, without the time the player spends answering.
      let answering = 0;
      const started = performance.now();
      const result = await saveWithQuestions(editor.session, async (message) => {
        const asked = performance.now();
        const given = await askQuestion(message);
        answering += performance.now() - asked;
        return given;
      });
      if (result.reload) {
        // Nothing was written: the page shows the file as the other program left it.
        await open({ ...file, bytes: current }, true);
        return;
      }
      if (result.result === 'Saved' && result.bytes) {
        if (file.handle) await writeBack(file.handle, result.bytes);
        else download(result.bytes, file.name);
        file.bytes = result.bytes;
      }
      unsavedShown = false;
      editor.refresh();
      performance.measure('save', { start: started, duration: performance.now() - started - answering });
      await report(result.messages);
      if (result.result === 'Declined') status('Not saved.');
      else if (result.result !== 'Saved') status(`Saving ${file.name} failed: nothing was written.`);
    } catch (error) {
      status(`Saving ${file.name} failed: ${(error as Error).message}`);
      await showMessage({
        text: `The file could not be written: ${(error as Error).message}`,
        title: 'Error',
        icon: 'error',
        yesNo: false,
        defaultYes: true,
        details: '',
      });
    }
  }
  saveButton.addEventListener('click', () => void saveFile());
  byId('show-changes').addEventListener('click', () => {
    const changed = byId('changed');
    changed.scrollIntoView({ block: 'start' });
    changed.focus({ preventScroll: true });
  });

  undoButton.addEventListener('click', () => editor.undo());
  redoButton.addEventListener('click', () => editor.redo());
  document.addEventListener('keydown', (event) => {
    if (!(event.ctrlKey || event.metaKey) || event.altKey) return;
    const key = event.key.toLowerCase();
    if (key === 'z' && !event.shiftKey) editor.undo();
    else if (key === 'y' || (key === 'z' && event.shiftKey)) editor.redo();
    else if (key === 's') saveButton.click();
    else if (key === 'o') byId('open').click();
    else return;
    event.preventDefault();
  });

  document.title = pageTitle;
  document.body.dataset.ready = 'true';
  performance.mark('ready');
  // While the page waits for a file, the decoders are run once, so that the
  // engine has compiled them before the player's first open.
  if ('requestIdleCallback' in window) window.requestIdleCallback(() => module.warmUp());
  else setTimeout(() => module.warmUp(), 500);
  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register('sw.js').catch(() => undefined);
  }
}

start().catch((error) => {
  status(`The editor could not start: ${(error as Error).message}`);
});
