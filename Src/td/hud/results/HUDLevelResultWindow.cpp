/*
 * Ends a level, won or lost. The constructor winds down the map's effects, saves the result
 * through the map once, copies the scores it needs and fills the won or lost texts with zero
 * counts. update then runs a phase machine: grow for a quarter second, count the kills, count the
 * life bonus, then count the total, a second each, with shortcuts when kills or the combo bonus
 * are zero. clock restarts at zero on every phase change. draw only fades the window in while it
 * grows; every text is set by the constructor or update.
 */
#include "Src/td/hud/results/HUDLevelResultWindow.h"

#include <algorithm>
#include <cmath>

#include "Core/Base/LogStatement.h"
#include "Core/Math/MathFunctions.h"
#include "Core/Render/Graphics.h"
#include "Src/td/data/LocalStrings.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/draw/TDParticleEffect.h"
#include "Src/td/level/TDScoreKeeper.h"

namespace {

constexpr const wchar_t* kResultLayout = L"td/ui_levelresult";
constexpr float kGrowTime = 0.25f;
constexpr float kCountTime = 1.0f;

const std::wstring& localised(const wchar_t* key) { return LocalStrings::instance().get(key); }

std::wstring modeName(int mode) {
  static constexpr const wchar_t* kModes[] = {L"diff_easy", L"diff_normal", L"diff_hard"};
  // Modes 0 to 2 map to their localised names; any other mode gives an empty name.
  return mode >= 0 && mode < 3 ? localised(kModes[mode]) : std::wstring();
}

}  // namespace

HUDLevelResultWindow::HUDLevelResultWindow(HUDBoard& board, TDMap& map, bool won)
    : HUDWindow(board, kResultLayout), mWon(won) {
  // The window starts at zero size; update grows it.
  scale = 0.0f;
  offsetX = 0.0f;
  offsetY = 0.0f;
  // Effects of both lists are only told to finish, not removed, so running particles can end on
  // their own.
  for (const auto& effect : map.effectsA) effect->setState(TDEmitter::kFinishing);
  for (const auto& effect : map.effectsB) effect->setState(TDEmitter::kFinishing);

  // Only the constructor calls this, so one result window saves one record.
  const TDMap::Outcome outcome = map.saveLevelResult();
  mStars = outcome.stars;
  // For example, two stars show star0 and star1 and hide star2; showLost hides all three again.
  for (int i = 0; i < 3; ++i) setFrameVisible(L"star" + hudInt(i), i < mStars);
  // Without an earlier record the best-score text is left as the layout has it.
  if (outcome.hadRecord) setText(L"bestScore", localised(L"game_best_score") + hudInt(outcome.bestScore));

  // Kept: the window may outlive the level it ends.
  const TDScoreKeeper& keeper = map.scoreKeeper();
  mKillScore = keeper.killScore;
  mComboBonus = keeper.comboBonus;
  // In float, as the record's health bonus: the count ends on the saved value.
  mLifeBonus = std::floor(map.lives * 100.0f);
  // A non-finite life count would otherwise carry NaN or infinity into the counted texts.
  if (!std::isfinite(mLifeBonus)) mLifeBonus = 0.0;

  // The result texts in the caption font; the title has its own.
  setFont(board.fontHandle(HUDBoard::kMain42_3));
  if (won) {
    showWon(map);
  } else {
    showLost(map);
  }

  // The pieces the window relies on; a sample layout missing one still shows the rest.
  for (const wchar_t* frame : {L"star0", L"star1", L"star2"}) {
    // These checks only log; a missing piece does not stop the window.
    const bool found = std::any_of(mFrames.begin(), mFrames.end(), [&](const auto& f) { return f->name == frame; });
    if (!found) QS_LOG(L"%s(0): the result window has no frame %s\n") << kResultLayout << frame;
  }
  for (const auto& [key, value] : mTexts) {
    if (!mTextRects.contains(key)) QS_LOG(L"%s(0): the result window has no place for the text %s\n") << kResultLayout << key;
  }
  for (const wchar_t* button : {L"done", L"restart", L"menu"}) {
    if (!findButton(button)) QS_LOG(L"%s(0): the result window has no button %s\n") << kResultLayout << button;
  }
}

