#!/usr/bin/env python3
"""Writes a structured YSF graph for the C domain, in the editor's save order.

Root -> subsystems -> files -> functions and variables (a 3-level hierarchy), plus calls,
references and includes arcs; by default 100k nodes and 900k arcs, 1M tuples.
Usage: gen_structured_ysf.py [nodes] [arcs] > file
"""
import random
import sys

nodes = int(sys.argv[1]) if len(sys.argv) > 1 else 100000
arcs = int(sys.argv[2]) if len(sys.argv) > 2 else 900000
rng = random.Random(7)

subsystems = max(1, nodes // 1000)
files = max(1, nodes // 10)
leaves = nodes - subsystems - files
functions = leaves * 7 // 10
variables = leaves - functions

next_id = [1000]


def new_id():
    next_id[0] += 1
    return next_id[0]


kids = {}
ntype = {1: "Unknown"}
name = {1: "Root"}
sub_ids = [new_id() for _ in range(subsystems)]
kids[1] = sub_ids
for i, s in enumerate(sub_ids):
    ntype[s], name[s] = "Subsystem", "sub%d" % i
file_ids = [new_id() for _ in range(files)]
for i, f in enumerate(file_ids):
    ntype[f], name[f] = "cFile", "file%d.c" % i
    kids.setdefault(sub_ids[i % subsystems], []).append(f)
func_ids = [new_id() for _ in range(functions)]
var_ids = [new_id() for _ in range(variables)]
for i, n in enumerate(func_ids):
    ntype[n], name[n] = "Function", "fn%d" % i
    kids.setdefault(file_ids[i % files], []).append(n)
for i, n in enumerate(var_ids):
    ntype[n], name[n] = "Variable", "var%d" % i
    kids.setdefault(file_ids[i % files], []).append(n)

other = {}
left = arcs - (nodes)  # level arcs: one per node below Root
kinds = [("calls", func_ids, func_ids, 0.6), ("references", func_ids, var_ids, 0.3),
         ("includes", file_ids, file_ids, 0.1)]
for rel, srcs, dsts, share in kinds:
    for _ in range(int(left * share)):
        s = rng.choice(srcs)
        other.setdefault(s, []).append((rel, rng.choice(dsts)))

out = sys.stdout
arc_id = [3000000]
written = set()
stack = [1]
while stack:
    n = stack.pop()
    if n in written:
        continue
    written.add(n)
    out.write('n!type\t"%d!%s"\t"%s"\n' % (n, name[n], ntype[n]))
    for c in kids.get(n, []):
        arc_id[0] += 1
        out.write('a!level\t%d!%d\t"%d!%s"\n' % (n, arc_id[0], c, name[c]))
    for rel, d in other.get(n, []):
        arc_id[0] += 1
        out.write('a!%s\t%d!%d\t"%d!%s"\n' % (rel, n, arc_id[0], d, name[d]))
    stack.extend(reversed(kids.get(n, [])))
