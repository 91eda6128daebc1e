"""Compares what chainconv reads from a board's drop file with what the caller really is.

    board_truth.py CALLERS BOARD CALLER SOURCE_KIND SOURCE_JSON [KIND JSON]...

SOURCE_JSON is `--json` of the board's file; each KIND JSON pair is `--json` of the file that
chainconv wrote from it as KIND, read back as KIND. Every value a file carries is compared with
the caller's truth in CALLERS, less what the board itself writes wrongly (FAULTS, from the boards'
README). A value of a written file is compared only where the board's file carries it too. Times
are compared at the coarser layout's precision. Prints one line per difference; exits 1 on any.
"""

import json
import sys

TODAY = (2026, 12, 25)  # SOURCE_DATE_EPOCH of the runs

# Layouts that count the time left in whole minutes.
MINUTES = {'DOOR32.SYS', 'CALLINFO.BBS', 'DORINFO', 'EXITINFO.BBS', 'PCBOARD.SYS'}
# Layouts that carry one name for both.
ONE_NAME = {'CALLINFO.BBS', 'DORINFO', 'EXITINFO.BBS', 'PCBOARD.SYS', 'USERS.SYS'}
# Layouts that name the node on a line of their own.
NODE_LINE = {'DOOR.SYS', 'DOOR32.SYS', 'PCBOARD.SYS'}

# What each board writes wrongly, per layout: for each value, the reason and what the file then
# says, from the caller's truth. The file is read for what it says. WWIV's writing the alias where
# a caller has no real name is seen in its files, not in the README's list; ENiGMA writes
# "Anywhere" only for an empty city, and the caller's city otherwise.


