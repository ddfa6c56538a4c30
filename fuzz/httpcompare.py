#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# The endpoint's request parser against a strict reference, h11 (Debian's
# python3-h11), over mutated requests sent to a running endpoint on loopback:
#   httpcompare.py PORT [COUNT] [SEED]
# A request h11 refuses must be refused (400, 411, 413, 501, 505, or no
# answer); one it accepts must be served (200, 404, 405), or refused for one
# of the reasons this endpoint is stricter than h11, each named below. Any
# other outcome, a connection refused (the endpoint died) or a hang beyond the
# bounds is a failure; the request is printed.
import random
import re
import socket
import sys
import time

import h11

HOST = '127.0.0.1'
KNOWN_METHODS = {b'GET', b'HEAD', b'POST', b'PUT', b'DELETE', b'OPTIONS', b'PATCH', b'TRACE'}
MAX_BODY = 64 * 1024

SEEDS = [
    b'GET /metrics HTTP/1.1\r\nHost: localhost\r\n\r\n',
    b'GET /api/current HTTP/1.1\r\nHost: gauge-hall-a:19300\r\nAccept: */*\r\nAccept-Language: en\r\n\r\n',
    b'HEAD / HTTP/1.1\r\nHost: [::1]:19300\r\nUser-Agent: test\r\n\r\n',
    b'GET /api/history?since=5 HTTP/1.0\r\n\r\n',
    b'POST /metrics HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc',
    b'GET http://x/metrics HTTP/1.1\r\nHost: x\r\nConnection: keep-alive\r\n\r\n',
    b'OPTIONS * HTTP/1.1\r\nHost: x\r\n\r\n',
    b'GET /page.js HTTP/1.1\r\nHost: x\r\nX-Name: caf\xc3\xa9\r\nContent-Length: 0\r\n\r\n',
]
INTERESTING = [b' ', b'\r', b'\n', b'\r\n', b':', b'\x00', b'\x7f', b'\x80', b'\t', b'/', b'1', b'9', b'-', b'+',
               b',', b'[', b']', b'%', b'H', b'a', b'\x01', b'Host: y\r\n', b'Content-Length: 5\r\n',
               b'Transfer-Encoding: chunked\r\n', b'Connection: close\r\n', b'HTTP/1.1', b'HTTP/2.0', b'HTTP/1.2']


def mutate(rng, data):
    data = bytearray(data)
    for _ in range(rng.randint(1, 3)):
        op = rng.randrange(6)
        at = rng.randrange(len(data) + 1)
        if op == 0 and data:  # delete a run
            del data[at:at + rng.randint(1, 4)]
        elif op == 1:  # insert something interesting
            data[at:at] = rng.choice(INTERESTING)
        elif op == 2 and data and at < len(data):  # replace a byte
            data[at] = rng.randrange(256)
        elif op == 3:  # duplicate a line
            lines = bytes(data).split(b'\r\n')
            i = rng.randrange(len(lines))
            lines.insert(i, lines[i])
            data = bytearray(b'\r\n'.join(lines))
        elif op == 4 and data:  # cut the end off
            del data[at:]
        elif op == 5:  # flip a letter's case
            letters = [i for i, c in enumerate(data) if 65 <= c <= 90 or 97 <= c <= 122]
            if letters:
                data[rng.choice(letters)] ^= 0x20
    return bytes(data)


def reference(request):
    """h11's verdict on the first request: ('valid', Request), ('invalid', why) or ('incomplete', None)."""
    conn = h11.Connection(h11.SERVER)
    try:
        conn.receive_data(request)
        event = conn.next_event()
    except h11.RemoteProtocolError as e:
        return 'invalid', str(e)
    if isinstance(event, h11.Request):
        return 'valid', event
    return 'incomplete', None


def ask(port, request):
    """The endpoint's status for the request (0: none), and whether it closed."""
    s = socket.create_connection((HOST, port), timeout=5)
    try:
        s.sendall(request)
        data = b''
        closed = False
        deadline = time.monotonic() + 3
        s.settimeout(0.1)
        while time.monotonic() < deadline:
            try:
                chunk = s.recv(65536)
            except socket.timeout:
                break  # nothing more for now: waits for the rest of the request
            except ConnectionResetError:
                closed = True
                break
            if not chunk:
                closed = True
                break
            data += chunk
            head = data.split(b'\r\n\r\n', 1)
            if len(head) == 2:
                m = re.search(rb'\r\nContent-Length: (\d+)\r\n', head[0] + b'\r\n')
                if m and len(head[1]) >= int(m.group(1)):
                    break
        m = re.match(rb'HTTP/1\.1 (\d{3}) ', data)
        return (int(m.group(1)) if m else 0), closed
    finally:
        s.close()


