// Path finding and the curve geometry of links.
#include <algorithm>

#include "Src/td/TDDijkstra.h"
#include "Src/td/TDMap.h"

// Rebuilds the node list from scratch on every call. Every node starts unreached and unvisited,
// with its neighbours copied from the map's table.
void MapExtractor::extract(const TDMap& map) {
  mNodes.clear();
  mNodes.reserve(map.points().size());
  for (const auto& point : map.points()) {
    DijkstraNode node;
    node.point = point.get();
    node.neighbours = map.neighbours(*point);
    mNodes.push_back(std::move(node));
  }
}

TDPoint* TDMap::findPointById(int id) const {
  auto found = mPointById.find(id);
  return found == mPointById.end() ? nullptr : found->second;
}

TDPoint* TDMap::findGoal() { return mGoal; }

TDPoint* TDMap::findSpawn() { return mSpawn; }

// Rebuilds every lookup from the current points and links. The route cache is emptied as well,
// because its routes depend on those links.
void TDMap::indexMap() {
  mPointById.clear();
  mNeighbours.clear();
  mPaths.clear();
  mGoal = nullptr;
  mSpawn = nullptr;
  for (const auto& point : mPoints) {
    // try_emplace keeps the first point when an id repeats.
    mPointById.try_emplace(point->id, point.get());
    // getFloat records a missing name as 0. The goal is the first point whose value is exactly 1.
    if (!mGoal && point->params.getFloat("goal") == 1.0f) mGoal = point.get();
    if (!mSpawn && point->params.getFloat("spawn") == 1.0f) mSpawn = point.get();
  }
  // Neighbours in link order, each once, of every point id; links to missing points count
  // for nothing.
  for (const auto& link : mLinks) {
    const TDPoint* p0 = findPointById(link->sid);
    const TDPoint* p1 = findPointById(link->eid);
    // A link with a missing end point keeps its old start and end, and linkPoint gives (0, 0) for
    // it.
    link->resolved = p0 && p1;
    if (link->resolved) {
      link->start = {p0->x, p0->y};
      link->end = {p1->x, p1->y};
    }
    auto add = [&](int from, const TDPoint* to) {
      if (!to) return;
      std::vector<int>& ids = mNeighbours[from];
      if (std::find(ids.begin(), ids.end(), to->id) == ids.end()) ids.push_back(to->id);
    };
    // For example, a link from 3 to 5 adds 5 to the list of 3 and 3 to the list of 5. A link from
    // 3 to 3 adds 3 once.
    add(link->sid, p1);
    if (link->eid != link->sid) add(link->eid, p0);
  }
}

const TDLink* TDMap::findLink(const TDPoint& p, const TDPoint& q) const {
  for (const auto& link : mLinks) {
    if ((link->sid == p.id && link->eid == q.id) || (link->sid == q.id && link->eid == p.id)) return link.get();
  }
  return nullptr;
}

float TDMap::linkDistance(const TDPoint& p, const TDPoint& q) const {
  if (!findLink(p, q)) return -1.0f;
  // This is the straight distance between the points, not the length along the curve.
  return distance(p.x, p.y, q.x, q.y);
}

std::vector<int> TDMap::neighbours(const TDPoint& p) const {
  auto found = mNeighbours.find(p.id);
  return found == mNeighbours.end() ? std::vector<int>() : found->second;
}

std::vector<int> TDMap::findPath(const TDPoint& from, const TDPoint& to) const {
  // The same id gives an empty path, not a path of a single point.
  if (from.id == to.id) return {};
  // The map does not change while a level runs: each route is searched once.
  auto cached = mPaths.find({from.id, to.id});
  if (cached != mPaths.end()) return cached->second;
  std::vector<int> path = searchPath(from, to);
  // Empty results are cached too, so a missing route is not searched again.
  mPaths.emplace(std::make_pair(from.id, to.id), path);
  return path;
}

