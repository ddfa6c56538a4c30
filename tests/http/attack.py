#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Clients that try to lock a scraper out of the endpoint, on loopback only and
# bounded in number and time:
#   attack.py MODE PORT COUNT SECONDS [CA_FILE]
# MODE:
#   hold       COUNT connections that send nothing; each one the server
#              closes is opened again
#   tlshold    the same, each after a whole TLS handshake (needs CA_FILE)
#   stall      COUNT connections that begin a TLS handshake and stop half way
#              through its first record; reopened when closed
#   churn      COUNT clients that open a connection and close it at once, in
#              a loop
#   wrongpass  COUNT TLS clients (CA_FILE) asking /metrics again and again on
#              their connection, each time with another wrong password
# Prints "ATTACK READY" once the clients are under way, and how many
# connections each made at the end.
import asyncio
import base64
import os
import ssl
import sys

HOST = '127.0.0.1'  # never anywhere else
MAX_COUNT = 1000
MAX_SECONDS = 120

# The first bytes of a TLS ClientHello record: a handshake record header and
# the start of its body, then nothing more.
PARTIAL_HELLO = bytes([0x16, 0x03, 0x01, 0x02, 0x00, 0x01, 0x00, 0x01, 0xfc, 0x03, 0x03])

made = 0


def tls_context(ca):
    context = ssl.create_default_context(cafile=ca)
    context.check_hostname = False
    return context


async def hold(port, deadline, context):
    global made
    loop = asyncio.get_running_loop()
    while loop.time() < deadline:
        try:
            reader, writer = await asyncio.wait_for(
                asyncio.open_connection(HOST, port, ssl=context), timeout=max(0.1, deadline - loop.time()))
            made += 1
        except (OSError, asyncio.TimeoutError, ssl.SSLError):
            await asyncio.sleep(0.05)
            continue
        try:
            # Until the server closes it, or the time is up.
            await asyncio.wait_for(reader.read(1), timeout=max(0.1, deadline - loop.time()))
        except (OSError, asyncio.TimeoutError, ssl.SSLError):
            pass
        writer.transport.abort()


async def stall(port, deadline):
    global made
    loop = asyncio.get_running_loop()
    while loop.time() < deadline:
        try:
            reader, writer = await asyncio.open_connection(HOST, port)
            made += 1
            writer.write(PARTIAL_HELLO)
            await writer.drain()
            await asyncio.wait_for(reader.read(1), timeout=max(0.1, deadline - loop.time()))
        except (OSError, asyncio.TimeoutError):
            await asyncio.sleep(0.05)
            continue
        writer.transport.abort()


async def churn(port, deadline):
    global made
    loop = asyncio.get_running_loop()
    while loop.time() < deadline:
        try:
            _, writer = await asyncio.open_connection(HOST, port)
            made += 1
            writer.transport.abort()
        except OSError:
            await asyncio.sleep(0.01)
        await asyncio.sleep(0)


async def wrongpass(port, deadline, context, number):
    global made
    loop = asyncio.get_running_loop()
    attempt = 0
    while loop.time() < deadline:
        try:
            reader, writer = await asyncio.open_connection(HOST, port, ssl=context)
            made += 1
        except (OSError, ssl.SSLError):
            await asyncio.sleep(0.05)
            continue
        try:
            while loop.time() < deadline:
                attempt += 1
                token = base64.b64encode(b'scraper:wrong-%d-%d' % (number, attempt)).decode()
                writer.write(('GET /metrics HTTP/1.1\r\nHost: localhost\r\nAuthorization: Basic %s\r\n\r\n'
                              % token).encode())
                await writer.drain()
                head = await asyncio.wait_for(reader.readuntil(b'\r\n\r\n'), timeout=max(0.1, deadline - loop.time()))
                length = 0
                for line in head.split(b'\r\n'):
                    if line.lower().startswith(b'content-length:'):
                        length = int(line.split(b':', 1)[1])
                await reader.readexactly(length)
        except (OSError, asyncio.TimeoutError, asyncio.IncompleteReadError, asyncio.LimitOverrunError, ssl.SSLError):
            pass
        writer.transport.abort()


async def main():
    mode, port, count, seconds = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
    ca = sys.argv[5] if len(sys.argv) > 5 else None
    count = min(count, MAX_COUNT)
    seconds = min(seconds, MAX_SECONDS)
    loop = asyncio.get_running_loop()
    deadline = loop.time() + seconds
    if mode == 'hold':
        tasks = [hold(port, deadline, None) for _ in range(count)]
    elif mode == 'tlshold':
        tasks = [hold(port, deadline, tls_context(ca)) for _ in range(count)]
    elif mode == 'stall':
        tasks = [stall(port, deadline) for _ in range(count)]
    elif mode == 'churn':
        tasks = [churn(port, deadline) for _ in range(count)]
    elif mode == 'wrongpass':
        tasks = [wrongpass(port, deadline, tls_context(ca), i) for i in range(count)]
    else:
        print('unknown mode ' + mode, file=sys.stderr)
        return 2
    print('ATTACK READY', flush=True)
    await asyncio.gather(*tasks)
    print('ATTACK DONE %s %d connections' % (mode, made), flush=True)
    return 0


if __name__ == '__main__':
    try:
        import resource
        soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
        resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, 4096), hard))
    except (ImportError, ValueError, OSError):
        pass
    sys.exit(asyncio.run(main()))
