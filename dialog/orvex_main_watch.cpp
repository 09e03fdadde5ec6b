// The dialog as the render watcher sees it: the status line, the plug-in's own render flag, the
// listed cameras, and the thumbnail and list controllers' operations a taken render needs.
#include "dialog/orvex_main.h"

#include "scene/orvex_maxrender.h"

#include <QString>

namespace orvex_main {
namespace {

namespace mr = orvex_maxrender;

class RenderWatchPart final : public QObject,
                              public mr::WatchHost,
                              private mr::TestRenderRecorder,
                              private mr::RecipeLister {
 public:
  explicit RenderWatchPart(OrvexDialog& dialog) : QObject(&dialog), dialog_(dialog) {}
  // A dialog destroyed without closing takes its watcher along: nothing is left registered
  // that reports to it.
  ~RenderWatchPart() override {
    if (mr::W_().host_view == this) mr::stop();
  }

  QObject* watch_object() override { return &dialog_; }
  void show_status(const std::string& text) override { dialog_.show_status(QString::fromStdString(text)); }
  bool show_status_link(const std::string& text, std::function<void()> action) override {
    return dialog_.show_status_link(QString::fromStdString(text), std::move(action));
  }
  std::optional<bool> esc_render() override { return dialog_._esc_render; }
  std::map<std::int64_t, Json> camera_cards() override {
    std::map<std::int64_t, Json> out;
    for (const auto& [handle, card] : dialog_._camera_cards)
      if (card) out.emplace(handle, card->_payload);
    return out;
  }
  mr::TestRenderRecorder* thumbnail_controller() override { return dialog_.thumbnail_controller ? this : nullptr; }
  mr::RecipeLister* camera_list_controller() override { return dialog_.camera_list_controller() ? this : nullptr; }
  // Only a panel that shows the render source answers; any other prompt panel answers none.
  mr::RenderSourcePanel* ai_prompt() override { return dynamic_cast<mr::RenderSourcePanel*>(dialog_.ai_prompt.data()); }

 private:
  std::string _test_render_folder(mr::WatchHost&) override {
    return ctl::ThumbnailController::_test_render_folder(dialog_);
  }
  void note_test_render(mr::WatchHost&, std::int64_t handle, const std::string& path, double seconds,
                        const std::string& by) override {
    ctl::ThumbnailController::note_test_render(dialog_, handle, path, Json(seconds), by);
  }
  bool has_recipe(const Json& camera) override { return ctl::CameraListController::has_recipe(camera); }

  OrvexDialog& dialog_;
};

}  // namespace

QObject* OrvexDialog::make_render_watch_part(OrvexDialog& dialog) { return new RenderWatchPart(dialog); }

}  // namespace orvex_main
