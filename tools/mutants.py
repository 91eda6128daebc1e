"""Applies each one-line slip of tools/mutants.txt to the source tree, builds, runs the Linux
suites, and puts the line back. Prints each slip no test caught, then
"mutants: N tried, M not caught". A slip that does not build, or whose line is not found once,
is named as such and not counted as tried.

    tools/mutants.sh [NAME...]     only the slips of these names
    tools/mutants.sh --check       only whether each slip's line stands where it names, once
"""

import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, 'build', 'mutants')


def slips(path):
    blocks, current = [], None
    for line in open(path, encoding='latin-1').read().split('\n'):
        if line.startswith('@ '):
            current = {'name': line[2:]}
            blocks.append(current)
        elif current is not None and line.startswith('= '):
            where = line[2:].split(' #')
            current['file'] = where[0]
            current['nth'] = int(where[1]) if len(where) > 1 else 0
        elif current is not None and line.startswith('- '):
            current['old'] = line[2:]
        elif current is not None and line.startswith('+ '):
            current['new'] = line[2:]
        elif current is not None and line == '+':
            current['new'] = ''
    return blocks


def run(command):
    return subprocess.run(command, cwd=ROOT, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def stands(slip):
    path = os.path.join(ROOT, slip['file'])
    if not os.path.exists(path):
        print('%s: its file %s is not in the tree' % (slip['name'], slip['file']))
        return None
    text = open(path, encoding='latin-1', newline='').read()
    count = text.count(slip['old'])
    if (slip['nth'] == 0 and count != 1) or count < max(1, slip['nth']):
        print('%s: its line stands %d times in %s' % (slip['name'], count, slip['file']))
        return None
    return text


def check():
    every = slips(os.path.join(ROOT, 'tools', 'mutants.txt'))
    standing = [slip for slip in every if stands(slip) is not None]
    print('mutants: %d of %d slips stand' % (len(standing), len(every)))
    return 0 if len(standing) == len(every) else 1


def main(argv):
    if argv[1:] == ['--check']:
        return check()
    wanted = set(argv[1:])
    jobs = str(os.cpu_count() or 2)
    if run(['cmake', '-S', '.', '-B', BUILD, '-DCMAKE_BUILD_TYPE=RelWithDebInfo']).returncode:
        print('mutants: the build could not be configured')
        return 1
    tried = 0
    missed = []
    for slip in slips(os.path.join(ROOT, 'tools', 'mutants.txt')):
        if wanted and slip['name'] not in wanted:
            continue
        path = os.path.join(ROOT, slip['file'])
        text = stands(slip)
        if text is None:
            continue
        at = -1
        for _ in range(max(1, slip['nth'])):
            at = text.index(slip['old'], at + 1)
        mutated = text[:at] + slip['new'] + text[at + len(slip['old']):]
        try:
            open(path, 'w', encoding='latin-1', newline='').write(mutated)
            if run(['cmake', '--build', BUILD, '-j', jobs]).returncode:
                print('%s: does not build' % slip['name'])
                continue
            tried += 1
            caught = run(['ctest', '--test-dir', BUILD, '-j', jobs, '--stop-on-failure',
                          '--timeout', '300']).returncode != 0
            print('%s: %s' % (slip['name'], 'caught' if caught else 'NOT CAUGHT'), flush=True)
            if not caught:
                missed.append(slip['name'])
        finally:
            open(path, 'w', encoding='latin-1', newline='').write(text)
    run(['cmake', '--build', BUILD, '-j', jobs])
    for name in missed:
        print('not caught: %s' % name)
    print('mutants: %d tried, %d not caught' % (tried, len(missed)))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
