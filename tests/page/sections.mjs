// A long README-like document for the long-document tests: sections of a
// heading, a paragraph with inline code, emphasis and a formula, a code block,
// a table and a list, five top-level blocks each; and the text a reader who
// selects a run of sections must get on the clipboard. The end-to-end tests
// use it too.

const fence = (lang, body) => '```' + lang + '\n' + body + '\n```\n';

const codeLines = (i) => Array.from({ length: 6 }, (_, n) => `const s${i}_${n} = ${n}; // of section ${i}`);

export function sectionMarkdown(i) {
  return [
    `## Section ${i}`,
    `Words of section ${i} with \`code ${i}\` and **bold** text, the value $x_{${i}}$ and more words to fill a line.`,
    fence('js', codeLines(i).join('\n')).trimEnd(),
    `| name | value |\n|---|---|\n| s${i} | ${i * 2} |`,
    `- item ${i}.1\n- item ${i}.2`,
  ].join('\n\n');
}

export function sectionText(i) {
  return [
    `Section ${i}`,
    `Words of section ${i} with code ${i} and bold text, the value $x_{${i}}$ and more words to fill a line.`,
    codeLines(i).join('\n'),
    `name\tvalue\ns${i}\t${i * 2}`,
    `item ${i}.1\nitem ${i}.2`,
  ].join('\n\n');
}

const range = (from, to) => Array.from({ length: to - from }, (_, k) => from + k);

// Sections 1..count.
export const sectionsMarkdown = (count) => range(1, count + 1).map(sectionMarkdown).join('\n\n');
export const sectionsText = (from, to) => range(from, to).map(sectionText).join('\n\n');
