#pragma once
// The live units bucketed by path position in a uniform grid, so that a search by distance
// visits the few cells around a point instead of every unit; and the index of the units that
// the towers of one frame share.

#include <cstdint>
#include <memory>
#include <vector>

class TDUnit;

class TDUnitGrid {
 public:
  using UnitList = std::vector<std::unique_ptr<TDUnit>>;

  struct Entry {
    TDUnit* unit;
    float x, y;           // path position when the grid was made
    std::uint32_t index;  // in the list, for ties broken by list order
  };

  // Buckets the units whose path position is finite into square cells of `cell` (larger when
  // the units spread over too many cells for their number); the others are left out (no
  // distance from them is below any radius). Keeps its storage: once warm it allocates only
  // when the list grows.
  void build(const UnitList& units, float cell);

  // The length of the list the grid was made from.
  std::size_t built() const { return mBuilt; }

  // Calls `visit(entry)` for every unit of the grid within `radius` of (x, y) as distance()
  // measures it, and for some more around them: the caller checks the distance. Cells go row
  // by row; within a cell, list order. `visit` returns true to stop.
  template <class Visit>
  void forEachNear(float x, float y, float radius, Visit&& visit) const;

 private:
  // The rows of cells that the disc touches; none when no finite position can be within it.
  struct Query {
    double x = 0.0, y = 0.0, radius = 0.0;
    int firstRow = 0, lastRow = -1;
  };
  // Entries of one row's cells that the disc touches.
  struct Span {
    std::uint32_t begin = 0, end = 0;
  };
  Query query(float x, float y, float radius) const;
  Span rowSpan(const Query& q, int row) const;
  int colOf(double x) const;
  int rowOf(double y) const;

  std::size_t mBuilt = 0;
  double mMinX = 0.0, mMinY = 0.0, mMaxX = 0.0, mMaxY = 0.0;
  double mCell = 1.0;
  double mSlack = 0.0;  // rounding allowance of the cell bounds
  int mCols = 0, mRows = 0;
  std::vector<std::uint32_t> mCellStart;  // mCols * mRows + 1 offsets into mEntries
  std::vector<Entry> mEntries;            // by cell
  std::vector<Entry> mScratch;            // by list order, while building
  std::vector<std::uint32_t> mCellOf;     // of each scratch entry, while building
};

template <class Visit>
void TDUnitGrid::forEachNear(float x, float y, float radius, Visit&& visit) const {
  const Query q = query(x, y, radius);
  for (int row = q.firstRow; row <= q.lastRow; ++row) {
    const Span span = rowSpan(q, row);
    for (std::uint32_t i = span.begin; i < span.end; ++i) {
      if (visit(mEntries[i])) return;
    }
  }
}

// What the searches of a frame share about the units: the grid, the units whose prototype
// blocks towers and the units below their maximum health. While the towers and the units'
// modifiers update (a pass), units stand still, none is removed and health falls only through
// TDUnit::takeDamage, which reports it here; so the first use in a pass makes each list and
// later ones reuse it, until the unit list changes length or a unit is hurt. Outside a pass
// every use makes them afresh from the list as it is.
class TDUnitIndex {
 public:
  using UnitList = TDUnitGrid::UnitList;

  // Marks the towers' pass of one frame for as long as it lives.
  class Pass {
   public:
    explicit Pass(TDUnitIndex& index) : mIndex(index) { mIndex.beginPass(); }
    ~Pass() { mIndex.endPass(); }
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

   private:
    TDUnitIndex& mIndex;
  };
  void beginPass();
  void endPass();

  // The grid of the units; `cell()` gives the cell size, asked for only when it is made.
  template <class CellSize>
  const TDUnitGrid& grid(const UnitList& units, CellSize&& cell);
  // The units whose prototype blocks towers, in list order; the caller checks whether they
  // are active and near.
  const std::vector<TDUnit*>& blockers(const UnitList& units);
  // Every unit below its maximum health (and perhaps some healed since), in list order.
  const std::vector<TDUnit*>& hurt(const UnitList& units);
  // A unit lost health: the list of hurt units is made again at its next use.
  void noteHurt() { mHurtMade = false; }

 private:
  bool mInPass = false;
  bool mGridMade = false;
  bool mBlockersMade = false;
  bool mHurtMade = false;
  std::size_t mBlockersBuilt = 0;
  std::size_t mHurtBuilt = 0;
  TDUnitGrid mGrid;
  std::vector<TDUnit*> mBlockers;
  std::vector<TDUnit*> mHurt;
};

template <class CellSize>
const TDUnitGrid& TDUnitIndex::grid(const UnitList& units, CellSize&& cell) {
  // A list that changed length is no longer what the grid holds.
  if (!mInPass || !mGridMade || mGrid.built() != units.size()) {
    mGrid.build(units, cell());
    mGridMade = mInPass;
  }
  return mGrid;
}
