// The dialog's parts the test-render row reaches: the AI prompt panel, the thumbnail and batch
// controllers and the single test render.
#include "dialog/orvex_main.h"
#include "dialog/orvex_testrow_p.h"

#include "core/orx_error.h"
#include "foundation/orvex_log.h"

namespace orvex_testrow::detail {

std::string one_line(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (text[i] == '\n' || text[i] == '\r') out += " | ";
    else out += text[i];
  }
  return out;
}

std::string one_line(const std::exception& e) { return one_line(std::string_view(e.what())); }

void log_current(std::string_view prefix) noexcept {
  try {
    throw;
  } catch (const std::exception& e) {
    orvex_log::_err(std::string(prefix) + one_line(e));
  } catch (...) {
    orvex_log::_err(std::string(prefix) + "unknown failure");
  }
}

namespace {

orvex_main::OrvexDialog* main_of(Host& host) { return dynamic_cast<orvex_main::OrvexDialog*>(&host); }

orvex_main::OrvexDialog& need_main(Host& host) {
  auto* d = main_of(host);
  if (!d) throw orx::TypeError("the test-render row needs the main dialog");
  return *d;
}

}  // namespace

QObject* panel_of(Host& host) {
  auto* layout = dynamic_cast<orvex_layout::DialogLayoutMixin*>(&host);
  return layout ? layout->ai_prompt.data() : nullptr;
}

std::optional<Json> noted_render(Host& host, std::optional<Handle> handle) {
  auto* d = main_of(host);
  if (!d || !d->thumbnail_controller || !handle) return std::nullopt;
  return orvex_controllers::ThumbnailController::test_render_entry(host, *handle);
}

std::optional<Handle> handle_or_selected(Host& host, const Json& cam) {
  if (auto h = orvex_host::handle_of(cam)) return h;
  return host._selected_cam_handle;
}

Json run_single(Host& host, const Json& cam) { return need_main(host)._run_test_render(cam); }

void stop_single(Host& host) {
  auto& d = need_main(host);
  if (!d.batch_controller) throw orx::RuntimeError("the dialog has no batch controller");
  d.batch_controller->stop_test_render(host);
}

void quick_export(Host& host) {
  auto* layout = dynamic_cast<orvex_layout::DialogLayoutMixin*>(&host);
  if (!layout) throw orx::TypeError("quick export needs the main dialog");
  layout->_on_batch_capture_clicked();
}

}  // namespace orvex_testrow::detail
