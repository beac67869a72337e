#!/usr/bin/env python3
"""Writes data/SYS/STEPDLAY.TXT, the page-transition table, from the plan below.

The file has 200 lines; line k is transition index k (a page effect code of -k):
    kkk:ccc s1,d1, s2,d2, ... s10,d10
with kkk the running number, ccc the drawing routine and one (step, delay) pair for each
speed 1 (slowest) to 10 (fastest). The step is the routine's own unit (strip height,
block size, grid size, frames ...); the delay is what each step waits afterwards, in
rounds of the calibrated busy loop, 0..30000 (the reader holds other values to that range).

Timing: the calibration makes one round about 16000 / 1800000 ms (~8.9 us) on every
machine. Each routine's step count for a step value is estimated from its drawing rule
on a 640 x 480 page, and the delay spreads the speed's target time over those steps.

Rules kept for every line: step 1..200, a routine that exists (never 33), index 0 and
the never-read random slots 99 and 199 (and 100) plain cuts.

Run from anywhere: python3 tools/make_stepdlay.py
"""

import os
import sys

W, H = 640, 480
XC, YC = W // 2, H // 2
LINES = 200
MS_PER_ROUND = 16000.0 / 1800000.0

# Target time of a whole transition at speed 1 .. 10 (milliseconds).
SLOW_MS, FAST_MS = 2000.0, 250.0
TARGET_MS = [SLOW_MS * (FAST_MS / SLOW_MS) ** (i / 9.0) for i in range(10)]

# Frame counts for the routines that move whole pictures, speed 1 .. 10.
FRAMES = [60, 52, 45, 40, 34, 28, 24, 20, 16, 12]


