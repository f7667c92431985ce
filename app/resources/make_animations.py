#!/usr/bin/env python3
"""Draws the five animations of the progress window as animated GIF files.

Run from this folder: python3 make_animations.py. No third-party module needed.
"""
import math
import struct

BG = (255, 255, 255)
BLUE = (0, 94, 184)
LIGHT = (170, 200, 235)
GREY = (200, 200, 200)
ORANGE = (240, 140, 20)
PALETTE = [BG, BLUE, LIGHT, GREY, ORANGE, (0, 0, 0), (120, 160, 210), (255, 210, 160)]


def lzw(pixels, min_code=3):
    clear, end = 1 << min_code, (1 << min_code) + 1
    table = {bytes([i]): i for i in range(clear)}
    nxt, size = end + 1, min_code + 1
    out, bits, nbits = bytearray(), 0, 0

    def emit(code):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    emit(clear)
    cur = b""
    for p in pixels:
        cand = cur + bytes([p])
        if cand in table:
            cur = cand
            continue
        emit(table[cur])
        if nxt < 4096:
            table[cand] = nxt
            nxt += 1
            if nxt > (1 << size) and size < 12:
                size += 1
        else:
            emit(clear)
            table = {bytes([i]): i for i in range(clear)}
            nxt, size = end + 1, min_code + 1
        cur = bytes([p])
    if cur:
        emit(table[cur])
    emit(end)
    if nbits:
        out.append(bits & 0xFF)
    return bytes(out)


def write_gif(name, w, h, frames, delay=8):
    data = bytearray(b"GIF89a")
    data += struct.pack("<HHBBB", w, h, 0xF2, 0, 0)  # global table of 8 colours
    for c in PALETTE:
        data += bytes(c)
    data += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"  # loop for ever
    for f in frames:
        data += b"\x21\xF9\x04\x04" + struct.pack("<H", delay) + b"\x00\x00"
        data += b"\x2C" + struct.pack("<HHHHB", 0, 0, w, h, 0)
        data.append(3)
        comp = lzw(f)
        for i in range(0, len(comp), 255):
            chunk = comp[i:i + 255]
            data.append(len(chunk))
            data += chunk
        data.append(0)
    data.append(0x3B)
    with open(name, "wb") as fh:
        fh.write(data)


def canvas(w, h):
    return [[0] * w for _ in range(h)]


def disc(img, cx, cy, r, col):
    h, w = len(img), len(img[0])
    for y in range(max(0, int(cy - r)), min(h, int(cy + r) + 1)):
        for x in range(max(0, int(cx - r)), min(w, int(cx + r) + 1)):
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                img[y][x] = col


def rect(img, x0, y0, x1, y1, col):
    h, w = len(img), len(img[0])
    for y in range(max(0, y0), min(h, y1)):
        for x in range(max(0, x0), min(w, x1)):
            img[y][x] = col


def flat(img):
    return [p for row in img for p in row]


W, H, N = 270, 60, 16


def dots():  # 1: a light running along a row of dots
    frames = []
    for f in range(N):
        img = canvas(W, H)
        for i in range(8):
            lit = (f // 2) % 8 == i
            disc(img, 30 + i * 30, 30, 9 if lit else 6, 1 if lit else 2)
        frames.append(flat(img))
    return frames


def bar():  # 2: a block sliding through a track
    frames = []
    for f in range(N):
        img = canvas(W, H)
        rect(img, 10, 24, 260, 36, 3)
        x = 10 + int((250 - 60) * (0.5 - 0.5 * math.cos(math.pi * f / N * 2)))
        rect(img, x, 24, x + 60, 36, 1)
        frames.append(flat(img))
    return frames


def ball():  # 3: a ball bouncing across
    frames = []
    for f in range(N):
        img = canvas(W, H)
        rect(img, 0, 54, W, 56, 3)
        t = f / N
        x = 20 + 230 * t
        y = 46 - 38 * abs(math.sin(math.pi * t * 3))
        disc(img, x, y, 8, 4)
        frames.append(flat(img))
    return frames


def spinner():  # 4: small square spinner
    frames = []
    for f in range(12):
        img = canvas(60, 60)
        for i in range(12):
            a = 2 * math.pi * i / 12
            col = 1 if i == f else (6 if (i - f) % 12 in (11, 10) else 3)
            disc(img, 30 + 20 * math.cos(a), 30 + 20 * math.sin(a), 4, col)
        frames.append(flat(img))
    return frames


def wave():  # 5: a row of bars rising and falling
    frames = []
    for f in range(N):
        img = canvas(W, H)
        for i in range(13):
            hgt = int(10 + 18 * (1 + math.sin(2 * math.pi * (f / N) + i * 0.6)))
            rect(img, 12 + i * 20, 56 - hgt, 24 + i * 20, 56, 1 if i % 2 else 6)
        frames.append(flat(img))
    return frames


if __name__ == "__main__":
    write_gif("loading1.gif", W, H, dots())
    write_gif("loading2.gif", W, H, bar())
    write_gif("loading3.gif", W, H, ball())
    write_gif("loading4.gif", 60, 60, spinner())
    write_gif("loading5.gif", W, H, wave())
