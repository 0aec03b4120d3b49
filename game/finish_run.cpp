#include "game/finish_run.h"

#include "engine/core/game_object.h"
#include "engine/gui/text_mesh.h"
#include "game/breakable_obstacle.h"
#include "game/player_controller.h"
#include "ui/ui_manager.h"

namespace crewgun {

void end_run_at_finish(PlayerController& player, eng::GameObject& touched) {
  player.game_run = false;
  if (auto* block = touched.get<BreakableObstacle>()) {
    if (auto* label = block->txt_count.get()) label->set_enabled(false);
    if (eng::GameObject* model = touched.child(0)) model->set_active(false);
    if (eng::GameObject* stack = block->money_finish.get()) stack->set_active(false);
  }
  player.final_lose();
  if (auto* ui = UiManager::instance) ui->show_win();
}

}  // namespace crewgun
