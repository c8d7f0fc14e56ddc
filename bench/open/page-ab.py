#!/usr/bin/python3
"""The page's own start-up marks for two page folders served by the same
program (TALLOWEN_PAGE_DIR), cold starts interleaved, on a README-style
document and on the same document with every dollar sign taken out (no
formula, so no typesetter):

  bench/open/page-ab.py BEFORE_DIR AFTER_DIR [KILOBYTES=20] [RUNS=6] [maths|plain]

prints, for each document and folder, the median of each page mark in ms from
the exec, each run's first screen, and the median time from the read's answer
to the first screen (the page's own part, less the start's noise).
"""
import os
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run import ROOT  # noqa: E402
from timeline import one  # noqa: E402

MARKS = ('page: read_md', 'page: toHtml', 'page: enhanceCode', 'page: renderMath', 'page: firstScreen')


def main():
    before, after = sys.argv[1:3]
    kb = int(sys.argv[3]) if len(sys.argv) > 3 else 20
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 6
    with tempfile.TemporaryDirectory() as d:
        maths = os.path.join(d, 'maths.md')
        subprocess.run(['node', os.path.join(ROOT, 'bench', 'open', 'make-doc.mjs'), maths, str(kb)], check=True)
        plain = os.path.join(d, 'plain.md')
        with open(maths, encoding='utf-8') as f, open(plain, 'w', encoding='utf-8') as g:
            g.write(f.read().replace('$', ''))
        only = sys.argv[5] if len(sys.argv) > 5 else None
        for doc in [p for p, name in ((maths, 'maths'), (plain, 'plain')) if only in (None, name)]:
            seen = {before: [], after: []}
            # Each pair in turn the other way round: a start right after
            # another's session closed may pay for its teardown.
            for i in range(runs):
                for folder in (before, after) if i % 2 == 0 else (after, before):
                    os.environ['TALLOWEN_PAGE_DIR'] = folder
                    seen[folder].append(one(doc))
            print(f'\n{os.path.basename(doc)}, {kb} KB, medians of {runs} interleaved cold starts, ms from the exec')
            for folder, label in ((before, 'before'), (after, 'after')):
                events = seen[folder]
                medians = '  '.join(f'{m[6:]} {statistics.median(e.get(m, float("nan")) for e in events):.0f}'
                                    for m in MARKS)
                print(f'{label:7s} {medians}')
                print(f'        first screens: {" ".join(f"{e.get(MARKS[-1], 0):.0f}" for e in events)}')
                after_read = statistics.median(e[MARKS[-1]] - e[MARKS[0]] for e in events)
                each = ' '.join(f'{e[MARKS[-1]] - e[MARKS[0]]:.0f}' for e in events)
                print(f'        read_md to first screen: {after_read:.0f} (each: {each})')


if __name__ == '__main__':
    main()
