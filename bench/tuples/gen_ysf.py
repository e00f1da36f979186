#!/usr/bin/env python3
"""Writes N lines of realistic YSF facts to the standard output.

usage: gen_ysf.py N [--plain] [--seed S] [--names K] [--short]

Names come from K distinct identifiers (default 300000), relations from a few
dozen. With --short a name is a letter and a number, as in n4711. By default some names are quoted and hold blanks, some facts carry a
location, and type and loc facts are mixed in. With --plain every line has
exactly three tab-separated components without blanks or quotes and there are
no type or loc facts, so that a plain text sort does the same job.
"""
import random
import sys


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
    n = int(args[0]) if args and args[0].isdigit() else 1000000
    rng = random.Random(seed)

    stems = ["get", "set", "read", "write", "calc", "init", "open", "close", "load",
             "save", "check", "update", "print", "parse", "scan", "emit", "find", "sort"]
    nouns = ["Account", "Ledger", "Record", "Buffer", "Table", "Index", "Report", "Entry",
             "Header", "Total", "Balance", "Customer", "Order", "Item", "Queue", "Page"]
    names = []
    for i in range(count):
        if short:
            name = "n%d" % i
        else:
            name = "%s%s%d" % (stems[i % len(stems)], nouns[(i // 7) % len(nouns)], i)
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
