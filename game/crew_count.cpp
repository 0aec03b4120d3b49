/*
 * Keeps a badge with the crew's size over the gun and animates it when the size changes. Each
 * frame on_update shows or hides the badge, rewrites the number if it moved and then repositions
 * the badge. gate_passed does the same work at once and adds the larger pop and a flying label.
 * Both go through refresh, whose `shown` value records what has already been announced, so a
 * change is popped by whichever of the two sees it first.
 */
#include "game/crew_count.h"

#include "engine/content/registry.h"
#include "engine/core/game_object.h"
#include "engine/gui/canvas.h"
#include "engine/gui/gui_tweens.h"
#include "engine/gui/rect.h"
#include "engine/gui/text.h"
#include "engine/render/camera.h"
#include "engine/tween/tweens.h"
#include "game/count_text.h"
#include "game/gun_controller.h"
#include "game/player_controller.h"

#include <algorithm>

namespace crewgun {

CrewCount* CrewCount::instance = nullptr;

namespace {

constexpr std::size_t kLabelRoom = 40;  // any count text or gate label, in bold tags

// Bold reads at phone size where the plain strokes are a pixel thin.
void write_bold(eng::Text& label, std::string_view s) {
  // The two tags take 3 + 4 = 7 characters, so at most 33 of the text fit the 40 reserved and the
  // buffer never has to grow.
  label.text.assign("<b>");
  label.text.append(s.substr(0, kLabelRoom - 7));
  label.text.append("</b>");
}

bool is_loss(std::string_view op_text) { return op_text.starts_with('-'); }

}  // namespace

void CrewCount::reflect(eng::Registry& registry) {
  registry.component<CrewCount>("CrewCount")
      .field("badge", &CrewCount::badge)
      .field("count_txt", &CrewCount::count_txt)
      .field("flyers", &CrewCount::flyers)
      .field("camera", &CrewCount::camera)
      .field("height", &CrewCount::height)
      .field("pop_scale", &CrewCount::pop_scale)
      .field("nudge_scale", &CrewCount::nudge_scale)
      .field("pop_time", &CrewCount::pop_time)
      .field("fly_rise", &CrewCount::fly_rise)
      .field("fly_time", &CrewCount::fly_time)
      .field("gain_colour", &CrewCount::gain_colour)
      .field("loss_colour", &CrewCount::loss_colour)
      .field("shown", &CrewCount::shown);
}

void CrewCount::on_create() {
  instance = this;
  if (eng::Text* t = count_txt.get()) t->text.reserve(kLabelRoom);
  for (const auto& f : flyers)
    if (eng::Text* t = f.get()) {
      t->text.reserve(kLabelRoom);
      t->object().set_active(false);
    }
  show(false);
}

void CrewCount::on_destroy() {
  if (instance == this) instance = nullptr;
}

PlayerController* CrewCount::running() {
  PlayerController* p = PlayerController::instance;
  return p && p->game_run ? p : nullptr;
}

void CrewCount::on_update() {
  const PlayerController* player = running();
  show(player != nullptr);
  if (!player) return;
  if (refresh(*player)) pop(nudge_scale);
  follow(*player);
}

void CrewCount::gate_passed(std::string_view op_text) {
  const PlayerController* player = running();
  if (!player) return;
  show(true);
  // Brings `shown` up to date, so the next on_update finds no change and does not replace this pop
  // with the smaller nudge. This needs the player's count to be changed before the call.
  refresh(*player);
  follow(*player);
  pop(pop_scale);
  fly(op_text);
}

void CrewCount::show(bool on) {
  eng::GameObject* b = badge.get();
  if (b && b->active_self() != on) b->set_active(on);
}

bool CrewCount::refresh(const PlayerController& player) {
  const int c = std::max(player.count_stickman, 0);
  eng::Text* t = count_txt.get();
  // The first frame of a run writes the text even when the count has not moved.
  if (c == shown && t && !t->text.empty()) return false;
  // False when only an empty label was filled in: the text is written, but the caller gets no
  // reason to pop.
  const bool changed = c != shown;
  shown = c;
  CountTextBuffer buf;
  if (t) write_bold(*t, count_text(c, buf));
  return changed;
}

void CrewCount::follow(const PlayerController& player) {
  eng::GameObject* b = badge.get();
  eng::Rect* rect = b ? b->get<eng::Rect>() : nullptr;
  const eng::Camera* cam = camera.get();
  const eng::Canvas* canvas = b ? eng::Canvas::root_of(*b) : nullptr;
  if (!rect || !cam || !canvas) return;
  const GunController* gun = player.current_gun();
  const glm::vec3 at = (gun ? gun->transform().position() : player.transform().position()) + glm::vec3(0.0f, height, 0.0f);
  const glm::vec2 screen = canvas->screen();
  const glm::vec3 px = cam->world_to_screen(at, screen);
  if (px.z <= 0.0f) return;  // behind the camera: stay where it was
  const std::optional<eng::Box> box = rect->canvas_box();
  if (!box) return;
  // Canvas units run from the bottom-left corner, y up; pixels from the top-left, y down.
  const float f = canvas->scale_factor();
  // With a scale factor of 2 on a screen 1000 pixels high, pixel (300, 200) becomes canvas point
  // (150, 400).
  const glm::vec2 want{px.x / f, (screen.y - px.y) / f};
  const glm::vec2 pivot = box->min + box->size() * rect->pivot;
  // Moving by the remaining distance, instead of assigning the target, gives the right place
  // whatever the rect's anchors are.
  rect->anchored_position += want - pivot;
}

void CrewCount::pop(float scale) {
  eng::GameObject* b = badge.get();
  eng::Tweens* tweens = eng::Tweens::of(world());
  if (!b || !tweens) return;
  // A pop still running would go on writing the scale against the new one.
  tweens->kill(b->id());
  b->transform.local_scale = glm::vec3(scale, scale, 1.0f);
  tweens->scale(*b, glm::vec3(1.0f), pop_time).ease(eng::Ease::out_back);
}

void CrewCount::fly(std::string_view op_text) {
  if (flyers.empty() || op_text.empty()) return;
  // The modulo is repeated here because `flyers` is a public list and may have become shorter
  // since the index was stored.
  eng::Text* t = flyers[next_flyer_ % flyers.size()].get();
  next_flyer_ = (next_flyer_ + 1) % flyers.size();
  eng::Rect* rect = t ? t->object().get<eng::Rect>() : nullptr;
  eng::Tweens* tweens = eng::Tweens::of(world());
  if (!rect || !tweens) return;
  eng::GameObject& o = t->object();
  // With few flyers a label can be taken again in mid-flight; its earlier fade, left running,
  // would hide it during the new flight.
  tweens->kill(o.id());
  write_bold(*t, op_text);
  // Setting the whole colour also brings back the alpha that the previous fade took to 0.
  t->color = is_loss(op_text) ? loss_colour : gain_colour;
  rect->anchored_position.y = 0.0f;
  o.transform.local_scale = glm::vec3(0.6f, 0.6f, 1.0f);
  o.set_active(true);
  tweens->scale(o, glm::vec3(1.0f), 0.2f).ease(eng::Ease::out_back);
  eng::gui_tween::anchor_move_y(*rect, fly_rise, fly_time).ease(eng::Ease::out_cubic);
  eng::World* w = &world();
  // The callback holds the id and not the object, which may be destroyed before the fade ends.
  const eng::ObjectId id = o.id();
  eng::gui_tween::fade(*t, 0.0f, fly_time).ease(eng::Ease::in_cubic).on_complete([w, id] {
    if (eng::GameObject* done = w->resolve(id)) done->set_active(false);
  });
}

}  // namespace crewgun
