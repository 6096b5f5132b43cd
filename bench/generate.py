#!/usr/bin/env python3
"""Writes the benchmark inputs, the same bytes on every run.

  typical.txt  2,500,000 records like "  0.00002268 0.05011866 0.90092739" CR LF
  small.txt    the first tenth of typical.txt, for the linearity check
  tiny.txt     its first 28 records (about 1 KB): the start-up of a run
  hard.txt     about as many bytes as typical.txt, every number form the
               reader knows: 17 to 25 significant digits, "D" and "E"
               exponents, hexadecimal floating forms, &H integers, quoted
               fields, commas and tabs
  typical-sox.dat  typical.txt behind the two header lines of sox's text format

and the real forms, 2,000,000 records each of a tone plus noise with a seed
of their own, so that a sample's sign changes at random from line to line,
written by the tools' own writers:

  real-numpy.txt   numpy.savetxt with its defaults ("%.18e", spaces)
  real-pandas.csv  pandas DataFrame.to_csv(header=False, index=False): the
                   shortest text that reads back as the same double, commas
  real-sox.txt     sox's text dump of a 16-bit stereo WAV that sox made from
                   the samples, its two header lines dropped
  real-logger.csv  "%.6f" with commas, as a logger's CSV
  real-octave.txt  " %.8e" per value, as Octave's save -ascii
  real-r.txt       R's write.table form: 15 significant digits, fixed or
                   scientific, whichever is narrower, spaces
  typical-noisy.txt  the typical form, "  %.8f" and CR LF, of such a take

Needs numpy and pandas (Debian: python3-numpy python3-pandas) and sox; run
by a python without them, it runs itself again with Debian's
/usr/bin/python3 when that one has them.

Usage: generate.py [DIR]   (default: build/bench/data under the repository)
       generate.py --real-forms   (the names of the real forms' files)
A file that already exists is kept: remove the directory to make them anew.
"""

import math
import os
import random
import subprocess
import sys
import tempfile

RATE = 44100
TYPICAL_RECORDS = 2_500_000
SMALL_RECORDS = TYPICAL_RECORDS // 10
TINY_RECORDS = 28
SEED = 20240611
REAL_RECORDS = 2_000_000
# Each real form's own seed, in the order of REAL_FORMS.
REAL_SEED = SEED + 100
DEBIAN_PYTHON = "/usr/bin/python3"


def writers():
    """numpy and pandas, from this python or, failing that, from Debian's."""
    try:
        import numpy
        import pandas
    except ImportError:
        here = os.path.realpath(sys.executable)
        if here != os.path.realpath(DEBIAN_PYTHON) and os.access(DEBIAN_PYTHON, os.X_OK):
            os.execv(DEBIAN_PYTHON, [DEBIAN_PYTHON] + sys.argv)
        sys.exit("generate.py: numpy and pandas are missing (Debian: python3-numpy python3-pandas)")
    return numpy, pandas


def signal(i, rng):
    """Two channels of a plausible take: two tones and a little noise, in -1..1."""
    t = i / RATE
    left = 0.6 * math.sin(2 * math.pi * 440.0 * t) + 0.3 * math.sin(2 * math.pi * 97.0 * t)
    right = 0.5 * math.sin(2 * math.pi * 660.0 * t + 1.0) + 0.4 * math.sin(2 * math.pi * 3.0 * t)
    left += rng.uniform(-0.09, 0.09)
    right += rng.uniform(-0.09, 0.09)
    return max(-1.0, min(1.0, left)), max(-1.0, min(1.0, right))


def typical_lines(count):
    rng = random.Random(SEED)
    for i in range(count):
        left, right = signal(i, rng)
        yield "  %.8f %.8f %.8f\r\n" % (i / RATE, left, right)


def digits_and_exponent(value, significant):
    """The decimal digits of |value| to `significant` places and the power of
    ten of the first digit."""
    text = "%.*e" % (significant - 1, abs(value))
    mantissa, exponent = text.split("e")
    return mantissa.replace(".", ""), int(exponent)


def positional(value, significant):
    """`value` written without exponent, with `significant` digits."""
    digits, exponent = digits_and_exponent(value, significant)
    sign = "-" if value < 0 else ""
    if exponent < 0:
        return sign + "0." + "0" * (-exponent - 1) + digits
    point = exponent + 1
    if point >= len(digits):
        return sign + digits + "0" * (point - len(digits)) + ".0"
    return sign + digits[:point] + "." + digits[point:]


def scientific(value, significant, letter, rng):
    digits, exponent = digits_and_exponent(value, significant)
    # Move the point a little so the exponents are not all alike.
    shift = rng.choice((0, 0, 1, -1, 2))
    exponent -= shift
    lead = max(1, shift + 1)
    if shift >= 0:
        body = digits[:lead] + "." + digits[lead:]
    else:
        body = "0." + digits
    sign = "-" if value < 0 else rng.choice(("", "", "+"))
    exp_sign = "-" if exponent < 0 else rng.choice(("+", ""))
    return "%s%s%s%s%02d" % (sign, body, letter, exp_sign, abs(exponent))


