#!/usr/bin/python3
"""Makes the SSIM fixtures and their reference scores.

Needs Debian's python3-skimage (scikit-image 0.19), which scores every pair with
structural_similarity(gaussian_weights=True, sigma=1.5, use_sample_covariance=False, data_range=255):
the published SSIM (11x11 Gaussian window of sigma 1.5, K1 0.01, K2 0.03), averaged over the pixels
whose window lies inside the picture. The pictures are made here from a fixed seed, so that running
this again gives the same files: a textured original and copies of it blurred, noisy, brightened,
JPEG-coded and shifted. Writes the PGMs and references.txt (original, copy, score).
"""
import io
import pathlib

import numpy as np
from PIL import Image
from scipy import ndimage
from skimage.metrics import structural_similarity

HERE = pathlib.Path(__file__).resolve().parent
WIDTH, HEIGHT = 61, 47  # odd and unequal, so that a transposed window or a lost edge shows


def original():
    y, x = np.mgrid[0:HEIGHT, 0:WIDTH].astype(np.float64)
    rng = np.random.default_rng(20261218)
    picture = 90 + 60 * np.sin(x / 4.0) * np.cos(y / 6.0) + 1.5 * x + rng.normal(0, 12, (HEIGHT, WIDTH))
    picture[10:25, 30:50] = 220  # a hard-edged bright patch
    return np.clip(np.rint(picture), 0, 255).astype(np.uint8)


def jpeg(picture, quality):
    buffer = io.BytesIO()
    Image.fromarray(picture).save(buffer, format="JPEG", quality=quality)
    return np.asarray(Image.open(io.BytesIO(buffer.getvalue())).convert("L"))


def copies(picture):
    rng = np.random.default_rng(7)
    as_float = picture.astype(np.float64)
    clip = lambda values: np.clip(np.rint(values), 0, 255).astype(np.uint8)
    return {
        "same.pgm": picture,
        "blurred.pgm": clip(ndimage.gaussian_filter(as_float, 1.2)),
        "noisy.pgm": clip(as_float + rng.normal(0, 20, picture.shape)),
        "brighter.pgm": clip(as_float * 0.8 + 40),
        "jpeg20.pgm": jpeg(picture, 20),
        "shifted.pgm": np.roll(picture, (1, 2), axis=(0, 1)),
        "flat.pgm": np.full(picture.shape, 128, np.uint8),
    }


def main():
    picture = original()
    Image.fromarray(picture).save(HERE / "original.pgm")
    lines = ["# original  copy  SSIM by scikit-image's structural_similarity (see make_references.py)"]
    for name, copy in copies(picture).items():
        Image.fromarray(copy).save(HERE / name)
        score = structural_similarity(picture, copy, gaussian_weights=True, sigma=1.5,
                                      use_sample_covariance=False, data_range=255)
        lines.append(f"original.pgm  {name}  {score:.10f}")
    (HERE / "references.txt").write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
