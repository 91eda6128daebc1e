"""Reads a drop file as OpenDoors 6.30 does on Unix, and compares what it gets with the values
chainconv read from the board's own file.

    kit_reader.py SOURCE_JSON SOURCE KIND FILE NAME [wwiv]

SOURCE_JSON is `--json` of the board's file SOURCE, FILE the file chainconv wrote from it as KIND
(CHAIN.TXT, DORINFO, DOOR.SYS, DOOR32.SYS, CALLINFO.BBS, TRIBBS.SYS, SFDOORS.DAT, EXITINFO.BBS), NAME `alias`
or `real` for the name the door should get. A file of the board's own kind keeps what the
board wrote: it is compared with what the kit reads of the board's file itself. With `wwiv`, CHAIN.TXT is read as WWIV's own doors
read it, a whole line at a time; otherwise as OpenDoors does: each line with fgets into a buffer
of its size, so that a longer line is read in pieces and every later line lands late, and every
number stored into the integer type of its field. Prints one line per difference; exits 1 on any.
"""

import json
import sys

# fgets buffer sizes by line, where not the 255 of OpenDoors' temporary buffer.
BUFFERS = {
    'CHAIN.TXT': {2: 35, 3: 35, 4: 12, 5: 80, 7: 80, 17: 80, 18: 80, 19: 80, 22: 80, 23: 15,
                  **{n: 80 for n in range(24, 31)}},
    'DORINFO': {5: 80, 6: 80},
    'DOOR.SYS': {2: 80, 3: 80, 6: 80, 7: 80, 8: 80, 9: 80, 22: 80, 23: 80, 24: 80, 27: 80,
                 31: 80, 32: 80, 33: 80, 34: 80, 35: 80, 36: 80},
    'DOOR32.SYS': {3: 80, 6: 35, 7: 35},
    'CALLINFO.BBS': {},
    'TRIBBS.SYS': {2: 35, 3: 15, 19: 35},
    'SFDOORS.DAT': {4: 80, 8: 80, 9: 80, 14: 80, 15: 80, 16: 80, 18: 80, 19: 80, 20: 80,
                    25: 80, 26: 80, 27: 80},
}
# The lines each layout must have, or OpenDoors refuses the file.
REQUIRED = {'CHAIN.TXT': 30, 'DORINFO': 12, 'DOOR.SYS': 31, 'DOOR32.SYS': 11,
            'CALLINFO.BBS': 31, 'TRIBBS.SYS': 20, 'SFDOORS.DAT': 32}


class Lines:
    """The file read with fgets: each call takes up to size-1 bytes, through the first LF."""

    def __init__(self, data):
        self.data = data
        self.at = 0

    def fgets(self, size):
        if self.at >= len(self.data):
            return None
        end = self.data.find(b'\n', self.at, self.at + size - 1)
        stop = end + 1 if end != -1 else min(len(self.data), self.at + size - 1)
        piece = self.data[self.at:stop]
        self.at = stop
        return piece.decode('latin-1')


def atoi(text):
    text = text.lstrip(' \t\n\v\f\r')
    sign = -1 if text[:1] == '-' else 1
    if text[:1] in '+-':
        text = text[1:]
    digits = ''
    for ch in text:
        if not ch.isdigit():
            break
        digits += ch
    return sign * int(digits) if digits else 0


def word(n):
    return n % 65536


def int16(n):
    n %= 65536
    return n - 65536 if n >= 32768 else n


def strip(text):
    return text.rstrip('\r\n')


def pascal(data, at, most):
    """A Pascal string as OpenDoors copies it: at most `most` bytes of its length."""
    return data[at + 1:at + 1 + min(data[at], most)].decode('latin-1')


