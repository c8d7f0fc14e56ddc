// The JavaScript linter's settings: its recommended rules over the reader page
// and the tests. The page runs in a browser; the tests run under node and hand
// functions to the page, so they see both kinds of globals.
import js from '@eslint/js';
import globals from 'globals';

export default [
  { ignores: ['src/vendor/', 'node_modules/', 'build/'] },
  js.configs.recommended,
  {
    files: ['src/**/*.js'],
    languageOptions: { sourceType: 'module', globals: globals.browser },
  },
  {
    files: ['tests/**/*.js', 'tests/**/*.mjs'],
    languageOptions: { sourceType: 'module', globals: { ...globals.node, ...globals.browser } },
  },
  {
    // Injected into the page as a classic script before the page's own modules.
    files: ['tests/page/fake-host.js'],
    languageOptions: { sourceType: 'script', globals: globals.browser },
  },
  {
    files: ['scripts/**/*.mjs', 'eslint.config.js'],
    languageOptions: { sourceType: 'module', globals: globals.node },
  },
];