def hexadecimal(value, rng):
    """A hexadecimal floating form, cut to a few fraction digits."""
    if value == 0.0:
        return "0x0.0p+0"
    text = float.hex(value)  # like -0x1.0a3d70a3d70a4p-1
    sign = "-" if text.startswith("-") else ""
    body = text.lstrip("-")[2:]
    mantissa, exponent = body.split("p")
    lead, fraction = mantissa.split(".")
    fraction = fraction[: rng.randint(1, len(fraction))]
    prefix = rng.choice(("0x", "0x", "0X"))
    return "%s%s%s.%sp%s" % (sign, prefix, lead, fraction, exponent)


def hard_channel(value, rng):
    pick = rng.random()
    if pick < 0.25:
        return positional(value, rng.randint(17, 25))
    if pick < 0.42:
        return scientific(value, rng.randint(17, 25), rng.choice("Ee"), rng)
    if pick < 0.60:
        return scientific(value, rng.randint(9, 25), rng.choice("Dd"), rng)
    if pick < 0.75:
        return hexadecimal(value, rng)
    if pick < 0.87:
        inner = positional(value, rng.randint(8, 20))
        return '"%s%s"' % (rng.choice(("", " ")), inner)
    if pick < 0.92:
        return rng.choice(("&H0", "&H1", "&h0", "&HFFFFFFFF", "&O1", "&B1"))
    return "%.8f" % value


def hard_time(i, rng):
    t = i / RATE
    pick = rng.random()
    if pick < 0.3:
        return positional(t, rng.randint(17, 25)) if t else "0.0"
    if pick < 0.5:
        return scientific(t, rng.randint(12, 25), rng.choice("DdEe"), rng) if t else "0D0"
    if pick < 0.75:
        return rng.choice(("&H%X", "&h%x", "&H%08X")) % i
    if pick < 0.85:
        return hexadecimal(t, rng)
    return "%.8f" % t


SEPARATORS = (" ", " ", "\t", ",", ", ", " ,", "\t,\t", "  ")


def hard_lines(target_bytes):
    rng = random.Random(SEED + 1)
    written = 0
    i = 0
    while written < target_bytes:
        left, right = signal(i, rng)
        fields = (hard_time(i, rng), hard_channel(left, rng), hard_channel(right, rng))
        lead = rng.choice(("", "", "  ", "\t"))
        line = (
            lead
            + fields[0]
            + rng.choice(SEPARATORS)
            + fields[1]
            + rng.choice(SEPARATORS)
            + fields[2]
            + ("\r\n" if rng.random() < 0.85 else "\n")
        )
        written += len(line)
        i += 1
        yield line


def write(path, lines):
    tmp = path + ".part"
    with open(tmp, "w", encoding="ascii", newline="") as out:
        chunk = []
        for line in lines:
            chunk.append(line)
            if len(chunk) == 65536:
                out.write("".join(chunk))
                chunk.clear()
        out.write("".join(chunk))
    os.replace(tmp, path)



def noisy_take(numpy, seed, count):
    """The time and two channels of a take: a tone each, buried in noise
    about as strong, so that the signs of the samples change at random."""
    rng = numpy.random.RandomState(seed)  # a stream that no numpy changes
    t = numpy.arange(count) / RATE
    left = 0.3 * numpy.sin(2 * numpy.pi * 440.0 * t) + rng.normal(0.0, 0.3, count)
    right = 0.3 * numpy.sin(2 * numpy.pi * 660.0 * t + 1.0) + rng.normal(0.0, 0.3, count)
    return t, numpy.clip(left, -1.0, 1.0), numpy.clip(right, -1.0, 1.0)


def r_number(value):
    """A number as R's write.table writes it: 15 significant digits, the
    fixed form when it is no wider than the scientific one."""
    if value == 0.0:
        return "0"
    mantissa, exponent = ("%.14e" % value).split("e")
    exponent = int(exponent)
    sign = "-" if mantissa.startswith("-") else ""
    digits = mantissa.lstrip("-").replace(".", "").rstrip("0")
    sig = len(digits)
    decimals = max(0, sig - 1 - exponent)
    fixed_width = max(1, exponent + 1) + (decimals + 1 if decimals else 0)
    sci_width = sig + (1 if sig > 1 else 0) + (4 if abs(exponent) < 100 else 5)
    if fixed_width <= sci_width:
        if exponent < 0:
            return sign + "0." + "0" * (-exponent - 1) + digits
        whole = digits[: exponent + 1].ljust(exponent + 1, "0")
        rest = digits[exponent + 1 :]
        return sign + whole + ("." + rest if rest else "")
    body = digits[0] + ("." + digits[1:] if sig > 1 else "")
    return "%s%se%s%02d" % (sign, body, "-" if exponent < 0 else "+", abs(exponent))


