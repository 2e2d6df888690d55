// One save with its questions. The module cannot wait for an answer in the
// middle of a save, so a save that meets a question it has no answer for
// writes nothing and reports the question; the page asks it and saves again
// with one answer more.

import type { Answer, Message, SaveReport } from './module';

export interface Saver {
  save(answers: Answer[]): SaveReport;
}

export type Ask = (question: Message) => Promise<Answer>;

/**
 * The save's last report; the one of the question answered No (or Cancel)
 * when the player declines, since an unanswered question writes nothing.
 */
export async function saveWithQuestions(saver: Saver, ask: Ask): Promise<SaveReport> {
  const answers: Answer[] = [];
  for (;;) {
    const report = saver.save(answers);
    if (!report.unanswered) return report;
    const question = report.questions[report.questions.length - 1];
    const given = await ask(question);
    if (given === false || given === 'cancel') return report;
    answers.push(given);
  }
}