def ceil_div(a, b):
    return -(-a // b)


# Each family: (step values for speed 1..10, steps(S) -> how many delays one run takes,
# estimated drawing time of one step in ms).
def strips(size):
    return lambda s: ceil_div(size + s, s)


def diagonals(s):
    return (W + H) // s + 2


def clock_rays(s):
    return 2 * (W // s + H // s)


def fan_rays(s):
    return 2 * (H // s) + W // s + 1


def doors(size):
    return lambda s: size // 4 + s


def column_dissolve(s):
    return s * s


def random_blocks(s):
    return (s + 1) * (s + 1)


def quarter_diagonals(s):
    return (XC + YC) // s


def weave(s):
    n = (W + H) // s + 5
    return (n // 2 + 1) * ((H + 2 * s) // s + 2)


def chevrons(s):
    return ceil_div((W + H // 2) // 8, s)


def zigzag(s):
    m = (W + H // 4) // s
    return ceil_div(m + s, s)


def square_rings(s):
    return s * ceil_div(W + s, 2 * s)


def raster(s):
    return W * ceil_div(H + s, s)


def checker_columns(s):
    return ceil_div(W - 1 + s, s) * ceil_div(H + 2 * s, 2 * s)


def checker_rows(s):
    return ceil_div(H + s, s) * ceil_div(W + s, 2 * s)


def fixed(n):
    return lambda s: n


UNUSED = [8] * 10  # step value for routines that ignore it (must still be 1..200)
BLOCKS = [8, 8, 10, 12, 16, 16, 20, 24, 32, 40]
RAYS = [4, 4, 6, 8, 8, 10, 12, 16, 20, 24]
ROW_STRIPS = [4, 4, 5, 6, 8, 10, 12, 16, 20, 24]
COLUMN_STRIPS = [5, 6, 7, 8, 10, 12, 16, 20, 24, 32]
GRID = [24, 22, 20, 18, 16, 16, 14, 12, 10, 8]
CELLS = [24, 22, 20, 18, 16, 14, 12, 10, 8, 6]
DIAG = [4, 5, 6, 8, 10, 12, 14, 16, 20, 24]
WEAVE = [16, 16, 20, 24, 24, 32, 32, 40, 48, 64]
CHEVRON = [2, 2, 3, 4, 4, 5, 6, 8, 10, 12]
ZIGZAG = [2, 2, 3, 3, 4, 4, 5, 6, 8, 10]
RINGS = [8, 10, 12, 16, 16, 20, 24, 32, 40, 48]
WIDE_BLINDS = [64, 64, 56, 48, 40, 32, 32, 24, 20, 16]
BLIND_PERIOD = [8, 12, 16, 16, 20, 24, 24, 32, 32, 40]
RASTER = [80, 96, 96, 120, 120, 120, 160, 160, 160, 160]
CHECKER = [16, 16, 20, 24, 24, 32, 32, 40, 48, 64]

# Routines that copy pieces of the new picture in place.
IN_PLACE = {
    2: (BLOCKS, diagonals),
    3: (ROW_STRIPS, strips(H)),
    4: (BLOCKS, diagonals),
    5: (RAYS, fan_rays),
    6: (RAYS, fan_rays),
    7: (RAYS, clock_rays),
    8: (RAYS, clock_rays),
    9: (BLOCKS, doors(W)),
    10: (GRID, column_dissolve),
    11: (GRID, column_dissolve),
    12: (COLUMN_STRIPS, strips(W)),
    13: (GRID, column_dissolve),
    14: (COLUMN_STRIPS, strips(W)),
    15: (RAYS, fan_rays),
    16: (RAYS, fan_rays),
    17: (RAYS, clock_rays),
    18: (RAYS, clock_rays),
    19: (DIAG, quarter_diagonals),
    20: (UNUSED, fixed(64 * 48)),
    21: (UNUSED, fixed(64 * 48)),
    22: (BLOCKS, diagonals),
    23: (ROW_STRIPS, strips(H)),
    24: (BLOCKS, diagonals),
    25: (CELLS, random_blocks),
    26: (WEAVE, weave),
    27: (WEAVE, weave),
    28: (DIAG, quarter_diagonals),
    29: (CHEVRON, chevrons),
    30: (GRID, column_dissolve),
    32: (RINGS, square_rings),
    34: (ZIGZAG, zigzag),
    35: (WIDE_BLINDS, lambda s: s // 2),
    37: (RASTER, raster),
    38: (RAYS, clock_rays),
    39: (RINGS, square_rings),
    41: (UNUSED, fixed(XC)),
    42: (UNUSED, fixed(XC)),
    43: (UNUSED, fixed(YC)),
    44: (UNUSED, fixed(XC)),
    45: (UNUSED, fixed(XC)),
    46: (UNUSED, fixed(YC)),
    47: (BLOCKS, lambda s: ceil_div(H + 2 * s - H % s, s)),
    48: (BLIND_PERIOD, lambda s: s * ceil_div(H + s, s)),
    49: (CHECKER, checker_columns),
    50: (UNUSED, fixed((W + 4) // 4)),
    51: (BLIND_PERIOD, lambda s: s * ceil_div(W + s, s)),
    52: (CHECKER, checker_rows),
    53: (BLOCKS, doors(H)),
}

CUT = 0
FRAME_DRAW_MS = 2.0  # composing and showing one whole-page frame


def moving(code):
    """(steps per speed, steps(S)) for the routines that move whole pictures."""
    if 102 <= code <= 117:
        size = W if code < 110 else H
        return [ceil_div(size, f) for f in FRAMES], lambda s: size // s
    if 118 <= code <= 133:
        size = W if code < 126 else H
        runs = size * 11 // 5
        return [ceil_div(runs, f) for f in FRAMES], lambda s: runs // s
    if 134 <= code <= 137:
        size = W if code < 136 else H
        return [ceil_div(size, f) for f in FRAMES], lambda s: size // s
    if 138 <= code <= 141:
        half = (W if code < 140 else H) // 2
        return [ceil_div(half, f) for f in FRAMES], lambda s: half // s
    if code in (142, 143):
        return list(FRAMES), lambda s: s
    if 144 <= code <= 175:
        bands = 2 if (code - 144) % 8 < 4 else 4
        size = W if code < 160 else H
        total = bands * size
        # Each band is a whole push; the step stays within 200 even for four wide bands.
        return [min(200, ceil_div(total, f)) for f in FRAMES], lambda s: total // s
    if 176 <= code <= 193:
        return list(FRAMES), lambda s: s
    raise ValueError(code)


MAX_DELAY = 30000  # kMaxStepDelay of the reader


def delay_value(ms):
    rounds = max(0.0, ms) / MS_PER_ROUND
    return min(MAX_DELAY, int(round(rounds)))


def pairs_for(code, coarse=False):
    if code == CUT:
        return [(1, 0)] * 10
    if code in IN_PLACE:
        steps, count = IN_PLACE[code]
        draw_ms = 0.0
    else:
        steps, count = moving(code)
        draw_ms = FRAME_DRAW_MS
    if coarse:
        # About half the steps in the same time: larger blocks, or fewer frames.
        steps = [min(200, s * 2) if count(min(200, s * 2)) < count(s) else max(2, s // 2) for s in steps]
    out = []
    for speed in range(10):
        s = steps[speed]
        n = max(1, count(s))
        out.append((s, delay_value(TARGET_MS[speed] / n - draw_ms)))
    return out


def plan():
    """Index -> (routine code, coarse variant)."""
    rows = {0: (CUT, False), 99: (CUT, False), 100: (CUT, False), 199: (CUT, False)}
    # 1..48: every in-place routine once.
    for i, code in enumerate(sorted(IN_PLACE), start=1):
        rows[i] = (code, False)
    # 49..60: coarser versions of favourites (about half the steps).
    for i, code in enumerate([23, 3, 14, 12, 24, 2, 25, 10, 19, 29, 35, 49], start=49):
        rows[i] = (code, True)
    # 61..63 go straight from the old page to the new one: pushes suit them.
    for i, code in enumerate([102, 106, 110], start=61):
        rows[i] = (code, False)
    # 64..98: more moving pictures, so a random pick of the first hundred meets them too.
    more = [103, 104, 105, 107, 108, 109, 111, 112, 113, 114, 115, 116, 117, 118, 122, 126, 130]
    more += list(range(134, 144)) + list(range(176, 184))
    for i, code in enumerate(more, start=64):
        rows[i] = (code, False)
    # 101..192: every moving routine once; 193..198 coarser pushes and zooms.
    for i, code in enumerate(range(102, 194), start=101):
        rows[i] = (code, False)
    for i, code in enumerate([102, 106, 110, 114, 176, 185], start=193):
        rows[i] = (code, True)
    return rows


def check(rows):
    if sorted(rows) != list(range(LINES)):
        raise SystemExit("the plan must cover indexes 0..199 once each")
    for k, (code, coarse) in rows.items():
        if code == 33 or not (0 <= code <= 53 or 102 <= code <= 193):
            raise SystemExit(f"index {k}: routine {code} draws nothing")
        for s, d in pairs_for(code, coarse):
            if not 1 <= s <= 200 or not 0 <= d <= MAX_DELAY:
                raise SystemExit(f"index {k}: pair ({s}, {d}) out of range")
    for k in (0, 99, 100, 199):
        if rows[k][0] != CUT:
            raise SystemExit(f"index {k} must be a cut")


def render(rows):
    lines = []
    for k in range(LINES):
        code, coarse = rows[k]
        pairs = ", ".join(f"{s},{d}" for s, d in pairs_for(code, coarse))
        lines.append(f"{k:03d}:{code:03d} {pairs}")
    return ("\r\n".join(lines) + "\r\n").encode("ascii")


def main():
    rows = plan()
    check(rows)
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    target = os.path.join(root, "data", "SYS", "STEPDLAY.TXT")
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with open(target, "wb") as f:
        f.write(render(rows))
    print(f"wrote {target}: {LINES} lines")
    return 0


if __name__ == "__main__":
    sys.exit(main())