def minutes_short(t):
    """WWIV: one minute less than the time left, at least 0, and at least 60 for a local user."""
    minutes = max(0, t['seconds_left'] // 60 - 1)
    return max(60, minutes) if t['local'] else minutes


NO_REAL_NAME = ('a caller without a real name gets the alias there',
                lambda t: t['real_name'] or t['alias'])
WWIV_LOCAL = 'line 1 is always 0, so a local file reads as a remote one'
FAULTS = {
    'wwiv': {
        'CHAIN.TXT': {
            'real_name': NO_REAL_NAME,
        },
        'DOOR.SYS': {
            'real_name': NO_REAL_NAME,
            'seconds_left': ('one minute less than the time left, at least 60 for a local user',
                             lambda t: minutes_short(t) * 60),
            'city': ('an empty city is written as ", "', lambda t: t['city'] or ','),
        },
        'DOOR32.SYS': {
            'real_name': NO_REAL_NAME,
            'seconds_left': ('one minute less than the time left, at least 60 for a local user',
                             lambda t: minutes_short(t) * 60),
            'local': (WWIV_LOCAL, lambda t: False),
            'com_port': (WWIV_LOCAL, lambda t: t['com_port'] or 1),
            'connect_speed': (WWIV_LOCAL, lambda t: t['speed'] or 38400),
        },
        'CALLINFO.BBS': {
            'seconds_left': ('one minute less than the time left, at least 60 for a local user',
                             lambda t: minutes_short(t) * 60),
            'city': ('line 3 is left blank', lambda t: ''),
        },
        'DORINFO': {
            'seconds_left': ('one minute less than the time left, at least 60 for a local user',
                             lambda t: minutes_short(t) * 60),
            'node': ('dorinfo1.def for every node', lambda t: 1),
        },
    },
    'sbbs': {
        'EXITINFO.BBS': {
            'seconds_left': ("TimeLimit is the level's 60 minutes a call, not the time left",
                             lambda t: 3600),
            'local': ('the DTE rate for a local session, which OpenDoors takes as remote',
                      lambda t: False),
            'connect_speed': ('the DTE rate for a local session', lambda t: t['speed'] or 38400),
            'com_port': ('remote, so on COM1', lambda t: t['com_port'] or 1),
        },
        'DOOR.SYS': {
            'real_name': ('on an alias board the alias is written as the user\'s name',
                          lambda t: t['alias']),
            'alias': ('the handle on line 36 is cut at 8 characters', lambda t: t['alias'][:8]),
        },
    },
    'enigma': {
        'DOOR.SYS': {
            # COM1: makes a local session remote, so its speed is read too.
            'connect_speed': ('a fixed 57600', lambda t: 57600),
            'seconds_left': ('a fixed 15360 seconds', lambda t: 15360),
            'ansi': ('a fixed GR', lambda t: True),
            'city': ('Anywhere for an empty city', lambda t: t['city'] or 'Anywhere'),
            'phone': ('a fixed 123-456-7890', lambda t: '123-456-7890'),
            'local': ('a fixed COM1:', lambda t: False),
            'com_port': ('a fixed COM1:', lambda t: 1),
        },
        'DOOR32.SYS': {
            'connect_speed': ('a fixed 115200', lambda t: 115200),
            'seconds_left': ('a fixed 546 minutes', lambda t: 546 * 60),
            'local': ('a fixed type 2 with handle -1', lambda t: False),
            'com_port': ('a fixed type 2 with handle -1', lambda t: 1),
            'ansi': ('a fixed emulation 1, as GR in DOOR.SYS', lambda t: True),
        },
    },
}


# Where a board upper-cases what it writes: those texts compare case-blind.
UPPER_CASE = {
    ('sbbs', 'CHAIN.TXT'): {'alias', 'real_name'},
    ('sbbs', 'DORINFO'): {'alias', 'real_name', 'board_name', 'sysop_name', 'city'},
}


def family(kind):
    return 'DORINFO' if kind.startswith('DORINFO') else kind


def age_on(birth, today=TODAY):
    month, day, year = (int(p) for p in birth.split('/'))
    return today[0] - year - (1 if (today[1], today[2]) < (month, day) else 0)


def truth_of(caller):
    """The caller's values under the keys of --json."""
    t = dict(caller)
    t['age'] = age_on(caller['birth_date'])
    t['connect_speed'] = caller['speed']
    return t


def shown(kind, key, value, board_kind):
    """A value as compared: case-blind where the board upper-cases, minutes where counted so."""
    blind = board_kind[1] == 'any' or key in UPPER_CASE.get(board_kind, ())
    if isinstance(value, str) and blind:
        return value.upper()
    if key == 'seconds_left' and kind in MINUTES:
        return value // 60
    return value


# What each layout has no line for: a null there is no loss. Any other null, where the caller has
# the value, is a value the reader lost. CALLINFO.BBS has one line for the screen lines or the
# columns; no layout but DOOR.SYS, DOOR32.SYS and DORINFO names a node.
LACKS = {
    'CHAIN.TXT': {'phone', 'city', 'node'},
    # QuickBBS's record has no birth date, columns, board or COM port; a local session is a speed
    # of 0.
    'EXITINFO.BBS': {'age', 'columns', 'board_name', 'sysop_name', 'node', 'com_port'},
    'PCBOARD.SYS': {'age', 'columns', 'screen_lines', 'security_level', 'board_name',
                    'sysop_name', 'city', 'phone'},
    # The user alone: no session, no connection.
    'USERS.SYS': {'age', 'columns', 'ansi', 'local', 'connect_speed', 'com_port', 'node',
                  'seconds_left', 'board_name', 'sysop_name'},
    'CALLINFO.BBS': {'columns', 'connect_speed', 'board_name', 'sysop_name', 'node'},
    'DORINFO': {'user_number', 'age', 'columns', 'screen_lines', 'connect_speed', 'phone'},
    'DOOR.SYS': {'columns', 'board_name'},
    'DOOR32.SYS': {'age', 'columns', 'screen_lines', 'phone', 'city', 'board_name', 'sysop_name'},
}

COMPARED = ['user_number', 'alias', 'real_name', 'age', 'columns', 'screen_lines',
            'security_level', 'ansi', 'local', 'connect_speed', 'com_port', 'node',
            'seconds_left', 'phone', 'city', 'board_name', 'sysop_name']


# The speed a binary record holds, as chainconv writes it: the largest standard rate that fits,
# 57600, for one past its field.
SPEED_FIELD = {'EXITINFO.BBS': 65535, 'PCBOARD.SYS': 99999}


def differences(board, truth, source_kind, source, kind=None, written=None):
    """What a file's values get wrong: the board's file itself, or a file chainconv wrote."""
    # The truth as the board's file states it: its faults applied.
    faults = FAULTS.get(board, {}).get(source_kind, {})
    truth = dict(truth)
    for key, (_, said) in faults.items():
        truth[key] = said(truth)
    doc = source if written is None else written
    this = source_kind if kind is None else kind
    coarse = source_kind if source_kind in MINUTES else this
    upper = (board, source_kind)
    bad = []
    for key in COMPARED:
        # CALLINFO.BBS line 23 holds the columns chainconv writes, which read back as columns
        # from 80 and as screen lines below: a documented loss.
        if kind == 'CALLINFO.BBS' and key in ('columns', 'screen_lines'):
            continue
        carried = key not in LACKS[source_kind] and key not in LACKS[this]
        # A value a layout has no place for is made up where it is not null: not compared.
        if not carried and key in LACKS.get('USERS.SYS') and 'USERS.SYS' in (source_kind, this):
            continue
        if doc.get(key) is None or source.get(key) is None:
            # A value the caller has and both layouts carry must not come back null.
            if carried and truth.get(key) is not None:
                bad.append((key, None, truth[key]))
            continue
        if key == 'node' and (source_kind not in NODE_LINE and source_kind != 'DORINFO'):
            continue  # CHAIN.TXT and CALLINFO.BBS carry no node
        if key == 'node' and this not in NODE_LINE and this != 'DORINFO':
            continue
        # Written with /X, DOOR.SYS carries the chosen name, the alias, on its real-name line.
        if kind == 'DOOR.SYS' and key == 'real_name':
            continue
        want = truth[key]
        have = doc[key]
        if key == 'connect_speed' and kind in SPEED_FIELD and want > SPEED_FIELD[kind]:
            want = 57600
        if key in ('alias', 'real_name') and (source_kind in ONE_NAME or this in ONE_NAME):
            # One name for both: the board's choice of the two, and chainconv's own one-name
            # layouts write it in proper case.
            blind = upper if kind is None else (board, 'any')
            names = {shown(coarse, key, truth['alias'], blind),
                     shown(coarse, key, truth['real_name'], blind)}
            if shown(coarse, key, have, blind) not in names:
                bad.append((key, have, sorted(names)))
            continue
        if shown(coarse, key, have, upper) != shown(coarse, key, want, upper):
            bad.append((key, have, want))
    where = source_kind if kind is None else source_kind + ' as ' + kind
    return ['%s %s: %s is %r, the caller %r' % (board, where, k, h, w) for k, h, w in bad]


def main(argv):
    callers, board, caller, source_kind, source_path = argv[1:6]
    truth = truth_of(json.load(open(callers))[caller][board])
    source = json.load(open(source_path, encoding='utf-8'))
    source_kind = family(source_kind)
    bad = differences(board, truth, source_kind, source)
    compared = 1
    pairs = argv[6:]
    for kind, path in zip(pairs[::2], pairs[1::2]):
        written = json.load(open(path, encoding='utf-8'))
        bad += differences(board, truth, source_kind, source, family(kind), written)
        compared += 1
    assert compared == 1 + len(pairs) // 2 and len(pairs) % 2 == 0
    print('\n'.join(bad), end='')
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
