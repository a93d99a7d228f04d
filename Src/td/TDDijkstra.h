#pragma once
// The graph that the shortest-path search runs on: one node per map point.

#include <memory>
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

 protected:
  std::vector<DijkstraNode> mNodes;
};

// A node per map point, in point-list order, with the point's neighbours.
class MapExtractor : public DijkstraDataExtractor {
 public:
  void extract(const TDMap& map) override;
};
