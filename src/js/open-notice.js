// The notice on the empty page for a document the window was asked to show
// at start-up, or by a later launch, that could not be opened: which file and
// why, in the interface language, re-worded when the language changes.
import { $ } from './state.js';
import { t, onLangChange } from './i18n.js';
import { describeError } from './errors.js';
import { onOpening } from './opening.js';

let problem = null;

function paint() {
  const box = $('#open-problem');
  if (!box) return;
  box.hidden = !problem;
  box.textContent = problem ? t('openFail', { e: describeError(problem.err, problem.path) }) : '';
}

export function showOpenProblem(err, path) {
  problem = { err, path };
  paint();
}

onLangChange(paint);
// Whatever is opened next replaces the notice, failing or not.
onOpening(() => {
  if (!problem) return;
  problem = null;
  paint();
});
