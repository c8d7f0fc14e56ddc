// Every kind of diagram the library draws is drawn in the shadow root of its
// box: the library finds its drawing again through the document by its id,
// which the page answers from that root while the drawing is under way.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser } from './harness.mjs';
import { openBrowserDoc } from './doc-helpers.mjs';

const shared = useBrowser();

const KINDS = {
  flowchart: ['graph TD\n  Start-->Check{Is it?}\n  Check-->|yes| Done', 'Start'],
  sequence: ['sequenceDiagram\n  Alice->>Bob: hi there', 'Alice'],
  class: ['classDiagram\n  Animal <|-- Duck\n  Animal : +int age', 'Animal'],
  state: ['stateDiagram-v2\n  [*] --> Still\n  Still --> Moving', 'Moving'],
  gantt: ['gantt\n  dateFormat YYYY-MM-DD\n  section S\n  Task :a1, 2024-01-01, 3d', 'Task'],
  pie: ['pie\n  "Apples": 1\n  "Pears": 2', 'Pears'],
  er: ['erDiagram\n  CUSTOMER ||--o{ ORDER : places', 'CUSTOMER'],
  journey: ['journey\n  title Trip\n  section Go\n  Walk: 5: Me', 'Walk'],
  mindmap: ['mindmap\n  root((Root))\n    Leaf', 'Leaf'],
  git: ['gitGraph\n  commit\n  branch topic\n  commit', 'topic'],
  timeline: ['timeline\n  2020 : Began', 'Began'],
  quadrant: ['quadrantChart\n  x-axis Low --> High\n  y-axis Few --> Many\n  Point: [0.3, 0.6]', 'Point'],
  xy: ['xychart-beta\n  x-axis [jan, feb]\n  bar [1, 2]', 'jan'],
  block: ['block-beta\n  Alpha Beta', 'Alpha'],
  architecture: ['architecture-beta\n  service db(database)[Store]\n  service web(server)[Web]\n  db:L -- R:web', 'Store'],
  sankey: ['sankey-beta\n  Source,Sink,1', 'Sink'],
  requirement: ['requirementDiagram\n  requirement Need {\n  id: 1\n  text: t\n  }', 'Need'],
  kanban: ['kanban\n  Todo\n    [Write]', 'Write'],
  packet: ['packet-beta\n  0-15: "Port"', 'Port'],
  c4: ['C4Context\n  Person(user, "Reader")', 'Reader'],
};

test('every kind of diagram is drawn in its own shadow root, at its size and with its labels', async () => {
  const { page, errors } = await openBrowserDoc(shared.browser, shared.server, '# Diagrams\n');
  const drawn = await page.evaluate(async (kinds) => {
    await import('/src/js/libs.js').then((libs) => libs.need('mermaid'));
    const { drawDiagram, drawingOf } = await import('/src/js/diagram-draw.js');
    const out = {};
    for (const [kind, [source, label]] of Object.entries(kinds)) {
      const box = document.createElement('div');
      box.className = 'mermaid';
      box.textContent = source;
      document.querySelector('#doc').append(box);
      let failed = '';
      await drawDiagram(box, source).catch((e) => { failed = String(e); });
      const svg = drawingOf(box);
      const rect = svg?.getBoundingClientRect();
      out[kind] = {
        failed,
        drawn: Boolean(rect && rect.width > 20 && rect.height > 20),
        label: Boolean(svg?.textContent.includes(label)),
        error: Boolean(svg?.querySelector('.error-icon')),
        light: box.querySelectorAll('svg, style').length,
      };
    }
    return out;
  }, KINDS);
  const want = { failed: '', drawn: true, label: true, error: false, light: 0 };
  assert.deepEqual(drawn, Object.fromEntries(Object.keys(KINDS).map((kind) => [kind, want])));
  assert.deepEqual(errors, []);
});
