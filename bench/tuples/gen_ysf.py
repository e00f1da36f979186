#!/usr/bin/env python3
"""Writes N lines of realistic YSF facts to the standard output.

usage: gen_ysf.py N [--plain] [--seed S] [--names K] [--short] [--chosen]

Names come from K distinct identifiers (default 300000), relations from a few
dozen. With --short a name is a letter and a number, as in n4711. By default some names are quoted and hold blanks, some facts carry a
location, and type and loc facts are mixed in. With --plain every line has
exactly three tab-separated components without blanks or quotes and there are
no type or loc facts, so that a plain text sort does the same job. With --chosen
every name is one whose hash, as the string pool worked it out before it was
seeded, has its two top bits at zero: a quarter of all names, and the ones that
would crowd a table that places texts by those bits.
"""
import random
import sys

M64 = (1 << 64) - 1


def _short(b):
    n = len(b)
    if n >= 4:
        lo = int.from_bytes(b[:4], "little")
        hi = int.from_bytes(b[n - 4:n], "little")
        return lo | (hi << (8 * (n - 4)))
    if n == 0:
        return 0
    return b[0] | (b[n // 2] << (8 * (n // 2))) | (b[n - 1] << (8 * (n - 1)))


def unseeded_hash(text):
    """The string pool's 32-bit hash of text with a seed of zero."""
    b = text.encode()
    n = len(b)
    h = 0x9E3779B97F4A7C15 ^ n
    p = 0
    while n - p >= 8:
        h = ((h ^ int.from_bytes(b[p:p + 8], "little")) * 0xFF51AFD7ED558CCD) & M64
        h ^= h >> 32
        p += 8
    h = ((h ^ _short(b[p:])) * 0xC4CEB9FE1A85EC53) & M64
    h ^= h >> 29
    return h & 0xFFFFFFFF


def chosen(name_of):
    """The names name_of(0), name_of(1), ... whose hash has its top two bits at zero."""
    i = 0
    while True:
        name = name_of(i)
        i += 1
        if unseeded_hash(name) >> 30 == 0:
            yield name


def main():
    args = sys.argv[1:]
    plain = "--plain" in args
    seed = 1
    if "--seed" in args:
        seed = int(args[args.index("--seed") + 1])
    count = 300000
    if "--names" in args:
        count = int(args[args.index("--names") + 1])
    short = "--short" in args
    pick = "--chosen" in args
    n = int(args[0]) if args and args[0].isdigit() else 1000000
    rng = random.Random(seed)

    stems = ["get", "set", "read", "write", "calc", "init", "open", "close", "load",
             "save", "check", "update", "print", "parse", "scan", "emit", "find", "sort"]
    nouns = ["Account", "Ledger", "Record", "Buffer", "Table", "Index", "Report", "Entry",
             "Header", "Total", "Balance", "Customer", "Order", "Item", "Queue", "Page"]
    def name_of(i):
        if short:
            return "n%d" % i
        return "%s%s%d" % (stems[i % len(stems)], nouns[(i // 7) % len(nouns)], i)

    names = []
    picked = chosen(name_of) if pick else None
    for i in range(count):
        name = next(picked) if pick else name_of(i)
        if not plain and i % 97 == 0:
            name = '"%s %s"' % (nouns[i % len(nouns)], name)
        names.append(name)
    relations = ["call", "reference", "contain", "include", "define", "use", "read",
                 "write", "perform", "declare", "inherit", "return", "throw", "catch",
                 "alias", "instantiate", "access", "modify", "import", "export",
                 "depend", "link", "open", "close", "invoke", "send", "receive",
                 "lock", "unlock", "copy"]
    files = ["src/mod%03d.c" % i for i in range(500)]

    out = sys.stdout
    batch = []
    choice = rng.choice
    randint = rng.randint
    for i in range(n):
        src = choice(names)
        dst = choice(names)
        if plain:
            batch.append("%s\t%s\t%s\n" % (choice(relations), src, dst))
        else:
            r = i % 50
            if r == 0:
                batch.append("type\t%s\tFunction\n" % src)
            elif r == 1:
                batch.append("loc\t%s\t%s:%d\n" % (src, choice(files), randint(1, 9000)))
            elif r < 20:
                batch.append("%s\t%s\t%s\t%s,%d,%d\n" % (choice(relations), src, dst,
                                                      choice(files), randint(1, 9000),
                                                      randint(1, 72)))
            else:
                batch.append("%s\t%s\t%s\n" % (choice(relations), src, dst))
        if len(batch) >= 100000:
            out.write("".join(batch))
            batch = []
    out.write("".join(batch))


if __name__ == "__main__":
    main()
