"""PNG files for the sample machine's artwork scripts: 8-bit RGBA, no
interlace, the rows given as PNG scanlines (a filter byte 0, then the
pixels).

Every picture is stored as the customer sees it: the loader turns a PNG a
quarter clockwise and the portrait panel turns the screen back. The
program's built-in menu images (tools/menuart) are stored the same way."""
import struct
import zlib


def _chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)


def write_png(path, w, h, rows):
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + _chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) +
                _chunk(b'IDAT', zlib.compress(bytes(rows), 9)) + _chunk(b'IEND', b''))