def headers_of(event):
    return [(bytes(n).lower(), bytes(v)) for n, v in event.headers]


def host_valid(value):
    # uri-host [":" port], as the endpoint reads it (RFC 9110 section 7.2).
    return re.fullmatch(rb"(\[[0-9A-Fa-f:.vV\-._~!$&'()*+,;=]+\]|([A-Za-z0-9\-._~!$&'()*+,;=]|%[0-9A-Fa-f]{2})*)(:[0-9]*)?",
                        value) is not None


def stricter_reasons(event, request):
    """Why the endpoint may refuse a request h11 accepts: {status: reason}."""
    reasons = {}
    method, target = bytes(event.method), bytes(event.target)
    version = request.split(b'\r\n', 1)[0].split(b'\n', 1)[0].rsplit(b' ', 1)[-1]
    hdrs = headers_of(event)
    if method not in KNOWN_METHODS:
        reasons[501] = 'a method this endpoint does not know'
    if len(method) > 32:
        reasons[400] = 'a method longer than any'
    if not (target.startswith(b'/') or target.startswith(b'http://') or target.startswith(b'https://')
            or (target == b'*' and method == b'OPTIONS')):
        reasons[400] = 'a target in none of the forms a server takes'
    hosts = [v for n, v in hdrs if n == b'host']
    if len(hosts) > 1 or any(not host_valid(h) for h in hosts):
        reasons[400] = 'a Host that is not one host[:port]'
    if any(n == b'transfer-encoding' for n, _ in hdrs):
        reasons[411] = 'a body without a Content-Length'
    lengths = [v for n, v in hdrs if n == b'content-length']
    if lengths and lengths[0].isdigit() and int(lengths[0]) > MAX_BODY:
        reasons[413] = 'a body above the limit'
    if not re.fullmatch(rb'HTTP/1\.[0-9]', version):
        reasons[505] = 'a version other than 1.x'
    # Bytes h11 lets pass in a request line or a value that the endpoint refuses.
    line = request.split(b'\n', 1)[0]
    if b'\t' in line or any(c < 0x20 and c not in (9, 13) for c in line) or re.search(rb'[^\x21-\x7e]', target):
        reasons[400] = 'a control byte in the request line'
    head = request.split(b'\r\n\r\n', 1)[0]
    if re.search(rb'\r(?!\n)', head):
        reasons[400] = 'a bare CR'
    if re.search(rb'\n[ \t]', head):
        reasons[400] = 'a folded header line (obsolete; RFC 9112 section 5.2 lets a server refuse it)'
    if len(re.findall(rb'(?im)^content-length[ \t]*:', head)) > 1:
        reasons[400] = 'Content-Length given twice (RFC 9112 section 6.3 lets a server refuse it)'
    if any(re.search(rb'[\x00-\x08\x0a-\x1f\x7f]', v) for _, v in hdrs):
        reasons[400] = 'a control byte in a header value (RFC 9110 section 5.5)'
    # A body shorter than its Content-Length: the request is not whole yet.
    body = request.split(b'\r\n\r\n', 1)[1] if b'\r\n\r\n' in request else b''
    if lengths and lengths[0].isdigit() and len(body) < int(lengths[0]):
        reasons[0] = 'its body not whole yet'
    return reasons


def main():
    port = int(sys.argv[1])
    count = min(int(sys.argv[2]) if len(sys.argv) > 2 else 1000, 5000)
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 29)
    started = time.monotonic()
    tally = {}
    failures = 0
    for i in range(count):
        request = mutate(rng, rng.choice(SEEDS)) if i >= len(SEEDS) else SEEDS[i]
        verdict, detail = reference(request)
        try:
            status, closed = ask(port, request)
        except OSError as e:
            print('FAIL: the endpoint does not answer (%s) after %r' % (e, request))
            return 1
        ok = True
        if verdict == 'invalid':
            ok = status in (0, 400, 411, 413, 501, 505)
            why = 'h11 refuses it (%s)' % detail
        elif verdict == 'valid':
            allowed = stricter_reasons(detail, request)
            ok = status in (200, 404, 405) or status in allowed
            why = 'h11 accepts it' + ('; stricter here: %s' % allowed if allowed else '')
        else:
            ok = status in (0, 400, 411, 413, 501, 505)  # not a whole request: never served
            why = 'h11 needs more bytes'
        key = (verdict, status)
        tally[key] = tally.get(key, 0) + 1
        if not ok:
            failures += 1
            print('FAIL: %r -> %d, but %s' % (request, status, why))
    print('%d requests in %.1f s: ' % (count, time.monotonic() - started)
          + ', '.join('%s/%d: %d' % (v, s, n) for (v, s), n in sorted(tally.items())))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
