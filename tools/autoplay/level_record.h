// LevelRecord: one level of a campaign, as the campaign table writes it (one CSV row per level).
#pragma once

#include <string>
#include <vector>

namespace crewgun::autoplay {

struct LevelRecord {
  int level = 0;            ///< the level's number in the campaign (1, 2, ...; past 20 the cycle)
  int layout = 0;           ///< the shipped level it plays (1..20)
  bool won = false;
  int tries = 0;            ///< runs played on it, the winning one included
  double seconds = 0;       ///< game time of all its runs, menus and panels included
  double run_seconds = 0;   ///< game time of the last run, play to its end
  int coins_before = 0;     ///< stored coins on reaching the level's main screen
  int coins_spent = 0;      ///< on upgrades before its runs
  int coins_earned = 0;     ///< pick-ups, finish rows, bonus and spin, over all its runs
  int coins_after = 0;      ///< stored coins when the next level's screen comes
  int crew_at_finish = 0;   ///< crew when the last run ended (0 when lost)
  int damage_level = 1, range_level = 1, stickman_level = 1;  ///< upgrade levels it was played with
  int damage = 1, range = 20, crew_stored = 1;                ///< the stored values they give
  int videos = 0;           ///< upgrades taken by video before its runs
  int block_min = 0, block_max = 0;  ///< the numbered blocks' health range (base .. 2 base - 1)
  double gun_dps = 0;       ///< the gun's damage a second at the run's start: shots a second x (its damage + stored)
  int spin_payout = 0;      ///< what the win's bonus spin (or its decline) paid
  int hazards_touched = 0;  ///< hazards and whole blocks run into before the finish line, over all its runs
};

}  // namespace crewgun::autoplay
