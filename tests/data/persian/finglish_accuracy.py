#!/usr/bin/env python3
"""Word accuracy of `tavindo-cli finglish` on the everyday chat (finglish_chat.txt) against the
Persian a reader expects (finglish_chat_expected.txt), line by line.

Words are aligned per line with difflib; accuracy = aligned equal words / expected words. A zero-width
non-joiner after a letter that never joins to the left (ا د ذ ر ز ژ و آ) is invisible and ignored.

usage: finglish_accuracy.py PATH/TO/tavindo-cli [--misses]
"""
import difflib
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
INVISIBLE_ZWNJ = re.compile('(?<=[اآدذرزژو])\u200c')


def words(line):
    return INVISIBLE_ZWNJ.sub('', line).split()


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    with open(os.path.join(HERE, 'finglish_chat.txt'), encoding='utf-8') as f:
        source = f.read()
    with open(os.path.join(HERE, 'finglish_chat_expected.txt'), encoding='utf-8') as f:
        expected = f.read().splitlines()
    out = subprocess.run([sys.argv[1], 'finglish', '--user-dict', os.path.join(HERE, 'finglish_empty_dict.json'), '-'],
                         input=source.encode('utf-8'), capture_output=True, check=True).stdout.decode('utf-8').splitlines()
    assert len(out) == len(expected), (len(out), len(expected))
    total = equal = 0
    misses = []
    for got_line, want_line in zip(out, expected):
        got, want = words(got_line), words(want_line)
        total += len(want)
        matcher = difflib.SequenceMatcher(None, got, want, autojunk=False)
        equal += sum(block.size for block in matcher.get_matching_blocks())
        for tag, i1, i2, j1, j2 in matcher.get_opcodes():
            if tag != 'equal':
                misses.append((' '.join(got[i1:i2]), ' '.join(want[j1:j2])))
    print(f'words {total}, correct {equal}, accuracy {100.0 * equal / total:.1f}%')
    if '--misses' in sys.argv:
        for got, want in misses:
            print(f'  got {got!r:30} want {want!r}')


if __name__ == '__main__':
    main()