std::vector<int> TDMap::searchPath(const TDPoint& from, const TDPoint& to) const {
  MapExtractor extractor;
  extractor.extract(*this);
  std::vector<DijkstraNode>& nodes = extractor.nodes();

  auto nodeOf = [&](int id) -> DijkstraNode* {
    for (DijkstraNode& node : nodes) {
      if (node.point->id == id) return &node;
    }
    return nullptr;
  };
  DijkstraNode* current = nodeOf(from.id);
  DijkstraNode* target = nodeOf(to.id);
  // An id that no point carries gives no route.
  if (!current || !target) return {};
  current->distance = 0.0f;

  for (;;) {
    current->visited = true;
    for (int id : current->neighbours) {
      for (DijkstraNode& m : nodes) {
        // Every unvisited node carrying the neighbour id is relaxed, not only the first one.
        if (m.point->id != id || m.visited) continue;
        const float w = linkDistance(*current->point, *m.point);
        if (current->distance + w < m.distance) {
          m.previous = current;
          m.distance = current->distance + w;
        }
      }
    }
    // The least distance wins; among equal ones the first node in point order.
    DijkstraNode* next = nullptr;
    // best starts above kUnreached, so unreached nodes are still picked. The loop therefore visits
    // every node before it ends; such nodes keep a null previous.
    float best = DijkstraNode::kUnreached + 1.0f;
    for (DijkstraNode& node : nodes) {
      if (!node.visited && node.distance < best) {
        best = node.distance;
        next = &node;
      }
    }
    if (!next) break;
    current = next;
  }

  // Back from the goal; a chain that ends before the start means there is no route.
  std::vector<int> path;
  // For example, a route 1, 4, 7 is collected as 7, 4, 1 and reversed when the walk reaches from.
  for (const DijkstraNode* node = target; node; node = node->previous) {
    path.push_back(node->point->id);
    if (node->point->id == from.id) {
      std::reverse(path.begin(), path.end());
      return path;
    }
  }
  return {};
}

math::Vector2 TDMap::linkPoint(const TDLink& link, float t) const {
  if (!link.resolved) return {};
  return bezierPoint(link.start, {link.anchorX, link.anchorY}, link.end, t);
}

float TDMap::linkLength(const TDLink& link) const {
  if (!link.resolved) return 0.0f;
  // Steps of 0.1 in float reach 1.0000001 after ten, so the last sample is t = 0.9: units
  // walk by this length, last tenth left out.
  math::Vector2 previous = link.start;
  float length = 0.0f;
  for (float t = 0.0f; t <= 1.0f; t += 0.1f) {
    const math::Vector2 q = bezierPoint(link.start, {link.anchorX, link.anchorY}, link.end, t);
    length += distance(previous.x, previous.y, q.x, q.y);
    previous = q;
  }
  return length;
}

math::Vector2 TDMap::linkNormal(const TDLink& link, float t) const {
  const float a = std::min(t, 1.0f);
  const float b = a + 0.01f;
  const math::Vector2 pa = linkPoint(link, a);
  const math::Vector2 pb = linkPoint(link, b);
  const float dx = pb.x - pa.x;
  const float dy = pb.y - pa.y;
  const float length = distance(0.0f, 0.0f, dx, dy);
  if (length == 0.0f) return {};
  // The result is the forward direction turned a quarter turn: moving along +x gives (0, 1).
  return {-dy / length, dx / length};
}

float TDMap::advanceOnLink(const TDLink& link, float t, float distance, float offset) const {
  // Uses steps of 0.001, clamped to 1, with the link's own normal.
  return walkLink(link, t, distance, offset, 0.001f, true, [&](float u) { return linkNormal(link, u); });
}

int TDMap::countPathInRange(float x, float y, float radius) const {
  int count = 0;
  for (const auto& link : mLinks) {
    // Samples the link every 10 pixels of curve distance. advanceOnLink returns exactly 1.0 at the
    // end, which ends the loop, and t = 0 is always tested.
    for (float t = 0.0f; t < 1.0f; t = advanceOnLink(*link, t, 10.0f, 0.0f)) {
      const math::Vector2 p = linkPoint(*link, t);
      if (distance(p.x, p.y, x, y) <= radius) ++count;
    }
  }
  return count;
}
