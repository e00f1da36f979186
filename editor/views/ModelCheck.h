#pragma once

#include <string>

// The model's consistency, as a text naming the first broken rule (empty when sound):
// the registries count what they hold and every node and arc id is held once per kind;
// every arc in a node's sets has that node at its end, is registered and is in both
// ends' sets, each set strictly ordered; no level arc enters Root or the clipboard node
// or joins a node to itself; every window's roots and views show registered nodes and
// arcs; the contributor ids of every composite arc name live arcs, and every list is
// filed under the ids it names. A node without a level parent is a state the editor
// makes (a level arc cut, a parent deleted by id) and no fault. Loaded files and level
// arcs made by id may form level cycles, so those count only when asked for.
struct ModelCheckOptions {
  bool levelCycles = false;
};
std::string ModelConsistencyFault(const ModelCheckOptions& options = {});
