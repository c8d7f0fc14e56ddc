// Entry module: check that the page libraries are there, wire every control, boot.
import { $ } from './state.js';
import { t, applyStatic } from './i18n.js';
import { initControls, boot, endBooting, askStartupPath } from './boot.js';
import { initCode } from './code.js';
import { initDocClicks } from './doc-clicks.js';
import { initToc } from './toc.js';
import { initViewer } from './viewer.js';
import { initFollow } from './follow.js';
import { initPlaces } from './places.js';
import { initTravel } from './travel.js';
import { initFind } from './find.js';
import { initRecent } from './recent.js';
import { initWatch } from './watch.js';
import { initPlacement } from './placement.js';
import { initReveal } from './reveal.js';
import { initDocCopy } from './doc-copy.js';
import { initKeys } from './keys.js';
import { initGutterKeys } from './gutter-keys.js';
import { initDocParts } from './doc-parts.js';
import { mark } from './timeline.js';
import { hasHost } from './host.js';
import { need } from './libs.js';
import { loadTextFaces } from './fonts.js';
import * as stateModule from './state.js';
import * as i18nModule from './i18n.js';
import * as stringsModule from './strings.js';
import * as pipelineModule from './pipeline.js';
import * as revealModule from './reveal.js';
import * as readingPlaceModule from './reading-place.js';
import * as openingModule from './opening.js';
import * as docBlocksModule from './doc-blocks.js';

mark('page script runs');
loadTextFaces();

// The end-to-end tests drive the program itself, whose modules are one
// bundled script: under WebDriver they reach the few they call by the names
// the files have here.
if (navigator.webdriver) {
  const modules = {
    'js/state.js': stateModule,
    'js/i18n.js': i18nModule,
    'js/strings.js': stringsModule,
    'js/pipeline.js': pipelineModule,
    'js/reveal.js': revealModule,
    'js/reading-place.js': readingPlaceModule,
    'js/opening.js': openingModule,
    'js/doc-blocks.js': docBlocksModule,
  };
  Object.defineProperty(window, '__pageModules', { value: Object.freeze(modules) });
}

// The command that fetches the page libraries, as typed on the platform the page runs on.
function fetchVendorCommand() {
  const platform = `${navigator.userAgentData?.platform || navigator.platform || ''} ${navigator.userAgent}`;
  return /\bwin(32|64|dows)/i.test(platform) ? 'bash scripts/fetch-vendor' : 'scripts/fetch-vendor';
}

function showDependencyScreen() {
  applyStatic();
  const box = document.createElement('div');
  box.className = 'dep-missing';
  const strong = document.createElement('strong');
  strong.textContent = t('depMissing');
  const command = document.createElement('code');
  command.textContent = fetchVendorCommand();
  const folder = document.createElement('code');
  folder.textContent = 'src/vendor/';
  const br = () => document.createElement('br');
  box.append(strong, br(), br(), t('depRun'), br(), command, br(), br(), `${t('depInto')} `, folder);
  $('#doc').replaceChildren(box);
  endBooting();
}

// The libraries load on demand, so their presence is checked by asking for
// the smallest of their files (they are fetched together, all or none): under
// the host that costs a small request, not a parse; in a browser the built-in
// renderer is needed for every document anyway.
async function librariesPresent() {
  if (!hasHost) return need('markdownit');
  try {
    return (await fetch('vendor/auto-render.min.js')).ok;
  } catch {
    return false;
  }
}

if (!(await librariesPresent())) {
  showDependencyScreen();
} else {
  mark('libraries checked');
  askStartupPath();
  initControls();
  initCode();
  initDocClicks();
  initToc();
  initViewer();
  initFind();
  initRecent();
  initWatch();
  initFollow();
  initPlaces();
  initTravel();
  initPlacement();
  initReveal();
  initDocCopy();
  initKeys();
  initGutterKeys();
  initDocParts();
  mark('controls wired');
  boot();
}
