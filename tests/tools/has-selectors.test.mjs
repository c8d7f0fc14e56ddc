// The :has() check of the lint stage: it must flag every :has() that decides
// about another element than the one styled, and pass the ones that do not.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { selectorsOf, hasBeforeCombinator } from '../../scripts/has-selectors.mjs';

test('a :has() followed by a combinator is flagged, one on the styled element is not', () => {
  const cases = [
    ['.f:has(> .src mark.hit) > .katex', true],
    ['.f:has(mark.hit) .katex', true],
    ['.f:has(mark) + p', true],
    ['.f:has(mark) ~ p', true],
    ['.f:has(mark)>p', true],
    [':is(.f:has(mark) p)', true],
    [':not(.f:has(mark)) p', true],
    ['#doc .f:has(> .src mark.hit.active)', false],
    ['.f:has(mark):hover', false],
    ['.f:has(mark).on', false],
    ['li:has(input):nth-child(2n+1)', false],
    [':not(.f:has(mark))', false],
    ['#doc .f > .katex', false],
  ];
  for (const [selector, flagged] of cases) assert.equal(hasBeforeCombinator(selector), flagged, selector);
});

test('selectors are read from rules, not from comments, strings or at-rules', () => {
  const css = `/* .a:has(b) c { } */
@media (max-width: 720px) { .x:has(y), .p:has(q) r { color: red; } }
.s[data-k="{ .t:has(u) v }"] { content: "a:has(b) c"; }
@import url("x.css");
.z { }`;
  assert.deepEqual(selectorsOf(css), ['.x:has(y)', '.p:has(q) r', '.s[data-k=""]', '.z']);
});