def write_numpy(path, numpy, pandas, take):
    tmp = path + ".part"
    numpy.savetxt(tmp, numpy.column_stack(take))
    os.replace(tmp, path)


def write_pandas(path, numpy, pandas, take):
    tmp = path + ".part"
    frame = pandas.DataFrame({"time": take[0], "left": take[1], "right": take[2]})
    frame.to_csv(tmp, header=False, index=False)
    os.replace(tmp, path)


def write_sox(path, numpy, pandas, take):
    """sox makes a 16-bit WAV of the two channels (without dither, so the
    same bytes every time) and dumps it as text; the two header lines go."""
    with tempfile.TemporaryDirectory(dir=os.path.dirname(path)) as scratch:
        samples = os.path.join(scratch, "take.f32")
        wav = os.path.join(scratch, "take.wav")
        dump = os.path.join(scratch, "take.dat")
        numpy.column_stack(take[1:]).astype("<f4").tofile(samples)
        sox = ["sox", "-V1", "-D"]
        subprocess.run(
            sox + ["-t", "f32", "-r", str(RATE), "-c", "2", samples, "-b", "16", wav], check=True
        )
        subprocess.run(sox + [wav, dump], check=True)
        tmp = path + ".part"
        with open(dump, "rb") as text, open(tmp, "wb") as out:
            for _ in range(2):
                if not text.readline().startswith(b";"):
                    sys.exit("generate.py: sox's text dump has no two header lines")
            while block := text.read(1 << 20):
                out.write(block)
        os.replace(tmp, path)


def write_logger(path, numpy, pandas, take):
    tmp = path + ".part"
    numpy.savetxt(tmp, numpy.column_stack(take), fmt="%.6f", delimiter=",")
    os.replace(tmp, path)


def write_octave(path, numpy, pandas, take):
    tmp = path + ".part"
    numpy.savetxt(tmp, numpy.column_stack(take), fmt=" %.8e", delimiter="")
    os.replace(tmp, path)


def write_r(path, numpy, pandas, take):
    lines = (
        "%s %s %s\n" % (r_number(t), r_number(left), r_number(right))
        for t, left, right in zip(take[0].tolist(), take[1].tolist(), take[2].tolist())
    )
    write(path, lines)


def write_typical_noisy(path, numpy, pandas, take):
    lines = (
        "  %.8f %.8f %.8f\r\n" % row
        for row in zip(take[0].tolist(), take[1].tolist(), take[2].tolist())
    )
    write(path, lines)


# Each real form: its file and its writer.
REAL_FORMS = (
    ("real-numpy.txt", write_numpy),
    ("real-pandas.csv", write_pandas),
    ("real-sox.txt", write_sox),
    ("real-logger.csv", write_logger),
    ("real-octave.txt", write_octave),
    ("real-r.txt", write_r),
    ("typical-noisy.txt", write_typical_noisy),
)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.join(os.path.dirname(here), "build", "bench", "data")
    if sys.argv[1:] == ["--real-forms"]:
        print("\n".join(name for name, _ in REAL_FORMS))
        return
    directory = sys.argv[1] if len(sys.argv) > 1 else default
    numpy, pandas = writers()
    os.makedirs(directory, exist_ok=True)

    typical = os.path.join(directory, "typical.txt")
    if not os.path.exists(typical):
        write(typical, typical_lines(TYPICAL_RECORDS))
    typical_size = os.path.getsize(typical)

    small = os.path.join(directory, "small.txt")
    if not os.path.exists(small):
        write(small, typical_lines(SMALL_RECORDS))

    tiny = os.path.join(directory, "tiny.txt")
    if not os.path.exists(tiny):
        write(tiny, typical_lines(TINY_RECORDS))

    hard = os.path.join(directory, "hard.txt")
    if not os.path.exists(hard):
        write(hard, hard_lines(typical_size))

    sox = os.path.join(directory, "typical-sox.dat")
    if not os.path.exists(sox):
        tmp = sox + ".part"
        with open(tmp, "wb") as out, open(typical, "rb") as body:
            out.write(b"; Sample Rate 44100\r\n; Channels 2\r\n")
            while block := body.read(1 << 20):
                out.write(block)
        os.replace(tmp, sox)

    for number, (name, writer) in enumerate(REAL_FORMS):
        path = os.path.join(directory, name)
        if not os.path.exists(path):
            writer(path, numpy, pandas, noisy_take(numpy, REAL_SEED + number, REAL_RECORDS))

    names = ["typical.txt", "small.txt", "tiny.txt", "hard.txt", "typical-sox.dat"]
    for name in names + [name for name, _ in REAL_FORMS]:
        path = os.path.join(directory, name)
        print("%-16s %12d bytes" % (name, os.path.getsize(path)))


if __name__ == "__main__":
    main()
