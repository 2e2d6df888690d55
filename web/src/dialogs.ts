// The page's message boxes: one modal <dialog> with the message's title,
// text and buttons (OK, or Yes and No with the message's default button).

import type { Message } from './module';

function element<K extends keyof HTMLElementTagNameMap>(tag: K, text?: string): HTMLElementTagNameMap[K] {
  const made = document.createElement(tag);
  if (text !== undefined) made.textContent = text;
  return made;
}

/** Shows the message and resolves with true for Yes or OK, false for No or Escape. */
export function showMessage(message: Message): Promise<boolean> {
  return new Promise((resolve) => {
    const dialog = element('dialog');
    dialog.className = `message ${message.icon}`;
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
    const finish = (answer: boolean) => {
      dialog.close();
      dialog.remove();
      resolve(answer);
    };
    let focus: HTMLButtonElement;
    if (message.yesNo) {
      const yes = element('button', 'Yes');
      const no = element('button', 'No');
      yes.addEventListener('click', () => finish(true));
      no.addEventListener('click', () => finish(false));
      buttons.append(yes, no);
      focus = message.defaultYes ? yes : no;
    } else {
      const ok = element('button', 'OK');
      ok.addEventListener('click', () => finish(true));
      buttons.append(ok);
      focus = ok;
    }
    dialog.append(buttons);
    dialog.addEventListener('cancel', (event) => {
      event.preventDefault();
      finish(false);
    });
    document.body.append(dialog);
    dialog.showModal();
    focus.focus();
  });
}

export function question(text: string, title: string): Message {
  return { text, title, icon: 'question', yesNo: true, defaultYes: true, details: '' };
}
