// One save with its questions. The module cannot wait for an answer in the
// middle of a save, so a save that meets a question it has no answer for
// writes nothing and reports the question; the page asks it and saves again
// with one answer more.

import type { Message, SaveReport } from './module';

export interface Saver {
  save(answers: boolean[]): SaveReport;
}

export type Ask = (question: Message) => Promise<boolean>;

/** The save's last report; the one of the question answered No when the player declines. */
export async function saveWithQuestions(saver: Saver, ask: Ask): Promise<SaveReport> {
  const answers: boolean[] = [];
  for (;;) {
    const report = saver.save(answers);
    if (!report.unanswered) return report;
    const question = report.questions[report.questions.length - 1];
    if (!(await ask(question))) return report;
    answers.push(true);
  }
}
