// The page's content security policy, as the program serves it: scripts
// slipped into the live page do not run, while the page's own features, its
// libraries included, keep working under the same policy.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { desktop, waitFor, ROOT, TITLE_SUFFIX } from './harness.mjs';
import { click } from './pointer.mjs';

async function sampleFiles() {
  return {
    'sample.md': await readFile(join(ROOT, 'docs', 'sample.md'), 'utf8'),
    'sample-image.png': await readFile(join(ROOT, 'docs', 'sample-image.png')),
  };
}

test('scripts inserted into the live page do not run; the page still draws, copies and re-themes', async (t) => {
  const d = await desktop(t, { files: await sampleFiles() });
  const drv = await d.driver([d.path('sample.md')]);
  const id = await d.waitForTitle('sample.md' + TITLE_SUFFIX);
  await waitFor(() => drv.eval(() => document.querySelector('#meta').textContent !== ''), { what: 'the render' });

  // The policy comes with the page from the program, the same as the page's own copy.
  const policy = await drv.eval(() => fetch('index.html').then((r) => ({
    header: r.headers.get('content-security-policy'),
    meta: document.querySelector('meta[http-equiv="Content-Security-Policy"]').content,
  })));
  assert.match(policy.header, /script-src 'self';/);
  assert.equal(policy.header, policy.meta);

  await drv.eval(() => {
    window.__violations = [];
    document.addEventListener('securitypolicyviolation', (e) => window.__violations.push(e.effectiveDirective));
    const mark = (how) => `(window.__ran = window.__ran || []).push('${how}')`;
    const inline = document.createElement('script');
    inline.textContent = mark('inline');
    document.body.append(inline);
    const data = document.createElement('script');
    data.src = `data:text/javascript,${encodeURIComponent(mark('data'))}`;
    document.body.append(data);
    const holder = document.createElement('div');
    holder.innerHTML = `<img src="data:," onerror="${mark('handler')}"><button id="tl-probe" onclick="${mark('click')}">x</button>`;
    document.body.append(holder);
    document.getElementById('tl-probe').click();
    return true;
  });
  // Each attempt is refused with a report; once all four are in, nothing more can run.
  const refused = await waitFor(() => drv.eval(() => window.__violations.length >= 4 && window.__violations),
    { what: 'the policy to refuse the inserted scripts' });
  assert.ok(refused.every((directive) => directive.startsWith('script-src')), JSON.stringify(refused));
  assert.equal(await drv.eval(() => window.__ran ?? null), null);
  // Text turned into code by the page itself is refused too.
  assert.equal(await drv.eval(() => { try { return String(Function('return 1')()); } catch (e) { return e.name; } }), 'EvalError');

  // The page's own features: highlighted code, maths, the diagram, the image,
  // line copy and a theme change that draws the diagram again.
  const view = await drv.eval(() => ({
    highlighted: document.querySelectorAll('#doc .codeblock [class^="hljs-"]').length,
    maths: document.querySelectorAll('#doc .katex').length,
    diagrams: [...document.querySelectorAll('#doc .mermaid')].map((m) => m.shadowRoot?.querySelector('svg')).filter(Boolean).length,
    image: document.querySelector('#doc img').src.slice(0, 15),
  }));
  assert.ok(view.highlighted > 0 && view.maths > 0 && view.diagrams > 0, JSON.stringify(view));
  assert.equal(view.image, 'data:image/png;');
  await d.x('xdotool', ['windowactivate', '--sync', id], { allowFail: true });
  await click(d, drv, id, '#doc .codeblock .ln[data-line="0"]');
  const first = await drv.eval(() => document.querySelector('#doc .codeblock code').textContent.split('\n')[0]);
  await waitFor(async () => (await d.x('xclip', ['-o', '-selection', 'clipboard'], { allowFail: true })).stdout === first,
    { what: `the clipboard to hold ${JSON.stringify(first)}`, timeout: 10000 });
  const before = await drv.eval(() => document.querySelector('#doc .mermaid')?.shadowRoot?.querySelector('svg').outerHTML.length);
  await drv.eval(() => { document.querySelector('#btn-theme').click(); return true; });
  await waitFor(() => drv.eval((n) => document.querySelector('#doc .mermaid')?.shadowRoot?.querySelector('svg')?.outerHTML.length !== n, before),
    { what: 'the diagram drawn again in the other theme' });
});
