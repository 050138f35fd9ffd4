#!/usr/bin/env python3
"""How the best picture within a budget looks next to the other ways of fitting a photo, by judges the
search does not use: butteraugli and SSIMULACRA (Debian's libjxl-devtools), at two viewing sizes.

For every photo and budget it writes the file three ways:
  steps    licytex-resize --no-fit (quality 90, shrunk by 1/1.1 per side until it fits)
  best     licytex-resize --no-fit --best
  q@1000   ImageMagick at a long side of 1000 px, the highest quality that fits (progressive, 4:2:0):
           what a photo tool with a byte target does at a size the user fixes
Each file and the photo are shown at the viewing size (ImageMagick's -resize, as a page scales them)
and judged; lower is better for both judges. Prints one row per file, then the medians per budget
and mode, and the targets the mode must meet.

Usage: bench/best-fit.py [PHOTO]...   (default: ../shared/bench, plus portrait and detail crops of it)
       bench/best-fit.py --speed [PHOTO]  (default: the 24 MP bench photo) the whole job with and without
                                          --best, taking turns RUNS times; medians and their ratio
Environment: BUILD_DIR (build), BUDGETS (50000 100000 200000), VIEWS (800 450), RUNS (3, for times; 11 for --speed).
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
TOOL = ROOT / os.environ.get("BUILD_DIR", "build") / "src/cli/licytex-resize"
BUDGETS = [int(b) for b in os.environ.get("BUDGETS", "50000 100000 200000").split()]
VIEWS = [int(v) for v in os.environ.get("VIEWS", "800 450").split()]
RUNS = int(os.environ.get("RUNS", "3"))
MODES = ["steps", "best", "q@1000"]


def run(*command):
    return subprocess.run([str(c) for c in command], check=True, capture_output=True, text=True).stdout


def size_of(path):
    width, height = run("identify", "-format", "%w %h", f"{path}[0]").split()
    return int(width), int(height)


def default_photos(scratch):
    bench = ROOT.parent / "shared" / "bench"
    photos = sorted(bench.glob("*.jpg")) + sorted(bench.glob("*.webp"))
    large = bench / "large-20mp-Kleiber_by_Lukas_Baubkus.jpg"
    detail = bench / "detail-6mp-life_by_Aitzol_Berasategi.jpg"
    crops = [(large, "2800x4000+500+0", "crop-portrait-11mp.jpg"), (detail, "1600x1600+800+400", "crop-detail-2.6mp.jpg")]
    for source, geometry, name in crops:
        if source.exists():
            run("convert", source, "-crop", geometry, "+repage", "-quality", "95", scratch / name)
            photos.append(scratch / name)
    return photos


def timed(command):
    """The median wall time of RUNS runs of the command."""
    times = []
    for _ in range(RUNS):
        start = time.perf_counter()
        run(*command)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def licytex(photo, budget, out_dir, best):
    command = [TOOL, "--no-fit", "--type", "jpg", "--target-bytes", budget, "--output-dir", out_dir, "--naming", "original", "--json",
               "-j", "1", photo] + (["--best"] if best else [])
    seconds = timed(command)
    outputs = list(Path(out_dir).glob("*"))
    return outputs[0], seconds


def quality_only(photo, budget, out_dir, long_side=1000):
    """The highest ImageMagick quality whose file at the long side fits, found by halving."""
    out = Path(out_dir) / "q1000.jpg"
    width, height = size_of(photo)
    geometry = f"{long_side}x{long_side}>" if max(width, height) > long_side else "100%"

    def encode(quality):
        run("convert", photo, "-resize", geometry, "-strip", "-sampling-factor", "4:2:0", "-interlace", "JPEG",
            "-quality", quality, out)
        return out.stat().st_size

    start = time.perf_counter()
    low, high, best = 1, 100, None
    while low <= high:
        middle = (low + high) // 2
        if encode(middle) <= budget:
            best, low = middle, middle + 1
        else:
            high = middle - 1
    seconds = time.perf_counter() - start
    if best is None:
        return None, seconds
    encode(best)
    return out, seconds


def judge(photo, candidate, view, scratch):
    reference = scratch / f"ref-{view}.png"
    if not reference.exists():
        run("convert", f"{photo}[0]", "-resize", f"{view}x{view}>", reference)
    width, height = size_of(reference)
    shown = scratch / "shown.png"
    run("convert", candidate, "-resize", f"{width}x{height}!", shown)
    butteraugli = run("butteraugli_main", reference, shown).splitlines()
    ssimulacra = float(run("ssimulacra_main", reference, shown).split()[0])
    return float(butteraugli[0]), ssimulacra


def speed(photos):
    """The steps and the best picture side by side: each run of one is followed by a run of the other, so
    that both meet the same load."""
    photo = photos[0] if photos else ROOT.parent / "shared" / "bench" / "upscaled-24mp-6000x4000-from-Kleiber.jpg"
    runs = int(os.environ.get("RUNS", "11"))
    with tempfile.TemporaryDirectory() as out_dir:
        for budget in BUDGETS:
            times = {"steps": [], "best": []}
            for _ in range(runs):
                for mode in times:
                    command = [TOOL, "--no-fit", "--target-bytes", budget, "--output-dir", out_dir, "-j", "1", photo]
                    start = time.perf_counter()
                    run(*(command + (["--best"] if mode == "best" else [])))
                    times[mode].append(time.perf_counter() - start)
            steps, best = statistics.median(times["steps"]), statistics.median(times["best"])
            ratios = statistics.median(b / s for s, b in zip(times["steps"], times["best"]))
            print(f"{Path(photo).name} {budget} B: steps {steps:.3f} s, best {best:.3f} s, "
                  f"best/steps {ratios:.2f} (median of {runs} turns)")


def main():
    if sys.argv[1:2] == ["--speed"]:
        speed([Path(p) for p in sys.argv[2:]])
        return
    with tempfile.TemporaryDirectory() as scratch_name:
        scratch = Path(scratch_name)
        photos = [Path(p) for p in sys.argv[1:]] or default_photos(scratch)
        rows = []
        print("| photo | budget | mode | size | bytes | time s | " +
              " | ".join(f"BA@{v} | SSIMU@{v}" for v in VIEWS) + " |")
        print("|---" * (6 + 2 * len(VIEWS)) + "|")
        for photo in photos:
            photo_scratch = scratch / photo.stem
            photo_scratch.mkdir()
            for budget in BUDGETS:
                for mode in MODES:
                    out_dir = photo_scratch / f"{budget}-{mode}"
                    out_dir.mkdir()
                    if mode == "q@1000":
                        out, seconds = quality_only(photo, budget, out_dir)
                    else:
                        out, seconds = licytex(photo, budget, out_dir, mode == "best")
                    if out is None:
                        print(f"| {photo.name} | {budget} | {mode} | no quality fits | | | |")
                        continue
                    width, height = size_of(out)
                    scores = [judge(photo, out, view, photo_scratch) for view in VIEWS]
                    bytes_written = out.stat().st_size
                    rows.append({"photo": photo.name, "budget": budget, "mode": mode, "long": max(width, height),
                                 "bytes": bytes_written, "time": seconds, "scores": scores})
                    print(f"| {photo.name} | {budget} | {mode} | {width}×{height} | {bytes_written} | {seconds:.2f} | " +
                          " | ".join(f"{b:.3f} | {s:.4f}" for b, s in scores) + " |", flush=True)
        summarise(rows)


def summarise(rows):
    print("\nMedians (lower is better):\n")
    print("| budget | mode | time s | " + " | ".join(f"BA@{v} | SSIMU@{v}" for v in VIEWS) + " |")
    print("|---" * (3 + 2 * len(VIEWS)) + "|")
    for budget in BUDGETS:
        for mode in MODES:
            chosen = [r for r in rows if r["budget"] == budget and r["mode"] == mode]
            if not chosen:
                continue
            medians = [(statistics.median(r["scores"][i][0] for r in chosen),
                        statistics.median(r["scores"][i][1] for r in chosen)) for i in range(len(VIEWS))]
            print(f"| {budget} | {mode} | {statistics.median(r['time'] for r in chosen):.2f} | " +
                  " | ".join(f"{b:.3f} | {s:.4f}" for b, s in medians) + " |")
    print("\nPer photo, best against steps (negative: best is better):\n")
    for budget in BUDGETS:
        for photo in sorted({r["photo"] for r in rows}):
            pair = {r["mode"]: r for r in rows if r["budget"] == budget and r["photo"] == photo}
            if "best" not in pair or "steps" not in pair:
                continue
            changes = []
            for i, view in enumerate(VIEWS):
                for j, judge_name in enumerate(["BA", "SSIMU"]):
                    before, after = pair["steps"]["scores"][i][j], pair["best"]["scores"][i][j]
                    changes.append(f"{judge_name}@{view} {100 * (after - before) / before:+.0f} %")
            flags = []
            if pair["best"]["long"] < 500:
                flags.append("long side < 500")
            if pair["best"]["bytes"] > budget:
                flags.append("OVER BUDGET")
            print(f"- {budget} {photo}: {', '.join(changes)} {' '.join(flags)}")


if __name__ == "__main__":
    main()
