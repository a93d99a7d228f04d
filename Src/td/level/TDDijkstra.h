#pragma once
// The graph that the shortest-path search runs on: one node per map point.

#include <cstddef>
#include <memory>
#include <span>
#include <utility>
#include <vector>

class TDMap;
class TDPoint;

struct DijkstraNode {
  static constexpr float kUnreached = 10000000.0f;

  const TDPoint* point = nullptr;
  const DijkstraNode* previous = nullptr;  // on the best path found so far
  float distance = kUnreached;
  bool visited = false;
  std::vector<int> neighbours;  // point ids
};

// Builds the nodes of one search.
class DijkstraDataExtractor {
 public:
  virtual ~DijkstraDataExtractor() = default;
  virtual void extract(const TDMap& map) = 0;

  std::vector<DijkstraNode>& nodes() { return mNodes; }
  // The (id, node index) pairs of the nodes whose point has that id, in node order.
  std::span<const std::pair<int, std::size_t>> nodesWithId(int id) const;

 protected:
  std::vector<DijkstraNode> mNodes;
  std::vector<std::pair<int, std::size_t>> mById;  // sorted by id, then node index
};

// A node per map point, in point-list order, with the point's neighbours; nodes by id.
class MapExtractor : public DijkstraDataExtractor {
 public:
  void extract(const TDMap& map) override;
};
