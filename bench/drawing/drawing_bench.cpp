// Draws 10k node boxes, 10k labels and 50k lines (half of them 5 pixels wide) through
// TKWindow into its pixmap of the whole scroll region (buffered, then copied to the
// screen), and the same figures as items of a Tk canvas showing the same visible size,
// and of one showing the whole region (the area the pixmap covers). Prints the best of
// some runs for each kind, in milliseconds. Usage: drawing_bench [runs]

#include <tk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "BckStore.h"
#include "TKWindow.h"
#include "TkSession.h"

namespace {

constexpr int kBoxes = 10000;
constexpr int kLabels = 10000;
constexpr int kLines = 50000;
constexpr int kScrollWidth = 1280;
constexpr int kScrollHeight = 1024;
// Positions are drawn up to the scroll size minus this minus one, so a box at the largest x, 1259,
// ends at 1279, inside the 1280-pixel region.
constexpr int kBoxSize = 20;

// Flat arrays: box i is at boxes[2i], boxes[2i+1] and line i at lines[4i] to lines[4i+3]. Labels
// are placed from the box coordinates, so kLabels must not exceed kBoxes.
struct Figures {
  std::vector<int> boxes;   // x, y
  std::vector<int> lines;   // x1, y1, x2, y2
  std::vector<std::string> labels;
};

Figures Make() {
  // A fixed seed gives every run and both drawing methods the same figures.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> x(0, kScrollWidth - kBoxSize - 1);
  std::uniform_int_distribution<int> y(0, kScrollHeight - kBoxSize - 1);
  Figures f;
  for (int i = 0; i < kBoxes; ++i) {
    f.boxes.push_back(x(random));
    f.boxes.push_back(y(random));
  }
  for (int i = 0; i < kLines; ++i) {
    f.lines.push_back(x(random));
    f.lines.push_back(y(random));
    f.lines.push_back(x(random));
    f.lines.push_back(y(random));
  }
  for (int i = 0; i < kLabels; ++i) f.labels.push_back("node" + std::to_string(i));
  return f;
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One kind through the surface: buffered into the pixmap, then copied to the screen.
double Surface(TKWindow& w, int kind, const Figures& f) {
  // The window is cleared and the server synced before the clock starts, so earlier requests are
  // not timed.
  w.Clear();
  XSync(TKWindow::GetDisplay(), False);
  auto start = std::chrono::steady_clock::now();
  w.Buffering(1);
  if (kind == 0) {
    for (int i = 0; i < kBoxes; ++i) {
      // Every tenth box gets true as its last argument, matching the filled boxes of the canvas
      // version.
      w.DrawBox(f.boxes[2 * i], f.boxes[2 * i + 1], 0, kBoxSize, i % 4, i % 10 == 0);
    }
  } else if (kind == 1) {
    for (int i = 0; i < kLabels; ++i) {
      // A label sits centred under its box: a box at (100, 50) puts it at (110, 70), as anchor n
      // does on the canvas.
      w.DrawText(f.labels[i].c_str(), f.boxes[2 * i] + kBoxSize / 2, f.boxes[2 * i + 1] + kBoxSize,
                 0);
    }
  } else {
    for (int i = 0; i < kLines; ++i) {
      // The width is 1 for even i and 5 for odd i, so half the lines are thick.
      w.DrawLine(f.lines[4 * i], f.lines[4 * i + 1], 0, f.lines[4 * i + 2], f.lines[4 * i + 3], 0,
                 1 + i % 2 * 4, i % 3);
    }
  }
  // Ending the buffering and syncing before the clock stops puts the copy to the screen and the
  // server's work into the time.
  w.Buffering(0);
  XSync(TKWindow::GetDisplay(), False);
  return Seconds(start);
}

Tcl_Obj* Int(int v) { return Tcl_NewIntObj(v); }

// The same kind as canvas items, created and displayed.
double Canvas(Tcl_Interp* interp, const char* canvas, int kind, const Figures& f) {
  // Idle tasks are flushed after the delete so the redraw of the emptied canvas is not timed.
  Tcl_Eval(interp, (std::string(canvas) + " delete all; update idletasks").c_str());
  XSync(TKWindow::GetDisplay(), False);
  auto start = std::chrono::steady_clock::now();
  Tcl_Obj* cmd = Tcl_NewStringObj(canvas, -1);
  Tcl_Obj* create = Tcl_NewStringObj("create", -1);
  // Both objects are shared by every call; the extra reference keeps run's decrement from freeing
  // them.
  Tcl_IncrRefCount(cmd);
  Tcl_IncrRefCount(create);
  // A new Tcl object starts with no reference, so the increment and decrement around the call free
  // each fresh argument once it has been evaluated. The result of the call is not checked.
  auto run = [&](std::vector<Tcl_Obj*> args) {
    for (Tcl_Obj* o : args) Tcl_IncrRefCount(o);
    Tcl_EvalObjv(interp, static_cast<int>(args.size()), args.data(), 0);
    for (Tcl_Obj* o : args) Tcl_DecrRefCount(o);
  };
  if (kind == 0) {
    for (int i = 0; i < kBoxes; ++i) {
      int x = f.boxes[2 * i];
      int y = f.boxes[2 * i + 1];
      bool selected = i % 10 == 0;
      run({cmd, create, Tcl_NewStringObj("rectangle", -1), Int(x), Int(y), Int(x + kBoxSize),
           Int(y + kBoxSize), Tcl_NewStringObj(selected ? "-fill" : "-outline", -1),
           Tcl_NewStringObj("white", -1)});
    }
  } else if (kind == 1) {
    for (int i = 0; i < kLabels; ++i) {
      run({cmd, create, Tcl_NewStringObj("text", -1), Int(f.boxes[2 * i] + kBoxSize / 2),
           Int(f.boxes[2 * i + 1] + kBoxSize), Tcl_NewStringObj("-anchor", -1),
           Tcl_NewStringObj("n", -1), Tcl_NewStringObj("-text", -1),
           Tcl_NewStringObj(f.labels[i].c_str(), -1), Tcl_NewStringObj("-fill", -1),
           Tcl_NewStringObj("white", -1)});
    }
  } else {
    for (int i = 0; i < kLines; ++i) {
      run({cmd, create, Tcl_NewStringObj("line", -1), Int(f.lines[4 * i]), Int(f.lines[4 * i + 1]),
           Int(f.lines[4 * i + 2]), Int(f.lines[4 * i + 3]), Tcl_NewStringObj("-width", -1),
           Int(1 + i % 2 * 4), Tcl_NewStringObj("-fill", -1), Tcl_NewStringObj("white", -1)});
    }
  }
  // The canvas draws its items in an idle handler, so this update is what puts the display itself
  // into the time.
  Tcl_Eval(interp, "update idletasks");
  XSync(TKWindow::GetDisplay(), False);
  double t = Seconds(start);
  // Released only after the clock stops, so freeing them is not timed.
  Tcl_DecrRefCount(cmd);
  Tcl_DecrRefCount(create);
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  // A count of zero, a negative count or a non-number still gives one run.
  int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  TkSession session;
  if (!session.Ok()) {
    std::fprintf(stderr, "drawing_bench: no X server or Tk: %s\n", session.Error().c_str());
    return 1;
  }
  Figures figures = Make();
  TKWindow w(0, 0, kScrollWidth, kScrollHeight, 0, 0);
  w.SetDrawCount(1000);  // a busy window: it holds a pixmap
  w.Clear();
  // The comparison is of pixmap drawing, so it stops if the window holds none.
  if (!w.HasBackingStore()) {
    std::fprintf(stderr, "drawing_bench: the window took no pixmap\n");
    return 1;
  }
  // Both canvases scroll over the whole 1280x1024 region; .small shows only 500x400 of it, .whole
  // all of it.
  session.Eval("foreach {w size} {.small {500 400} .whole {1280 1024}} {"
               "  toplevel $w; wm geometry $w +0+0;"
               "  canvas $w.c -width [lindex $size 0] -height [lindex $size 1] -background black"
               "    -highlightthickness 0 -borderwidth 0 -scrollregion {0 0 1280 1024};"
               "  pack $w.c}; update");

  const char* names[] = {"boxes", "labels", "lines"};
  const int counts[] = {kBoxes, kLabels, kLines};
  std::printf("%-7s %8s %11s %13s %7s %13s %7s\n", "kind", "figures", "surface", "canvas 500x400",
              "ratio", "canvas whole", "ratio");
  for (int kind = 0; kind < 3; ++kind) {
    // Each starts high so the first run replaces it, and each keeps the best time over the runs.
    double surface = 1e9;
    double small = 1e9;
    double whole = 1e9;
    for (int r = 0; r < runs; ++r) {
      surface = std::min(surface, Surface(w, kind, figures));
      small = std::min(small, Canvas(session.Interp(), ".small.c", kind, figures));
      whole = std::min(whole, Canvas(session.Interp(), ".whole.c", kind, figures));
    }
    // A ratio below 1 means the surface drew faster than that canvas; times print in milliseconds.
    std::printf("%-7s %8d %11.2f %13.2f %7.3f %13.2f %7.3f\n", names[kind], counts[kind],
                surface * 1e3, small * 1e3, surface / small, whole * 1e3, surface / whole);
  }
  session.Eval("destroy .small .whole");
  return 0;
}
