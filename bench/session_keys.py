#!/usr/bin/python3
"""A player's session in the stages as a keyboard script, for the state benchmarks.

Usage: bench/session_keys.py MINUTES FILE [--no-repeat]

Random walks that keep the hero between the stage's edges (a walk back to the left edge now
and then puts the reckoning of its place right again), jumps and attacks over them, the energy
bonus tapped every 10 to 20 s. Every key is stamped at a refresh, as the window stamps the keys
it takes in, and the newest key held repeats as the keyboard repeats it (keys/typematic.h:
after 500 ms, then every 33 ms, stamped at the refresh it falls due in), so the movie is the
one the window would record. With --no-repeat the repeats are left out, as a headless script
has them.
"""

import random
import sys

TICKS_PER_MS = 53_760
REFRESH = 768_000  # ticks of a 70 Hz refresh
REPEAT_DELAY, REPEAT_PERIOD = 500 * TICKS_PER_MS, 33 * TICKS_PER_MS
HERO_SPEED = 80 / 1000  # pixels a ms: four a 50 ms frame
LEFT_EDGE, RIGHT_EDGE = 0, 295


def player_events(minutes, seed):
    """(ms, "down" or "up", key) of the session, unsorted."""
    rng = random.Random(seed)
    end = minutes * 60_000 + 10_000
    events = [(500, "down", "enter"), (550, "up", "enter")]
    t, x, next_reset, next_bonus = 1500.0, LEFT_EDGE, 60_000, 10_000
    free = t  # when the last jump or attack's key is up again
    while t < end:
        if t >= next_reset:
            direction, held = "left", 4500  # the left edge, however far off the reckoning is
            next_reset += 60_000
        else:
            direction = "left" if x > 180 else "right" if x < 60 else rng.choice(["left", "right"])
            held = rng.uniform(150, 1500)
        events += [(t, "down", direction), (t + held, "up", direction)]
        step = HERO_SPEED * held * (1 if direction == "right" else -1)
        x = min(max(x + step, LEFT_EDGE), RIGHT_EDGE)
        # Jumps and attacks while walking: a tap, or Alt held for jumps in a row.
        at = max(t + rng.uniform(0, 400), free + 200)
        while at < t + held:
            key = rng.choice(["alt", "space"])
            length = rng.uniform(50, 900) if key == "alt" else rng.uniform(50, 120)
            events += [(at, "down", key), (at + length, "up", key)]
            free = at + length
            at = free + rng.uniform(200, 1200)
        t += held + rng.uniform(50, 800)
        if t >= next_bonus:
            events += [(t, "down", "g"), (t + 50, "up", "g")]
            next_bonus = t + rng.uniform(10_000, 20_000)
            t += 100
    return events


def session_lines(minutes, repeat=True, seed=1):
    """The script's lines, each key at the first refresh at or after its time."""
    by_refresh = {}
    for ms, kind, key in sorted(player_events(minutes, seed)):
        k = -(-round(ms * TICKS_PER_MS) // REFRESH)
        by_refresh.setdefault(k, []).append((kind, key))
    lines, repeating, due = [], None, 0
    for k in range(max(by_refresh) + 1):
        now = k * REFRESH
        stamp = f"{now / TICKS_PER_MS:.5f}"
        for kind, key in by_refresh.get(k, []):
            lines.append(f"{stamp} {kind} {key}")
            if kind == "down":
                repeating, due = key, now + REPEAT_DELAY
            elif key == repeating:
                repeating = None
        while repeat and repeating and due <= now:
            lines.append(f"{stamp} down {repeating}")
            due += REPEAT_PERIOD
    return lines


def write_session(path, minutes, repeat=True):
    path.write_text("\n".join(session_lines(minutes, repeat)) + "\n")


if __name__ == "__main__":
    from pathlib import Path

    if len(sys.argv) not in (3, 4) or sys.argv[3:] not in ([], ["--no-repeat"]):
        raise SystemExit(__doc__)
    write_session(Path(sys.argv[2]), int(sys.argv[1]), repeat=len(sys.argv) == 3)