def read_exitinfo(data):
    """EXITINFO.BBS as OpenDoors reads it: by size, the speed 0 a local session, the name 35
    bytes, ANSI from the attribute bit. The time left it takes from DORINFO1.DEF beside it."""
    if len(data) < 452:
        return None, 'fewer than 452 bytes, so the file is ignored'
    if len(data) >= 2363:
        return None, 'read as RemoteAccess 2, not the QuickBBS record written'
    v = {'local': word(data[0] | data[1] << 8) == 0,
         'name': pascal(data, 241, 35),
         'security_level': data[373] | data[374] << 8,
         'ansi': data[360] & 8 != 0}
    return v, None


def read(kind, data, wwiv=False):
    """The values the door gets, or the reason the file is refused."""
    if kind == 'EXITINFO.BBS':
        return read_exitinfo(data)
    lines = Lines(data)
    sizes = BUFFERS[kind]
    got = {}
    for n in range(1, REQUIRED[kind] + 1):
        size = 1 << 30 if wwiv else sizes.get(n, 255)
        line = lines.fgets(size)
        if line is None:
            return None, 'line %d: missing, so the file is refused' % n
        if not line.endswith('\n') and lines.at < len(data):
            # The rest of DOOR.SYS line 23 is skipped; any other line's rest is read as the
            # next line, and every later line lands late.
            if kind == 'DOOR.SYS' and n == 23:
                while line is not None and not line.endswith('\n'):
                    line = lines.fgets(size)
            else:
                return None, 'line %d: longer than the %d-byte buffer, every later line is late' % (
                    n, size)
        got[n] = line
    v = {}
    g = lambda n: strip(got[n])
    if kind == 'CHAIN.TXT':
        # WWIV's doors go by line 2; OpenDoors by line 3, where the door-kit form puts the name.
        v['name'] = g(2) if wwiv else g(3)
        v['security_level'] = word(atoi(g(11)))
        v['minutes'] = int16(atoi(g(16))) // 60 if not wwiv else atoi(g(16)) // 60
        v['ansi'] = atoi(g(14)) % 256 != 0
        if wwiv:
            v['local'] = g(20) == 'KB' or g(21) == 'KB' or g(15) == '0'
        else:
            v['local'] = atoi(g(20)) == 0
    elif kind == 'DORINFO':
        port = ord(g(4)[3]) - ord('1') if len(g(4)) > 3 else 0
        v['local'] = port == -1 or atoi(g(5)) == 0
        v['name'] = (g(7) + ' ' + g(8)).strip()
        v['ansi'] = g(10)[:1] != '0'
        v['security_level'] = word(atoi(g(11)))
        v['minutes'] = int16(atoi(g(12)))
    elif kind == 'DOOR.SYS':
        first = g(1)
        if not (first[:3] == 'COM' and len(first) > 4 and first[4] == ':'):
            return None, 'line 1: not COMn:'
        v['local'] = first[3] == '0'
        v['node'] = word(atoi(g(4)))
        v['name'] = g(10)[:35]
        v['security_level'] = word(atoi(g(15)))
        if len(g(17)) > 8:
            return None, 'line 17: %d bytes overflow the 9-byte date' % len(g(17))
        v['minutes'] = int16(atoi(g(19)))
        v['ansi'] = g(20)[:1].upper() == 'G'
        v['user_number'] = word(atoi(g(26)))
    elif kind == 'DOOR32.SYS':
        v['local'] = atoi(g(3)) == 0
        v['user_number'] = word(atoi(g(5)))
        v['name'] = g(7)  # the handle, where chainconv writes the chosen name
        v['security_level'] = word(atoi(g(8)))
        # WWIV's own doors read line 9 in seconds where line 4 is WWIV and its version.
        wwiv_form = g(4).startswith('WWIV ') and g(4)[5:6].isdigit()
        v['minutes'] = atoi(g(9)) // 60 if wwiv_form else int16(atoi(g(9)))
        v['ansi'] = atoi(g(10)) != 0
        v['node'] = word(atoi(g(11)))
    elif kind == 'CALLINFO.BBS':
        v['name'] = g(1)[:35]
        v['security_level'] = word(atoi(g(4)))
        v['minutes'] = int16(atoi(g(5)))
        v['ansi'] = g(6)[:1] != 'M'
        # WWIV's own doors go by line 28; OpenDoors by a port speed of 0.
        v['local'] = g(28).upper() == 'LOCAL' if wwiv else atoi(g(31)) == 0
    elif kind == 'TRIBBS.SYS':
        v['user_number'] = word(atoi(g(1)))
        v['name'] = g(2)
        v['security_level'] = word(atoi(g(4)))
        v['ansi'] = g(6)[:1] == 'Y'
        v['minutes'] = int16(atoi(g(7)))
        v['node'] = word(atoi(g(11)))
        v['local'] = atoi(g(14)) == 0 and (atoi(g(12)) - 1 == -1 or atoi(g(13)) == 0)
    elif kind == 'SFDOORS.DAT':
        v['user_number'] = word(atoi(g(1)))
        v['name'] = g(2)[:35]
        v['local'] = atoi(g(5)) == 0
        v['minutes'] = int16(atoi(g(7)))
        v['ansi'] = g(10).upper()[:1] == 'T'
        v['security_level'] = word(atoi(g(11)))
        v['node'] = word(atoi(g(24)))
    return v, None


