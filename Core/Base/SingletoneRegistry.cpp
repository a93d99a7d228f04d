#include "Core/Base/SingletoneRegistry.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "Core/Base/SingletoneBase.h"
#include "Platform/System/System.h"

namespace base {
namespace {

// A "must be deleted before" edge: a declared dependency or an explicit pair.
struct Edge {
  SingletoneBase* from;
  SingletoneBase* to;
  bool ignored = false;  // closes a cycle
};

struct Graph {
  std::unordered_map<SingletoneBase*, std::vector<Edge>> declared;  // in the order declared
  std::vector<Edge> pairs;
};

void Report(const std::string& text) { platform::System::Current().DebugOutput(text); }

// Marks every edge that closes a cycle as ignored (depth-first, back edges). Returns the
// number of edges dropped.
int BreakCycles(const std::vector<SingletoneBase*>& nodes, Graph& graph) {
  enum class Mark { New, Active, Done };
  std::unordered_map<SingletoneBase*, Mark> marks;
  std::unordered_map<SingletoneBase*, std::vector<Edge*>> out;
  for (auto& [node, edges] : graph.declared)
    for (Edge& e : edges) out[node].push_back(&e);
  for (Edge& e : graph.pairs) out[e.from].push_back(&e);

  int dropped = 0;
  // Iterative walk: each frame is a node and the index of its next edge.
  std::vector<std::pair<SingletoneBase*, std::size_t>> stack;
  for (SingletoneBase* root : nodes) {
    if (!root || marks[root] != Mark::New) continue;
    marks[root] = Mark::Active;
    stack.push_back({root, 0});
    while (!stack.empty()) {
      auto& [node, next] = stack.back();
      auto& edges = out[node];
      if (next == edges.size()) {
        marks[node] = Mark::Done;
        stack.pop_back();
        continue;
      }
      Edge* edge = edges[next++];
      Mark& target = marks[edge->to];
      if (target == Mark::Active) {
        edge->ignored = true;
        ++dropped;
      } else if (target == Mark::New) {
        target = Mark::Active;
        stack.push_back({edge->to, 0});
      }
    }
  }
  return dropped;
}

}  // namespace

SingletoneRegistry& SingletoneRegistry::Get() {
  static SingletoneRegistry registry;
  return registry;
}

SingletoneRegistry::~SingletoneRegistry() { DestroyAll(); }

void SingletoneRegistry::Register(SingletoneBase* singleton) { Get().mSingletones.push_back(singleton); }

void SingletoneRegistry::AddDependency(SingletoneBase* dependent, SingletoneBase* dependency) {
  Get().mPairs.emplace_back(dependent, dependency);
}

const std::vector<SingletoneBase*>& SingletoneRegistry::Singletones() { return Get().mSingletones; }

void SingletoneRegistry::Sort() {
  std::vector<SingletoneBase*>& list = Get().mSingletones;

  // Ask every singleton once. An override may create a missing dependency, which joins
  // the list and is asked in its turn.
  Graph graph;
  for (std::size_t i = 0; i < list.size(); ++i) {
    SingletoneBase* node = list[i];
    if (!node) continue;
    std::vector<SingletoneBase*> dependencies = node->GetDependencies();
    auto& edges = graph.declared[node];
    for (SingletoneBase* d : dependencies)
      if (d) edges.push_back({node, d});
  }
  for (auto [dependent, dependency] : Get().mPairs)
    if (dependent && dependency) graph.pairs.push_back({dependent, dependency});

  if (int dropped = BreakCycles(list, graph); dropped > 0) {
    Report("singleton registry: dependency cycle; " + std::to_string(dropped) +
           " dependency ignored for the shut-down order\n");
  }

  const std::size_t end = list.size();
  auto position = [&](SingletoneBase* s) {
    return static_cast<std::size_t>(std::find(list.begin(), list.end(), s) - list.begin());
  };
  // Without cycles the passes settle quickly; the bound only guards against a bug.
  const std::size_t maxPasses = 16 + end * end * end;
  std::size_t passes = 0;
  bool swapped = true;
  while (swapped) {
    swapped = false;
    for (std::size_t i = 0; i < end && !swapped; ++i) {
      if (!list[i]) continue;
      for (const Edge& e : graph.declared[list[i]]) {
        std::size_t j = e.ignored ? end : position(e.to);
        if (j < i) {
          std::swap(list[i], list[j]);
          swapped = true;
          break;
        }
      }
    }
    for (const Edge& e : graph.pairs) {
      if (e.ignored) continue;
      std::size_t a = position(e.from);
      std::size_t b = position(e.to);
      if (a < end && b < a) {  // a pair whose member is not registered is ignored
        std::swap(list[a], list[b]);
        swapped = true;
      }
    }
    if (swapped && ++passes > maxPasses) {
      Report("singleton registry: shut-down order did not settle\n");
      break;
    }
  }
}

void SingletoneRegistry::DestroyAll() {
  SingletoneRegistry& registry = Get();
  if (registry.mDestroying) return;  // reached again from a singleton's destructor
  registry.mDestroying = true;
  Sort();
  // Re-read the list after every deletion: a destructor may create another singleton,
  // which is appended and deleted in its turn.
  while (!registry.mSingletones.empty()) {
    SingletoneBase* first = registry.mSingletones.front();
    registry.mSingletones.erase(registry.mSingletones.begin());
    delete first;
  }
  registry.mPairs.clear();
  registry.mDestroying = false;
}

}  // namespace base
