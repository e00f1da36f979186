#!/usr/bin/env python3
"""Writes FILES C-like source files of LINES lines each into DIR, and their
located facts to the standard output: a function defined every few lines
(a "type" bookmark) and calls between them (located "call" anchors).

usage: gen_sources.py DIR [FILES] [LINES]
"""
import os
import random
import sys


def main():
    out = sys.argv[1]
    files = int(sys.argv[2]) if len(sys.argv) > 2 else 500
    lines = int(sys.argv[3]) if len(sys.argv) > 3 else 3000
    rng = random.Random(1)
    every = 8
    per_file = lines // every
    os.makedirs(os.path.join(out, "src"), exist_ok=True)
    facts = []
    for f in range(files):
        path = "src/mod%03d.c" % f
        text = []
        current = "init%03d" % f
        for i in range(1, lines + 1):
            if i % every == 1:
                current = "fn%03d_%04d" % (f, i // every)
                text.append("static int %s(struct rec *r, int n)\t/* %s & <more> */" % (current, path))
                facts.append("type\t%s\tFunction\t%s,%d,12" % (current, path, i))
            elif i % every == 0:
                text.append("}")
            else:
                callee = "fn%03d_%04d" % (rng.randrange(files), rng.randrange(per_file))
                text.append("\tif (r->count < n && r->flag)\t%s(r, n - 1);  // step %d" % (callee, i))
                facts.append("call\t%s\t%s\t%s,%d,30" % (current, callee, path, i))
        with open(os.path.join(out, path), "w") as fp:
            fp.write("\n".join(text) + "\n")
    rng.shuffle(facts)
    sys.stdout.write("\n".join(facts) + "\n")


if __name__ == "__main__":
    main()
