"""Reads a BBSDEV.DRP as the strict readers do, and says why they would refuse it.

    bbsdev_strict.py FILE NOW

NOW is the run's clock in seconds since 1970: the logoff time must lie after it. The rules are
the newer OpenDoors reader's (the whole file at most 4,095 bytes, LF line ends, 19 lines for
version 1.0, every line UTF-8 without controls or white space at either end) and the Go door
kit's (a logoff time in the future, non-empty required lines). Prints one line per refusal;
exits 1 on any.
"""

import datetime
import re
import sys
import unicodedata


def refusals(data, now):
    bad = []
    if len(data) > 4095:
        bad.append('file: %d bytes, over 4,095' % len(data))
    if b'\0' in data:
        bad.append('file: a NUL byte')
    if data.startswith(b'\xef\xbb\xbf'):
        bad.append('file: a byte order mark')
    if not data.endswith(b'\n'):
        bad.append('file: does not end in LF')
    if re.search(rb'\r(?!\n)', data):
        bad.append('file: a bare CR')
    try:
        text = data.decode('utf-8')
    except UnicodeDecodeError as e:
        return bad + ['file: not UTF-8 (%s)' % e]
    lines = text.split('\n')[:-1]
    lines = [line[:-1] if line.endswith('\r') else line for line in lines]
    if len(lines) < 19:
        return bad + ['file: %d lines, fewer than 19' % len(lines)]
    if lines[0] == '1.0' and len(lines) != 19:
        bad.append('file: version 1.0 with %d lines, not 19' % len(lines))
    for n, line in enumerate(lines[:19], 1):
        for ch in line:
            if unicodedata.category(ch) == 'Cc':
                bad.append('line %d: a control character U+%04X' % (n, ord(ch)))
                break
        if line != line.strip():
            bad.append('line %d: white space at an end' % n)
    line = {n: lines[n - 1] for n in range(1, 20)}

    def canonical(s, most):
        return re.fullmatch(r'0|[1-9][0-9]*', s) is not None and int(s) <= most

    if re.fullmatch(r'1\.[0-9]+', line[1]) is None:
        bad.append('line 1: not 1.<digits>')
    kinds = {'local', 'stdio', 'socket', 'serial', 'winserial', 'uart', 'fossil'}
    if line[2] not in kinds:
        bad.append('line 2: not a connection type')
    elif line[2] in ('local', 'stdio') and line[3] != '':
        bad.append('line 3: a parameter for %s' % line[2])
    elif line[2] in ('socket', 'serial', 'winserial') and not canonical(line[3], 2**31 - 1):
        bad.append('line 3: not a descriptor')
    for n in (4, 5, 12, 13, 14, 15, 16):
        if line[n] == '':
            bad.append('line %d: empty' % n)
    for n in (6, 7):
        if not (canonical(line[n], 65535) and int(line[n]) >= 1):
            bad.append('line %d: not 1 to 65535' % n)
    for n in (8, 9, 19):
        if line[n] not in ('Y', 'N'):
            bad.append('line %d: not Y or N' % n)
    if line[10] != '' and re.fullmatch(r'[0-9]+(\.[0-9]+)*', line[10]) is None:
        bad.append('line 10: not a dotted version')
    if line[11] != '':
        try:
            at = datetime.datetime.strptime(line[11], '%Y-%m-%dT%H:%M:%SZ')
            at = at.replace(tzinfo=datetime.timezone.utc).timestamp()
            if re.fullmatch(r'\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ', line[11]) is None:
                bad.append('line 11: not YYYY-MM-DDTHH:MM:SSZ')
            elif at <= now:
                bad.append('line 11: a logoff time not in the future')
        except ValueError:
            bad.append('line 11: not YYYY-MM-DDTHH:MM:SSZ')
    if line[12].upper() not in ('IBM437', 'UTF-8'):
        bad.append('line 12: neither IBM437 nor UTF-8')
    if re.fullmatch(r'[A-Za-z]{2,8}(-[A-Za-z0-9]{1,8})*', line[13]) is None:
        bad.append('line 13: not a language tag')
    if line[17] not in ('sysop', 'cosysop') and not canonical(line[17], 2**64 - 1):
        bad.append('line 17: not sysop, cosysop or a number')
    if not canonical(line[18], 2**64 - 1):
        bad.append('line 18: not a number')
    return bad


def main(argv):
    data = open(argv[1], 'rb').read()
    bad = refusals(data, int(argv[2]))
    print('\n'.join(bad), end='')
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
