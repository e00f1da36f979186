#!/usr/bin/env python3
"""Times the layout filters as whole processes beside Graphviz, on generated graphs.

layerlayout beside `dot -Tplain` on layered DAGs with short edges; springlayout
beside `fdp` and `neato` (without overlap removal) on connected graphs without
multiple edges, all started from the same distinct positions. Times are the
median of several runs; every run must end with status 0. Crossings and the
spread of edge lengths come from one counter (layout_measure) for every program.

usage: bench/layout/run.py [BUILD_DIR] [--runs N] [--quick]
"""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def ensure_graphviz():
    if shutil.which("dot") and shutil.which("fdp") and shutil.which("neato"):
        return
    subprocess.run(["bash", os.path.join(TOP, "scripts", "install-deps.sh")], check=True)


def layered_dag(n, width, rng):
    """Layers of `width` nodes; each node below the top has 1 to 3 parents close
    above it, so every edge joins adjacent layers and levels are the layers."""
    edges = []
    for v in range(width, n):
        layer, i = divmod(v, width)
        above = range(max(0, i - 4), min(width, i + 5))
        for p in rng.sample(list(above), rng.randint(1, 3)):
            edges.append(((layer - 1) * width + p, v))
    return edges


def connected_graph(n, rng):
    """A random tree plus about n/2 more edges; no multiple edges, no loops."""
    pairs = set()
    for v in range(1, n):
        u = rng.randrange(max(0, v - 20), v)
        pairs.add((u, v))
    while len(pairs) < min(n - 1 + n // 2, n * (n - 1) // 2):
        a, b = rng.randrange(n), rng.randrange(n)
        if a != b and (a, b) not in pairs and (b, a) not in pairs:
            pairs.add((a, b))
    return sorted(pairs)


def distinct_positions(n, rng):
    side = int(30 * n ** 0.5)
    cells = rng.sample(range(side * side), n)
    return [(c % side, c // side) for c in cells]


def graph_text(n, edges, positions=None, directed=True):
    # Every node is named on a line of its own first, so that the ring (and
    # springlayout's numbering) follows the ids.
    lines = ['GRAPH "bench" = %s' % ("DIRECTED" if directed else "UNDIRECTED")]
    for v in range(n):
        place = " {$ %d %d $}" % positions[v] if positions else ""
        lines.append('%d%s "n%d" ;' % (v, place, v))
    out = [[] for _ in range(n)]
    for a, b in edges:
        out[a].append(b)
    for v in range(n):
        if out[v]:
            lines.append('%d "n%d" %s ;' % (v, v, " ".join('%d ""' % t for t in out[v])))
    lines.append("END")
    return "\n".join(lines) + "\n"


def dot_text(n, edges, positions=None, directed=True):
    arrow = "->" if directed else "--"
    lines = ["%s bench {" % ("digraph" if directed else "graph")]
    for v in range(n):
        place = ' [pos="%d,%d"]' % positions[v] if positions else ""
        lines.append("n%d%s;" % (v, place))
    lines += ["n%d %s n%d;" % (a, arrow, b) for a, b in edges]
    lines.append("}")
    return "\n".join(lines) + "\n"


def timed(cmd, path, runs):
    times, out = [], ""
    for _ in range(runs):
        with open(path, "rb") as stdin:
            start = time.perf_counter()
            p = subprocess.run(cmd, stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            times.append(time.perf_counter() - start)
        if p.returncode != 0:
            sys.exit("%s failed with status %d: %s" % (" ".join(cmd), p.returncode, p.stderr.decode()[:300]))
        out = p.stdout.decode()
    return statistics.median(times), out


def graph_places(text):
    places = {}
    for line in text.splitlines():
        parts = line.split()
        if len(parts) >= 5 and parts[1] == "{$":
            places[int(parts[0])] = (float(parts[2]), float(parts[3]))
    return places


def plain_places(text):
    places = {}
    for line in text.splitlines():
        parts = line.split()
        if parts and parts[0] == "node":
            places[int(parts[1].strip('"')[1:])] = (float(parts[2]), float(parts[3]))
    return places


def measure(measurer, mode, n, edges, places):
    text = ["%d %d" % (n, len(edges))]
    text += ["%d %r %r" % (v, places[v][0], places[v][1]) for v in range(n)]
    text += ["%d %d" % e for e in edges]
    p = subprocess.run([measurer, mode], input="\n".join(text) + "\n", capture_output=True, text=True,
                       check=True)
    words = p.stdout.split()
    return dict(zip(words[::2], words[1::2]))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default=os.path.join(TOP, "build"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--quick", action="store_true", help="small sizes only")
    parser.add_argument("--part", choices=["layered", "spring"], help="one of the two comparisons only")
    args = parser.parse_args()
    targets = ["layerlayout", "springlayout", "layout_measure"]
    subprocess.run(["cmake", "--build", args.build, "--target"] + targets, check=True,
                   stdout=subprocess.DEVNULL)
    ensure_graphviz()
    bin_dir = os.path.join(args.build, "bin")
    measurer = os.path.join(args.build, "bench", "layout", "layout_measure")
    tmp = tempfile.mkdtemp(prefix="layout-bench-")

    if args.part != "spring":
        layered(args, bin_dir, measurer, random.Random(2026), tmp)
    if args.part != "layered":
        spring(args, bin_dir, measurer, random.Random(2027), tmp)
    shutil.rmtree(tmp)


def layered(args, bin_dir, measurer, rng, tmp):
    print("layerlayout beside dot -Tplain: layered DAGs with short edges, 50 nodes a layer")
    print("%7s %7s %6s | %9s %9s %7s | %10s %10s"
          % ("nodes", "edges", "layers", "ours s", "dot s", "ratio", "ours cross", "dot cross"))
    for n in ([1000] if args.quick else [1000, 5000, 20000]):
        edges = layered_dag(n, 50, rng)
        g, d = os.path.join(tmp, "dag.graph"), os.path.join(tmp, "dag.dot")
        with open(g, "w") as f:
            f.write(graph_text(n, edges))
        with open(d, "w") as f:
            f.write(dot_text(n, edges))
        runs = args.runs if n <= 5000 else max(1, min(args.runs, 3))
        ours, out = timed([os.path.join(bin_dir, "layerlayout")], g, runs)
        dot, plain = timed(["dot", "-Tplain"], d, runs)
        m_ours = measure(measurer, "layered", n, edges, graph_places(out))
        m_dot = measure(measurer, "layered", n, edges, plain_places(plain))
        print("%7d %7d %6d | %9.3f %9.3f %7.3f | %10s %10s" % (
            n, len(edges), n // 50, ours, dot, ours / dot, m_ours["crossings"], m_dot["crossings"]))

    print()


def spring(args, bin_dir, measurer, rng, tmp):
    print("springlayout beside fdp and neato: connected graphs without multiple edges, same start")
    print("iteration caps: springlayout 1000 (stops once the largest force is 3.0 or less); "
          "fdp maxiter 600; neato maxiter 200 (stress majorization); Graphviz defaults otherwise,")
    print("but no overlap removal (-Goverlap=true), which springlayout does not do either")
    print("%6s %6s | %-27s | %-27s | %-27s" % ("nodes", "edges", "springlayout s/cross/cv", "fdp s/cross/cv",
                                               "neato s/cross/cv"))
    for n in ([100, 250] if args.quick else [100, 250, 500, 1000, 2000]):
        edges = connected_graph(n, rng)
        start = distinct_positions(n, rng)
        g, d = os.path.join(tmp, "conn.graph"), os.path.join(tmp, "conn.dot")
        with open(g, "w") as f:
            f.write(graph_text(n, edges, start, directed=False))
        with open(d, "w") as f:
            f.write(dot_text(n, edges, start, directed=False))
        runs = args.runs if n <= 500 else max(1, min(args.runs, 3))
        cells = []
        programs = (([os.path.join(bin_dir, "springlayout")], graph_places),
                    (["fdp", "-Tplain", "-Goverlap=true"], plain_places),
                    (["neato", "-Tplain", "-Goverlap=true"], plain_places))
        for cmd, parse in programs:
            seconds, out = timed(cmd, d if parse is plain_places else g, runs)
            m = measure(measurer, "straight", n, edges, parse(out))
            cells.append("%8.3f %8s %8s" % (seconds, m["crossings"], m["length_cv"]))
        print("%6d %6d | %s | %s | %s" % (n, len(edges), cells[0], cells[1], cells[2]))


if __name__ == "__main__":
    main()