void HUDLevelResultWindow::showWon(TDMap& map) {
  for (const wchar_t* frame : {L"back_lose", L"diffictly_lose", L"defeat_label", L"victory_label"})
    setFrameVisible(frame, false);
  setText(L"levelResult", localised(L"game_win"));
  // For example, episodeIndex 0 and levelIndex 4 give the localised "episode0" text, then " 1 -
  // 5".
  setText(L"levelName", localised((L"episode" + hudInt(map.episodeIndex)).c_str()) + L" " +
                            hudInt(map.episodeIndex + 1) + L" - " + hudInt(map.levelIndex + 1));
  setText(L"gameName", modeName(map.gameMode));
  setText(L"killScore", localised(L"game_kill_score") + L"0");
  // The combo bonus is paid as gold during the level and not counted: it shows as it is.
  setText(L"goldBonus", localised(L"game_combo_bonus") + hudInt(mComboBonus));
  setText(L"lifeBonus", localised(L"game_life_bonus") + L"0");
  setText(L"totalScore", localised(L"game_total_score") + L"0");
  setText(L"gems", localised(L"gems") + L": " + hudInt(map.scoreKeeper().gemsCollected));
}

void HUDLevelResultWindow::showLost(TDMap& map) {
  for (const wchar_t* frame : {L"back_win", L"diffictly", L"victory_label", L"defeat_label"})
    setFrameVisible(frame, false);
  setFrameVisible(L"diffictly_lose", true);
  setText(L"levelResult", localised(L"game_lose"));
  for (int i = 0; i < 3; ++i) setFrameVisible(L"star" + hudInt(i), false);
  setText(L"gameName", modeName(map.gameMode));
  setText(L"killScore", localised(L"game_kill_score") + L"0");
  setText(L"goldBonus", L"");
  setText(L"lifeBonus", localised(L"game_life_bonus") + L"0");
  setText(L"totalScore", localised(L"game_total_score") + L"0");
  setText(L"gems", localised(L"gems") + L": " + hudInt(map.scoreKeeper().gemsCollected));
}

const std::wstring& HUDLevelResultWindow::text(const std::wstring& key) const {
  // Returned by reference, so the empty result must outlive the call.
  static const std::wstring kNone;
  for (const auto& [k, v] : mTexts) {
    if (k == key) return v;
  }
  return kNone;
}

void HUDLevelResultWindow::count(const wchar_t* key, const wchar_t* prefix, double value, float t) {
  // Adding 0.5 before truncating rounds to nearest: a kill score of 37 at t 0.5 gives 18.5 + 0.5,
  // shown as 19.
  setText(key, localised(prefix) + hudInt(math::TruncateToInt(value * static_cast<double>(t) + 0.5)));
}

void HUDLevelResultWindow::update(float dt) {
  HUDWindow::update(dt);
  switch (phase) {
    case kGrowing:
      // A long first frame would overshoot the full size.
      scale = std::min(scale + dt * 4.0f, 1.0f);
      if (clock > kGrowTime) {
        phase = kKills;
        clock = 0.0f;
      }
      break;
    case kKills:
      // Pins the full size and position for the whole counting, whatever growth left behind.
      offsetY = 0.0f;
      scale = 1.0f;
      // No kills: the kill text stays at its zero and the next phase starts at once.
      if (mKillScore == 0) {
        phase = kNoKills;
        clock = 0.0f;
      }
      break;
    case kNoKills:
      // A zero combo bonus moves straight on to the life bonus on the next update; otherwise this
      // phase lasts a second.
      if (mComboBonus == 0) {
        phase = kLives;
        clock = 0.0f;
      }
      break;
    default:
      break;
  }
  // Each count runs over one second and ends on its full value.
  const float t = std::min(clock, kCountTime);
  // The count runs before next in each case, so the frame that changes phase has already shown the
  // full value at t 1.
  auto next = [this](int after) {
    if (clock > kCountTime) {
      phase = after;
      clock = 0.0f;
    }
  };
  switch (phase) {
    case kKills:
      count(L"killScore", L"game_kill_score", mKillScore, t);
      next(kLives);
      break;
    case kNoKills:
      // With no kills the combo line is emptied while this phase lasts.
      setText(L"goldBonus", L"");
      next(kLives);
      break;
    case kLives:
      count(L"lifeBonus", L"game_life_bonus", mLifeBonus, t);
      next(kTotal);
      break;
    case kTotal:
      // For example, a life bonus of 300 and kills of 1200 count up to 1500; the combo bonus is
      // not part of it.
      count(L"totalScore", L"game_total_score", mLifeBonus + mKillScore, t);
      next(kDone);
      break;
    default:
      break;
  }
}

void HUDLevelResultWindow::draw(render::Graphics& graphics) {
  // The alpha rises twice as fast as the clock: 0.1 s gives 0.2. Outside growing the window is
  // opaque.
  const float alpha = phase == kGrowing ? std::min(clock * 2.0f, 1.0f) : 1.0f;
  graphics.SetColorRGBA(1.0f, 1.0f, 1.0f, alpha);
  HUDWindow::draw(graphics);
  // The colour is reset so later drawing is not faded.
  graphics.SetColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
}
