// The scoping of the highlighting themes by fetch-vendor: every selector of
// every rule applies only under the scope, comments stay, and anything but a
// plain rule is refused rather than copied unscoped.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { scopeCss } from '../../scripts/scope-css.mjs';

const DARK = 'html[data-theme="dark"]';

test('each selector of each rule is scoped; comments are kept as they are', () => {
  assert.equal(
    scopeCss('/*! Theme */.hljs{color:#c9d1d9}.a .b,.c{color:red;font-weight:700}\n', DARK),
    `/*! Theme */${DARK} .hljs{color:#c9d1d9}${DARK} .a .b,${DARK} .c{color:red;font-weight:700}`,
  );
});

test('at-rules, nested blocks and unclosed text are refused', () => {
  for (const css of ['@media print{.a{color:red}}', '.a{color:red', '/* open', '.a{b{c:d}}', '.a{color:red} stray']) {
    assert.throws(() => scopeCss(css, DARK), Error, css);
  }
});
