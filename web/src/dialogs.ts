// The page's message boxes: one modal <dialog> with the message's title,
// text and buttons (OK; Yes and No with the message's default button; or the
// changed-file question's four ways out, Save My Changes the default).

import type { Answer, ChangedFileChoice, Message } from './module';

function element<K extends keyof HTMLElementTagNameMap>(tag: K, text?: string): HTMLElementTagNameMap[K] {
  const made = document.createElement(tag);
  if (text !== undefined) made.textContent = text;
  return made;
}

interface Choice<T> {
  label: string;
  answer: T;
  /** What the button does, for screen readers and as its tooltip. */
  description?: string;
}

/** The changed-file question's buttons, in the windows' order; the first is the default. */
const changedFileChoices: Choice<ChangedFileChoice>[] = [
  {
    label: 'Save My Changes',
    answer: 'saveMyChanges',
    description: 'Write only the values changed here onto the file as it is now',
  },
  { label: 'Overwrite', answer: 'overwrite', description: 'Write every value shown here over the file' },
  { label: 'Reload', answer: 'reload', description: 'Read the file again, in place of the changes made here' },
  { label: 'Cancel', answer: 'cancel' },
];

/** Shows the message with these buttons; Escape answers `onEscape`. */
function present<T>(message: Message, choices: Choice<T>[], focused: number, onEscape: T): Promise<T> {
  return new Promise((resolve) => {
    const dialog = element('dialog');
    dialog.className = `message ${message.icon}`;
    if (message.buttons === 'changedFile') dialog.classList.add('changed-file');
    dialog.setAttribute('aria-labelledby', 'message-title');
    dialog.setAttribute('aria-describedby', 'message-text');
    const title = element('h2', message.title);
    title.id = 'message-title';
    const text = element('p', message.text);
    text.id = 'message-text';
    dialog.append(title, text);
    if (message.details) dialog.append(element('p', message.details));
    const buttons = element('div');
    buttons.className = 'buttons';
    const finish = (answer: T) => {
      dialog.close();
      dialog.remove();
      resolve(answer);
    };
    const made = choices.map((choice) => {
      const button = element('button', choice.label);
      button.type = 'button';
      if (choice.description) button.title = choice.description;
      button.addEventListener('click', () => finish(choice.answer));
      return button;
    });
    made[focused].classList.add('default');
    buttons.append(...made);
    dialog.append(buttons);
    dialog.addEventListener('cancel', (event) => {
      event.preventDefault();
      finish(onEscape);
    });
    document.body.append(dialog);
    dialog.showModal();
    made[focused].focus();
  });
}

/** Shows the message and resolves with true for Yes or OK, false for No or Escape. */
export function showMessage(message: Message): Promise<boolean> {
  if (!message.yesNo) return present(message, [{ label: 'OK', answer: true }], 0, false);
  const yesNo: Choice<boolean>[] = [
    { label: 'Yes', answer: true },
    { label: 'No', answer: false },
  ];
  return present(message, yesNo, message.defaultYes ? 0 : 1, false);
}

/** A save's question: the changed-file question with its four ways out (Escape is Cancel), any other as showMessage. */
export function askQuestion(message: Message): Promise<Answer> {
  if (message.buttons === 'changedFile') return present(message, changedFileChoices, 0, 'cancel');
  return showMessage(message);
}

export function question(text: string, title: string): Message {
  return { text, title, icon: 'question', yesNo: true, defaultYes: true, details: '' };
}
