"""Runs the sprite programs interleaved and prints rates and paired ratios.

Usage: interleave.py <folder of the programs> [repetitions] [seconds per run]

Each repetition runs every program once for every case, in an order that turns from one
repetition to the next, so that the programs share the machine's good and bad moments.
The ratios pair the runs of one repetition: Draw2D's rate over a peer's. Then the drawing
layer's own instructions per sprite are counted under callgrind.
"""
import re
import statistics
import subprocess
import sys

CASES = [(1000, 32), (10000, 32), (1000, 1), (10000, 1)]
PROGRAMS = ["draw2d", "sdl", "sfml"]
COST_FRAMES = 20


def run(folder, program, count, size, seconds):
    out = subprocess.run([f"{folder}/sprite_bench_{program}", str(count), str(size), str(seconds)],
                         capture_output=True, text=True, check=True).stdout
    line = out.strip().splitlines()[-1]
    fields = dict(f.split("=") for f in line.split()[1:])
    return line.split()[0], float(fields["sprites_per_second"]), \
        float(fields["sprites_per_processor_second"])


def spread(values):
    return f"{statistics.median(values):6.2f} [{min(values):.2f} .. {max(values):.2f}]"


def main():
    folder = sys.argv[1]
    repetitions = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 3.0
    rates = {}  # (case, program) -> list of (wall, processor), one per repetition
    names = {}
    for rep in range(repetitions):
        order = PROGRAMS[rep % 3:] + PROGRAMS[:rep % 3]
        for case in CASES:
            for program in order:
                name, wall, cpu = run(folder, program, *case, seconds)
                names[program] = name
                rates.setdefault((case, program), []).append((wall, cpu))
        print(f"repetition {rep + 1} of {repetitions} done", file=sys.stderr, flush=True)

    print(f"Sprites per second, median of {repetitions} runs of {seconds:g} s "
          f"(clock / this process's processor time); peers: {', '.join(names[p] for p in PROGRAMS)}")
    for case in CASES:
        cells = []
        for program in PROGRAMS:
            wall = statistics.median(r[0] for r in rates[(case, program)])
            cpu = statistics.median(r[1] for r in rates[(case, program)])
            cells.append(f"{names[program]} {wall:9.0f} / {cpu:9.0f}")
        print(f"  N={case[0]:5d} {case[1]:2d}x{case[1]:<2d}  " + "   ".join(cells))

    print("Paired ratios Draw2D / peer: median [min .. max], by clock and by processor time")
    for case in CASES:
        ours = rates[(case, "draw2d")]
        for label, index in (("clock", 0), ("processor", 1)):
            sdl = [o[index] / p[index] for o, p in zip(ours, rates[(case, "sdl")])]
            sfml = [o[index] / p[index] for o, p in zip(ours, rates[(case, "sfml")])]
            faster = [o[index] / max(a[index], b[index])
                      for o, a, b in zip(ours, rates[(case, "sdl")], rates[(case, "sfml")])]
            print(f"  N={case[0]:5d} {case[1]:2d}x{case[1]:<2d} {label:9s}  vs SDL {spread(sdl)}"
                  f"   vs SFML {spread(sfml)}   vs the faster {spread(faster)}")

    print(f"Draw2D's own instructions per sprite (callgrind, recording driver, {COST_FRAMES} "
          "frames, set-up excluded)")
    for count in (1000, 10000):
        err = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
                              "--toggle-collect=sprite_bench_frame",
                              f"{folder}/sprite_bench_cost", str(count), str(COST_FRAMES)],
                             capture_output=True, text=True, check=True).stderr
        collected = int(re.search(r"Collected : (\d+)", err).group(1))
        print(f"  N={count:5d}  {collected / (count * COST_FRAMES):7.1f}")


if __name__ == "__main__":
    main()
