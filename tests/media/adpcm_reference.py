#!/usr/bin/env python3
"""Independent IMA ADPCM reference for AdpcmTest's pinned vector.

Decodes the pseudo-random ADPCM input that AdpcmTest builds (same LCG) with
Python's audioop.adpcm2lin (Python <= 3.12), which reads the high nibble of a
byte first: the data bytes are nibble-swapped and each block is decoded from
its own header state (predictor, step index clamped to 0..88).

Two inputs: "wild" (any step index, saturating often) and "mild" (step
index below 24). Prints for each the FNV-1a 64 hash of the 16-bit little-endian PCM and a few samples.

With the arguments "decode IN OUT" it decodes the 256-byte blocks of the file
IN the same way and writes the 16-bit little-endian PCM to OUT (AdpcmTest runs
it so on inputs of its own). Exits with 2 when audioop is missing.
"""
import struct
import sys

try:
    import warnings
    with warnings.catch_warnings():
        warnings.simplefilter('ignore')
        import audioop
except ImportError:
    audioop = None

BLOCK = 256
BLOCKS = 16


def lcg_bytes(n, seed=20240601):
    x = seed
    out = bytearray()
    for _ in range(n):
        x = (x * 1103515245 + 12345) & 0x7FFFFFFF
        out.append((x >> 16) & 0xFF)
    return bytes(out)


def make_input(mild):
    data = bytearray(lcg_bytes(BLOCK * BLOCKS))
    for b in range(BLOCKS):
        if mild:
            data[b * BLOCK + 2] %= 24  # small steps: little saturation
        data[b * BLOCK + 3] = 0  # high byte of the step index field
    return bytes(data)


def decode(data):
    pcm = bytearray()
    for b in range(len(data) // BLOCK):
        blk = data[b * BLOCK:(b + 1) * BLOCK]
        pred = struct.unpack('<h', blk[0:2])[0]
        index = min(blk[2], 88)
        swapped = bytes(((c & 0x0F) << 4) | (c >> 4) for c in blk[4:])
        out, _ = audioop.adpcm2lin(swapped, 2, (pred, index))
        pcm += struct.pack('<h', pred) + out
    return bytes(pcm)


def fnv1a64(data):
    h = 0xcbf29ce484222325
    for c in data:
        h ^= c
        h = (h * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return h


def report(name, mild):
    pcm = decode(make_input(mild))
    print(name)
    samples = struct.unpack('<%dh' % (len(pcm) // 2), pcm)
    print('bytes', len(pcm))
    print('fnv1a64 0x%016x' % fnv1a64(pcm))
    for i in (0, 1, 2, 3, 504, 505, 506, 4000, 8079):
        print('sample', i, samples[i])
    print('min', min(samples), 'max', max(samples))
    print('count32767', samples.count(32767), 'count-32768', samples.count(-32768))


def main():
    if audioop is None:
        print('audioop is missing', file=sys.stderr)
        return 2
    if len(sys.argv) == 4 and sys.argv[1] == 'decode':
        with open(sys.argv[2], 'rb') as f:
            data = f.read()
        with open(sys.argv[3], 'wb') as f:
            f.write(decode(data))
        return 0
    report('wild', False)
    report('mild', True)
    return 0


if __name__ == '__main__':
    sys.exit(main())
