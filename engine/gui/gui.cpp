/*
 * Turns pointer presses and releases into button clicks. update() remembers the pressed button
 * between frames, button_at() maps a pixel to a button, and hit() and hit_in() search the object
 * trees for it. Pixels are converted once per canvas in hit(); the search below that works in
 * canvas units.
 */
#include "engine/gui/gui.h"

#include "engine/gui/button.h"
#include "engine/gui/canvas.h"
#include "engine/gui/gui_tweens.h"
#include "engine/gui/image.h"
#include "engine/gui/rect.h"
#include "engine/gui/text.h"
#include "engine/input/input.h"

namespace eng {
namespace {

bool takes_pointer(const GameObject& o) {
  if (const Image* i = o.get<Image>(); i && i->is_live() && i->raycast_target) return true;
  if (const Text* t = o.get<Text>(); t && t->is_live() && t->raycast_target) return true;
  if (const Button* b = o.get<Button>(); b && b->is_live()) return true;
  return false;
}

}  // namespace

Gui::Gui(World& world, const Content& content)
    : world_(world), pictures_(content, world.log()), buffers_(std::make_shared<TypewriterBuffers>()) {
  canvases_.reserve(16);
}

Gui::Gui(World& world, std::shared_ptr<const ContentSource> pictures)
    : world_(world), pictures_(std::move(pictures), world.log()), buffers_(std::make_shared<TypewriterBuffers>()) {
  canvases_.reserve(16);
}

Gui::~Gui() = default;

void Gui::install() {
  Services& s = world_.services();
  s.set<Gui>(this);
  s.set<ScreenLocator>(this);
  s.set<Pictures>(&pictures_);
  s.set<TypewriterBuffers>(buffers_.get());
  // The hook captures `this`, so the Gui must stay alive and in place for as long as the World
  // runs its input phase.
  world_.add_phase_hook(Phase::input, [this](World& w) {
    if (const Input* in = w.services().get<Input>()) update(*in);
  });
}

void Gui::update(const Input& input) {
  // Press is handled before release, so a tap that starts and ends within one frame still clicks.
  if (input.pointer_went_down()) pressed_ = button_at(input.pointer_position());
  if (input.pointer_went_up()) {
    Button* b = pressed_.get();
    // Cleared before the click runs, so handlers see pressed() as null and a release elsewhere
    // forgets the press.
    pressed_ = {};
    // The release must land on the same button, still clickable and still on top.
    if (b && button_at(input.pointer_position()) == b) (void)b->click();  // unclickable now: nothing runs
  }
}

GameObject* Gui::hit_in(GameObject& o, glm::vec2 p) const {
  // Children are searched without first testing this object's box, so a child sticking out of its
  // parent can still be hit; an inactive child drops its whole subtree.
  for (std::size_t i = o.child_count(); i-- > 0;) {
    GameObject* ch = o.child(i);
    if (!ch || !ch->active_self()) continue;
    if (GameObject* h = hit_in(*ch, p)) return h;
  }
  if (!takes_pointer(o)) return nullptr;
  std::optional<Box> box;
  if (const Rect* r = o.get<Rect>())
    box = r->canvas_box();
  else if (const Canvas* c = o.get<Canvas>(); c && c->is_root())
    box = Box{{0.0f, 0.0f}, c->size()};
  return box && box->contains(p) ? &o : nullptr;
}

GameObject* Gui::hit(glm::vec2 pixel) const {
  live_canvases(world_, canvases_);
  // Highest order first; at equal order the later one is drawn above.
  for (std::size_t i = canvases_.size(); i-- > 0;) {
    const Canvas& c = *canvases_[i];
    const float s = c.scale_factor();
    // Flips y and divides by the scale: at factor 2 on a 1920-pixel-high screen, pixel (200, 1720)
    // becomes (100, 100).
    const glm::vec2 point{pixel.x / s, (c.screen().y - pixel.y) / s};
    if (GameObject* h = hit_in(c.object(), point)) return h;
  }
  return nullptr;
}

Button* Gui::button_at(glm::vec2 pixel) const {
  // A disabled Button is passed over, but the first enabled one ends the climb even when not
  // clickable, so its click never falls through to a button further up.
  for (GameObject* o = hit(pixel); o; o = o->parent())
    if (Button* b = o->get<Button>(); b && b->enabled()) return b->clickable() ? b : nullptr;
  return nullptr;
}

std::optional<glm::vec2> Gui::screen_centre(const GameObject& o) const {
  if (const Rect* r = o.get<Rect>()) {
    std::optional<Box> b = r->screen_box();
    if (b) return b->centre();
    return std::nullopt;
  }
  if (const Canvas* c = o.get<Canvas>(); c && c->is_root()) return c->screen() * 0.5f;
  return std::nullopt;
}

}  // namespace eng
