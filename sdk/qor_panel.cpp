/*
 * Dresses a compliance panel for the channel the ad manager reports. Adapt turns the channel into
 * an entry of `configs` through ConfigIndex, reads that record with the derived type's LoadConfig
 * into `config`, and hands it to Apply, which sets pictures, size, scale and text. ApplyMargins
 * works from the stored `config`, so it has an effect only after an Adapt that read a record.
 */
#include "sdk/qor_panel.h"

#include "engine/content/content.h"
#include "engine/device/device.h"
#include "engine/gui/rect.h"
#include "sdk/qor_global.h"

namespace crewgun {

namespace {
constexpr const char* tools_name = "QorTools";
}

// These numbers are positions in the lists that panel templates author, so changing one means
// reordering the `configs` of each template with it.
std::optional<std::size_t> QorPanel::ConfigIndex(QorType::Channel channel) {
  using enum QorType::Channel;
  switch (channel) {
    case MOBREL:
      return 0;
    case TARVIN:
      return 1;
    case LUSKAR:
      return 2;
    case FENDRA:
      return 3;
    case P_GANTE:
      return 4;
    default:
      return std::nullopt;  // NONE, QUENDA, P_SORVI
  }
}

// The screen decides only the orientation, and a square one counts as portrait. On a canvas 1000
// wide in portrait, a picture 500 wide gives 0.8 * 1000 / 500 = 1.6, while one 800 wide or more
// gives nullopt. The test against zero keeps an unsized picture from dividing by zero.
std::optional<float> QorPanel::FitScale(glm::vec2 screen, glm::vec2 canvas, glm::vec2 image) {
  if (screen.x > screen.y) {
    if (image.y > 0.0f && image.y < 0.85f * canvas.y) return 0.85f * canvas.y / image.y;
  } else if (image.x > 0.0f && image.x < 0.8f * canvas.x) {
    return 0.8f * canvas.x / image.x;
  }
  return std::nullopt;
}

void QorPanel::Adapt() {
  const QorType::Channel channel = QorGlobal::GetChannel(world());
  // Done before the early returns, so a panel that keeps its template look survives scene loads
  // too.
  world().keep_across_loads(object());
  const auto index = ConfigIndex(channel);
  if (!index) return;  // a channel without records: the template's look
  const std::string where = std::string(PanelName()) + " \"" + object().name + "\": ";
  const std::string channel_name = QorType::ChannelName(channel);
  // The size is compared first because a short list must not be indexed; an entry with an empty
  // path counts as missing.
  if (*index >= configs.size() || !configs[*index]) {
    log().warn(where + "no record for channel " + channel_name + " (configs entry " + std::to_string(*index) + " of " +
               std::to_string(configs.size()) + "); the panel keeps its template look");
    return;
  }
  auto* loader = services().get<eng::Content>();
  if (!loader) {
    log().error(where + "no resource loader for the record \"" + configs[*index].path + "\"");
    return;
  }
  config = LoadConfig(*loader, configs[*index].path);
  if (!config) {
    log().warn(where + "the record \"" + configs[*index].path + "\" for channel " + channel_name +
               " could not be read; the panel keeps its template look");
    return;
  }
  Apply(*config);
}

void QorPanel::Apply(const QorPanelConfig& c) {
  // The picture is set and sized before anything is measured, since FitScale needs the size of the
  // picture that will be shown. A record without a picture keeps the template's.
  if (eng::Image* image = panel.get()) {
    if (c.panel) image->picture = c.panel;
    (void)image->set_native_size();  // a picture without a size keeps the template's size
    const auto* device = services().get<eng::Device>();
    const glm::vec2 screen = device ? glm::vec2(device->screen) : glm::vec2(eng::Device{}.screen);
    const eng::GameObject* tools = world().find(tools_name);
    const eng::Rect* canvas = tools ? tools->get<eng::Rect>() : nullptr;
    const eng::Rect* rect = image->object().get<eng::Rect>();
    if (!canvas) {
      log().warn(std::string(PanelName()) + ": no \"QorTools\" canvas to measure; the panel is shown at its own size");
    } else if (rect) {
      // The panel is not on a canvas yet (the tools adopt it after its creation), so its size is
      // read from its own rectangle: with the anchors together, the size delta is the size.
      const glm::vec2 size = rect->anchor_min == rect->anchor_max ? rect->size_delta : rect->size();
      if (auto s = FitScale(screen, canvas->size(), size)) image->transform().local_scale = {*s, *s, 0.0f};
    }
  }
  if (eng::Text* label = content.get()) {
    label->color = c.color == QorWordColor::WHITE ? glm::vec4(1.0f) : glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    label->rich_text = false;  // the record's text is shown as typed
    label->set_text(c.content);
  }
  if (eng::Image* button = close.get()) {
    if (c.close) button->picture = c.close;
    (void)button->set_native_size();  // a picture without a size keeps the template's size
  }
}

void QorPanel::ApplyMargins(eng::GameObject* target) const {
  if (!config || !target) return;
  auto* rect = target->get<eng::Rect>();
  if (!rect) return;
  // Offsets count from the anchors, hence the minus signs on the upper-right corner. With anchors
  // at the corners of a parent 600 wide, left 40 and right 40 leave an area 520 wide.
  rect->set_offset_max({-float(config->right), -float(config->top)});
  rect->set_offset_min({float(config->left), float(config->bottom)});
}

void QorPanel::ClosePanel() {
  log().info("ccc");
  object().set_active(false);
}

}  // namespace crewgun
