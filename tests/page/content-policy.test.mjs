// The page under its own content security policy (the <meta> copy of what the
// program sends): the libraries draw code, maths and diagrams without a single
// refusal, and a script slipped into the page does not run.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, openReader, waitInPage } from './harness.mjs';
import { fence } from './doc-helpers.mjs';

const shared = useBrowser();

const DOC = [
  '# Policy', 'Inline $e^{i\\pi} + 1 = 0$ and display:', '$$\\int_0^1 x^2\\,dx = \\frac{1}{3}$$',
  fence('js', 'const answer = 42;\nconsole.log(answer);'),
  fence('mermaid', 'graph LR\n  A[Read] --> B{UTF-8?}\n  B -->|yes| C[Render]'),
  fence('mermaid', 'sequenceDiagram\n  Page->>Host: read_md\n  Host-->>Page: bytes'),
  '| a | b |\n|---|---|\n| 1 | 2 |',
].join('\n\n');

test('code, maths and diagrams are drawn under the policy without one refusal', async () => {
  const reader = await openReader(shared.browser, shared.server, {
    host: { files: { '/docs/a.md': DOC }, answers: { take_open_path: '/docs/a.md' } },
    beforeLoad: (page) => page.addInitScript(() => {
      window.__refused = [];
      document.addEventListener('securitypolicyviolation', (e) => window.__refused.push(`${e.effectiveDirective} ${e.blockedURI}`));
    }),
  });
  const { page } = reader;
  try {
    // The policy must come before anything it governs.
    const head = await page.evaluate(() => [...document.head.children].map((el) => el.localName + (el.httpEquiv ? `:${el.httpEquiv}` : '')));
    const at = head.indexOf('meta:Content-Security-Policy');
    assert.ok(at >= 0 && head.slice(0, at).every((name) => name === 'meta'), JSON.stringify(head.slice(0, 4)));

    await waitInPage(page, () => document.querySelector('#meta').textContent !== '', undefined, 20000);
    const drawn = await page.evaluate(() => ({
      maths: document.querySelectorAll('#doc .katex').length,
      diagrams: [...document.querySelectorAll('#doc .mermaid')].map((m) => m.shadowRoot?.querySelector('svg')).filter(Boolean).length,
      highlighted: document.querySelectorAll('#doc .codeblock [class^="hljs-"]').length,
    }));
    assert.ok(drawn.maths >= 2 && drawn.diagrams === 2 && drawn.highlighted > 0, JSON.stringify(drawn));
    assert.deepEqual(await page.evaluate(() => window.__refused), []);
    assert.deepEqual(reader.errors, []);

    await page.evaluate(() => {
      const script = document.createElement('script');
      script.textContent = 'window.__ran = true';
      document.body.append(script);
    });
    await waitInPage(page, () => window.__refused.length > 0);
    assert.equal(await page.evaluate(() => window.__ran ?? null), null);
  } finally {
    await reader.close();
  }
});
