#include "Src/td/combat/TDUnitGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Src/td/combat/TDUnit.h"
#include "Src/td/data/TDUnitProto.h"

namespace {

constexpr std::uint32_t kNoCell = std::numeric_limits<std::uint32_t>::max();
constexpr float kDefaultCell = 100.0f;

// distance() works in float: a unit it finds within r may lie a few float roundings beyond r,
// and the disc is widened by far more than that.
double Widened(float radius) { return static_cast<double>(radius) * 1.0001 + 1e-6; }

}  // namespace

void TDUnitGrid::build(const UnitList& units, float cell) {
  mBuilt = units.size();
  mScratch.clear();
  double minX = std::numeric_limits<double>::infinity(), minY = minX;
  double maxX = -minX, maxY = -minX;
  for (std::size_t i = 0; i < units.size(); ++i) {
    TDUnit* unit = units[i].get();
    const float x = unit->position.x;
    const float y = unit->position.y;
    if (!std::isfinite(x) || !std::isfinite(y)) continue;
    mScratch.push_back({unit, x, y, static_cast<std::uint32_t>(i)});
    minX = std::min(minX, static_cast<double>(x));
    maxX = std::max(maxX, static_cast<double>(x));
    minY = std::min(minY, static_cast<double>(y));
    maxY = std::max(maxY, static_cast<double>(y));
  }
  mEntries.resize(mScratch.size());
  if (mScratch.empty()) {
    mCols = mRows = 0;
    mCellStart.assign(1, 0);
    return;
  }

  // Cells of the asked size, unless that makes more than about two cells per unit.
  double size = std::isfinite(cell) && cell > 0.0f ? static_cast<double>(cell) : kDefaultCell;
  const double spanX = maxX - minX;
  const double spanY = maxY - minY;
  const double maxCells = std::max(64.0, 2.0 * static_cast<double>(mScratch.size()));
  double cols = std::floor(spanX / size) + 1.0;
  double rows = std::floor(spanY / size) + 1.0;
  while (cols * rows > maxCells) {
    size *= std::max(1.25, std::sqrt(cols * rows / maxCells));
    cols = std::floor(spanX / size) + 1.0;
    rows = std::floor(spanY / size) + 1.0;
  }
  mMinX = minX;
  mMinY = minY;
  mMaxX = maxX;
  mMaxY = maxY;
  mCell = size;
  mCols = static_cast<int>(cols);
  mRows = static_cast<int>(rows);
  mSlack = 1e-9 * (std::max({std::fabs(minX), std::fabs(maxX), std::fabs(minY), std::fabs(maxY)}) + size);

  // A counting sort by cell: list order stays within each cell.
  const std::size_t cells = static_cast<std::size_t>(mCols) * static_cast<std::size_t>(mRows);
  mCellStart.assign(cells + 1, 0);
  mCellOf.resize(mScratch.size());
  for (std::size_t i = 0; i < mScratch.size(); ++i) {
    const Entry& e = mScratch[i];
    const std::size_t c = static_cast<std::size_t>(rowOf(e.y)) * static_cast<std::size_t>(mCols) +
                          static_cast<std::size_t>(colOf(e.x));
    mCellOf[i] = static_cast<std::uint32_t>(c);
    ++mCellStart[c + 1];
  }
  for (std::size_t c = 0; c < cells; ++c) mCellStart[c + 1] += mCellStart[c];
  // Each cell's start serves as its write position, ending at the next cell's start.
  for (std::size_t i = 0; i < mScratch.size(); ++i) mEntries[mCellStart[mCellOf[i]]++] = mScratch[i];
  for (std::size_t c = cells; c > 0; --c) mCellStart[c] = mCellStart[c - 1];
  mCellStart[0] = 0;
}

int TDUnitGrid::colOf(double x) const {
  const double c = std::floor((x - mMinX) / mCell);
  if (!(c > 0.0)) return 0;
  return c >= static_cast<double>(mCols) ? mCols - 1 : static_cast<int>(c);
}

int TDUnitGrid::rowOf(double y) const {
  const double r = std::floor((y - mMinY) / mCell);
  if (!(r > 0.0)) return 0;
  return r >= static_cast<double>(mRows) ? mRows - 1 : static_cast<int>(r);
}

TDUnitGrid::Query TDUnitGrid::query(float x, float y, float radius) const {
  Query q;
  if (mRows == 0) return q;
  // Everything is within an infinite radius, even of a point that is not finite.
  if (radius == std::numeric_limits<float>::infinity()) {
    q.x = q.y = 0.0;
    q.radius = radius;
    q.firstRow = 0;
    q.lastRow = mRows - 1;
    return q;
  }
  // Otherwise a point that is not finite is at no finite distance; and nothing is within a
  // negative or NaN radius.
  if (!std::isfinite(x) || !std::isfinite(y) || !(radius >= 0.0f)) return q;
  q.x = x;
  q.y = y;
  q.radius = Widened(radius);
  if (q.y + q.radius < mMinY - mSlack || q.y - q.radius > mMaxY + mSlack) return q;
  if (q.x + q.radius < mMinX - mSlack || q.x - q.radius > mMaxX + mSlack) return q;
  q.firstRow = rowOf(q.y - q.radius);
  q.lastRow = rowOf(q.y + q.radius);
  return q;
}

TDUnitGrid::Span TDUnitGrid::rowSpan(const Query& q, int row) const {
  // The row holds positions from its lower bound (the first: from the least y) up to the
  // next row's (the last: up to the largest y), give or take the slack.
  const double low = row == 0 ? mMinY : mMinY + static_cast<double>(row) * mCell;
  const double high = row == mRows - 1 ? mMaxY : mMinY + static_cast<double>(row + 1) * mCell;
  const double dy = std::max({0.0, low - mSlack - q.y, q.y - high - mSlack});
  if (dy > q.radius) return {};
  // The widest the disc gets within the row.
  const double half = std::sqrt(q.radius * q.radius - dy * dy);
  if (q.x + half < mMinX - mSlack || q.x - half > mMaxX + mSlack) return {};
  const std::size_t first = static_cast<std::size_t>(row) * static_cast<std::size_t>(mCols);
  const int c0 = colOf(q.x - half - mSlack);
  const int c1 = colOf(q.x + half + mSlack);
  return {mCellStart[first + static_cast<std::size_t>(c0)], mCellStart[first + static_cast<std::size_t>(c1) + 1]};
}

void TDUnitIndex::beginPass() {
  mInPass = true;
  mGridMade = mBlockersMade = mHurtMade = false;
}

void TDUnitIndex::endPass() {
  mInPass = false;
  mGridMade = mBlockersMade = mHurtMade = false;
}

const std::vector<TDUnit*>& TDUnitIndex::blockers(const UnitList& units) {
  if (!mInPass || !mBlockersMade || mBlockersBuilt != units.size()) {
    mBlockers.clear();
    for (const auto& unit : units) {
      const TDUnitProto* proto = unit->proto();
      if (proto && proto->blocktower) mBlockers.push_back(unit.get());
    }
    mBlockersBuilt = units.size();
    mBlockersMade = mInPass;
  }
  return mBlockers;
}

const std::vector<TDUnit*>& TDUnitIndex::hurt(const UnitList& units) {
  if (!mInPass || !mHurtMade || mHurtBuilt != units.size()) {
    mHurt.clear();
    for (const auto& unit : units) {
      if (unit->health < unit->maxHealth()) mHurt.push_back(unit.get());
    }
    mHurtBuilt = units.size();
    mHurtMade = mInPass;
  }
  return mHurt;
}
