#!/usr/bin/env python3
"""Times springlayout beside Graphviz's fdp and sfdp on large connected graphs.

The same graph for every program: a random tree plus about n/2 more edges, no
multiple edges, every node started at its own place. Prints each program's time
(median of the runs), the ratios to springlayout's, the cores this process may
use and the load when the run began, since the machine may be shared.

usage: bench/layout/spring_scale.py [BUILD_DIR] [--runs N] [--sizes N,N,...]
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run import TOP, connected_graph, distinct_positions, dot_text, timed  # noqa: E402


def graph_text(n, edges, positions):
    # Each node once, with its edges to nodes already named, so that the ring
    # follows the ids and the reader's stack holds one entry per node.
    lines = ['GRAPH "scale" = UNDIRECTED']
    down = [[] for _ in range(n)]
    for a, b in edges:
        down[max(a, b)].append(min(a, b))
    for v in range(n):
        targets = "".join(' %d ""' % t for t in down[v])
        lines.append('%d {$ %d %d $} "n%d"%s ;' % ((v,) + positions[v] + (v, targets)))
    lines.append("END")
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default=os.path.join(TOP, "build"))
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--sizes", default="1000,2000,4000,10000")
    args = parser.parse_args()
    subprocess.run(["cmake", "--build", args.build, "--target", "springlayout"], check=True,
                   stdout=subprocess.DEVNULL)
    ours = os.path.join(args.build, "bin", "springlayout")
    peers = [name for name in ("fdp", "sfdp") if shutil.which(name)]
    missing = [name for name in ("fdp", "sfdp") if name not in peers]
    print("springlayout beside %s on connected graphs with starting places; %d cores for this process, "
          "load average %.1f at the start" % (" and ".join(peers) or "nothing", len(os.sched_getaffinity(0)),
                                             os.getloadavg()[0]))
    if missing:
        print("not installed, so not run: %s (graphviz in scripts/packages.txt)" % ", ".join(missing))
    print("fdp and sfdp with their defaults but no overlap removal (-Goverlap=true), which springlayout "
          "does not do either; seconds are medians of %d runs, 1 run from 4000 nodes on" % args.runs)
    header = "%6s %6s | %9s" % ("nodes", "edges", "ours s")
    for name in peers:
        header += " | %9s %11s" % (name + " s", "ours/" + name)
    print(header)
    rng = random.Random(2121)
    tmp = tempfile.mkdtemp(prefix="spring-scale-")
    try:
        for n in (int(size) for size in args.sizes.split(",")):
            edges = connected_graph(n, rng)
            start = distinct_positions(n, rng)
            g, d = os.path.join(tmp, "scale.graph"), os.path.join(tmp, "scale.dot")
            with open(g, "w") as f:
                f.write(graph_text(n, edges, start))
            with open(d, "w") as f:
                f.write(dot_text(n, edges, start, directed=False))
            runs = args.runs if n < 4000 else 1
            seconds, _ = timed([ours], g, runs)
            row = "%6d %6d | %9.3f" % (n, len(edges), seconds)
            for name in peers:
                peer, _ = timed([name, "-Tplain", "-Goverlap=true"], d, runs)
                row += " | %9.3f %11.3f" % (peer, seconds / peer)
            print(row, flush=True)
    finally:
        shutil.rmtree(tmp)


if __name__ == "__main__":
    main()
