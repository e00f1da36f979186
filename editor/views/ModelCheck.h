#pragma once

#include <string>

// The model's consistency, as a text naming the first broken rule (empty when sound):
// the registries count what they hold and every node and arc id is held once per kind;
// every arc in a node's sets has that node at its end, is registered and is in both
// ends' sets, each set strictly ordered; every registered node hangs below Root or the
// clipboard node; every window's roots and views show registered nodes and arcs; the
// contributor ids of every composite arc name live arcs, and every list is filed under
// the ids it names. Loaded files may hold level
// cycles, so those count only when asked for.
struct ModelCheckOptions {
  bool levelCycles = false;
  // Deleting a node or a level arc by id leaves what hung below it registered on purpose:
  // a node without a parent then stands for a top of its own.
  bool detachedTops = false;
};
std::string ModelConsistencyFault(const ModelCheckOptions& options = {});
