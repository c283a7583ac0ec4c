#!/usr/bin/env python3
"""A loopback HTTP server for the catalogue download benches. Every body is made while it is sent,
so no large file is written. Listens on 127.0.0.1 on a free port, writes the port to the file given
as its first argument and stops by itself after the seconds given as its second (default 600).

  /feed-1m.json      a feed of 1,000,000 items, about 192 MB
  /feed-600mb.json   a feed of about 600 MB
  /feed-pacote.json  a feed listing one package, /grande.crd
  /grande.crd        a real package (the example booklet's entries) with a 600 MB stored picture
  /feed-falso.json   a feed listing one file of 600 MB that is not a package, /falso.crd
  /feed-lento.json   a feed listing one package of 5 MB, /lento.crd, sent at 1 Mbit/s (about 40 s)

A query "?sem-tamanho" leaves out Content-Length: the body then ends when the connection closes.
Item addresses are ftp:, which the program never requests, so a feed that is read does not start
a million downloads.
"""
import http.server
import os
import struct
import sys
import threading
import time
import zipfile
import zlib

ROOT = os.path.dirname(os.path.abspath(__file__))
EXAMPLE = os.path.join(ROOT, "..", "..", "assets", "example", "Trovaleza_ontem_hoje_e_sempre.crd")
BLOCK = 1 << 20


def feed_parts(target_bytes, item_bytes=192):
    """Yields a feed text of about `target_bytes`, each item padded to `item_bytes`."""
    head = b'{"nome": "Acervo enorme", "cordeis": [\n'
    yield head
    sent = len(head)
    i = 0
    batch = []
    while sent < target_bytes - item_bytes:
        stem = b'{"id": "%07d", "titulo": "Cordel %07d", "autores": ["Autora"], "url": "ftp://exemplo.org/c%07d.crd", "genero": "' % (i, i, i)
        tail = b'"},\n'
        item = stem + b"x" * max(0, item_bytes - len(stem) - len(tail)) + tail
        batch.append(item)
        sent += len(item)
        i += 1
        if len(batch) == 4096:
            yield b"".join(batch)
            batch = []
    last = b'{"titulo": "Fim", "url": "ftp://exemplo.org/fim.crd"}\n]}\n'
    batch.append(last)
    yield b"".join(batch)


FEEDS = {"/feed-1m.json": 1_000_000 * 192, "/feed-600mb.json": 600_000_000}
# Exact lengths, counted once at start.
FEED_LENGTHS = {path: sum(len(p) for p in feed_parts(size)) for path, size in FEEDS.items()}


class Package:
    """A stored ZIP: the example booklet's entries, then a big picture of `big` bytes."""

    def __init__(self, big):
        self.small = []
        with zipfile.ZipFile(EXAMPLE) as z:
            for info in z.infolist():
                if not info.is_dir():
                    self.small.append((info.filename.encode(), z.read(info)))
        self.big_name = b"assets/grande.bin"
        self.big = big
        self.block = bytes((i * 7 + 3) & 0xFF for i in range(BLOCK))
        crc = 0
        for _ in range(big // BLOCK):
            crc = zlib.crc32(self.block, crc)
        crc = zlib.crc32(self.block[: big % BLOCK], crc)
        self.big_crc = crc
        self.head = b""
        self.central = b""
        for name, data in self.small:
            self._entry(name, data, zlib.crc32(data), len(data))
        self._entry(self.big_name, None, self.big_crc, big)
        end_of_data = len(self.head) + big
        count = len(self.small) + 1
        self.tail = self.central + struct.pack(
            "<IHHHHIIH", 0x06054B50, 0, 0, count, count, len(self.central), end_of_data, 0)
        self.length = end_of_data + len(self.tail)

    def _entry(self, name, data, crc, size):
        offset = len(self.head)  # the big entry comes last, so no data lies between
        local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, 0, 0, 0x21, crc, size, size,
                            len(name), 0) + name
        self.central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, 0, 0, 0x21,
                                    crc, size, size, len(name), 0, 0, 0, 0, 0, offset) + name
        self.head += local + (data or b"")

    def parts_of_big(self):
        left = self.big
        while left > 0:
            n = min(left, BLOCK)
            yield self.block[:n]
            left -= n

    def parts(self):
        yield self.head
        yield from self.parts_of_big()
        yield self.tail


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def do_GET(self):
        path, _, query = self.path.partition("?")
        if path in FEEDS:
            length, parts = FEED_LENGTHS[path], feed_parts(FEEDS[path])
        elif path == "/feed-pacote.json":
            body = ('{"nome": "Pacote grande", "cordeis": [{"titulo": "Grande", '
                    '"url": "http://127.0.0.1:%d/grande.crd"}]}' % self.server.server_port).encode()
            length, parts = len(body), iter([body])
        elif path == "/feed-falso.json":
            body = ('{"nome": "Arquivo falso", "cordeis": [{"titulo": "Falso", '
                    '"url": "http://127.0.0.1:%d/falso.crd"}]}' % self.server.server_port).encode()
            length, parts = len(body), iter([body])
        elif path == "/feed-lento.json":
            body = ('{"nome": "Linha lenta", "cordeis": [{"titulo": "Lento", '
                    '"url": "http://127.0.0.1:%d/lento.crd"}]}' % self.server.server_port).encode()
            length, parts = len(body), iter([body])
        elif path == "/lento.crd":
            length, parts = SLOW_PACKAGE.length, paced(SLOW_PACKAGE.parts(), 125_000)
        elif path == "/grande.crd":
            length, parts = PACKAGE.length, PACKAGE.parts()
        elif path == "/falso.crd":
            # The package's big picture alone: no ZIP structure at all.
            length, parts = PACKAGE.big, PACKAGE.parts_of_big()
        else:
            self.send_error(404)
            return
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if query != "sem-tamanho":
            self.send_header("Content-Length", str(length))
        self.send_header("Connection", "close")
        self.end_headers()
        try:
            for part in parts:
                self.wfile.write(part)
        except (BrokenPipeError, ConnectionResetError):
            pass


def paced(parts, bytes_per_second):
    """Yields the bytes of `parts` a tenth of a second's worth at a time, at that rate."""
    step = bytes_per_second // 10
    for part in parts:
        for at in range(0, len(part), step):
            time.sleep(0.1)
            yield part[at:at + step]


PACKAGE = Package(600_000_000)
SLOW_PACKAGE = Package(5_000_000)

if __name__ == "__main__":
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    with open(sys.argv[1] + ".tmp", "w") as f:
        f.write(str(server.server_port))
    os.rename(sys.argv[1] + ".tmp", sys.argv[1])
    threading.Timer(float(sys.argv[2]) if len(sys.argv) > 2 else 600.0, server.shutdown).start()
    server.serve_forever()