def expected(source, kind, wwiv):
    """What the kit should read, from chainconv's reading of the board's file."""
    want = {'local': source['local']}
    if source.get('security_level') is not None:
        want['security_level'] = min(source['security_level'], 65535)
    if source.get('seconds_left') is not None and kind != 'EXITINFO.BBS':
        minutes = min(source['seconds_left'] // 60, 32767)
        if kind == 'CHAIN.TXT':
            minutes = min(minutes, 32767 // 60)  # line 16 holds 32767 seconds, as boards cap it
        want['minutes'] = minutes
    if source.get('ansi') is not None:
        want['ansi'] = source['ansi']
    return want


def differences(source, kind, data, choice, wwiv, board_file):
    values, refused = read(kind, data, wwiv)
    own = kind == family(source['kind'])
    if refused:
        # A file of the board's own kind keeps what the board wrote, a kit's refusal too.
        if own and read(kind, board_file, wwiv)[1] == refused:
            return []
        return ['%s: %s' % (kind, refused)]
    bad = []
    want = expected(source, kind, wwiv)
    if own:
        # As the board wrote it, or mended where the run rewrites a line: /K marks a local
        # session as door kits test for one, and cuts a line that shifted the board's own.
        board, _ = read(kind, board_file, wwiv)
        if board is not None:
            for key in ('security_level', 'minutes', 'ansi', 'local'):
                if key in values and values[key] not in (board[key], want.get(key)):
                    bad.append('%s %r, the board wrote %r' % (key, values[key], board[key]))
            return ['%s: %s' % (kind, b) for b in bad]
    # The chosen name, where chainconv writes it; a file of the board's own kind keeps the
    # board's names as it wrote them.
    want_name = source['real_name'] if choice == 'real' and source['real_name'] else source['alias']
    if want_name:
        have = values['name'].strip()
        # OpenDoors re-cases some names, and keeps the first 16 or 35 bytes of others.
        if not have or have.upper() != want_name.strip().upper()[:len(have)]:
            bad.append('name %r, the caller %r' % (have, want_name))
    for key, value in want.items():
        if values[key] != value:
            bad.append('%s %r, the caller %r' % (key, values[key], value))
    return ['%s: %s' % (kind, b) for b in bad]


def family(kind):
    return 'DORINFO' if kind.startswith('DORINFO') else kind


def main(argv):
    source = json.load(open(argv[1], encoding='utf-8'))
    board_file = open(argv[2], 'rb').read()
    kind, path, choice = argv[3], argv[4], argv[5]
    wwiv = len(argv) > 6 and argv[6] == 'wwiv'
    bad = differences(source, kind, open(path, 'rb').read(), choice, wwiv, board_file)
    print('\n'.join(bad), end='')
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
