// The redraw of the centre column: from the preference, the chosen versions and what the
// centre camera has, it decides the shown kind, puts the AI image with its tags into the
// preview, switches to a newly arrived AI version, marks unseen versions on the view bar and
// hands the bar its state. Every other centre operation changes a preference and calls it.
#include "dialog/orvex_viewer_ui_p.h"

#include "ai_project/orvex_aiproject.h"
#include "dialog/orvex_main.h"
#include "i18n/orvex_i18n.h"
#include "widgets/orvex_widgets.h"

#include <QImageReader>

#include <algorithm>

namespace orvex_viewer_ui {

using orvex_i18n::tq;

namespace {

// Clears the re-entry flag however the redraw ends.
struct BusyGuard {
  bool& busy;
  explicit BusyGuard(bool& flag) : busy(flag) { busy = true; }
  ~BusyGuard() { busy = false; }
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;
};

}  // namespace

void CenterViewMixin::center_sync() {
  if (view_bar.isNull() || self().preview.isNull() || _center_busy) return;
  const BusyGuard guard(_center_busy);
  try {
    _center_sync();
  } catch (const std::exception& e) {
    detail_::log_failure("not updated", &e);
  } catch (...) {
    detail_::log_failure("not updated", nullptr);
  }
}

void CenterViewMixin::_center_sync() {
  auto& dlg = self();
  orvex_widgets::HeroPreviewBox& preview = *dlg.preview;
  ViewBar& bar = *view_bar;
  const QString viewport = QStringLiteral("viewport"), render = QStringLiteral("render"), ai = QStringLiteral("ai");

  const std::optional<Handle> h = _center_handle();
  const bool has_render = h && preview.has_render();
  const auto [cam_id, versions] = center_ai_versions(h);
  const bool has_ai = !versions.empty();
  const QMap<QString, bool> enabled{{viewport, h.has_value()}, {render, has_render}, {ai, has_ai}};
  const QMap<QString, QString> tips{
      {viewport, tq("tt_view_viewport")},
      {render, tq(has_render ? "tt_view_render" : "tt_view_render_none")},
      {ai, tq(has_ai ? "tt_view_ai" : "tt_view_ai_none")},
  };
  const std::vector<long long> numbers = detail_::version_numbers(versions);
  const long long newest = numbers.empty() ? 0 : numbers.back();

  const auto last = _center_last;
  _center_last = std::pair{h, _center_hub() ? std::optional<long long>(newest) : std::nullopt};

  // A newer version of the same camera than at the last redraw: show it.
  if (has_ai && h && last && last->first == h && last->second && newest > *last->second &&
      _center_pref != SET_KIND && !_center_edit_holds(h, newest)) {
    _center_pref = ai;
    _center_ai_v.erase(*h);
  }

  QString kind = enabled.value(_center_pref, false) ? _center_pref : viewport;
  const SetItem offer = _center_set_item();
  if (_center_pref == SET_KIND && offer.set_enabled) kind = SET_KIND;

  ViewBarState state;
  long long v = 0;
  if (has_ai) {
    v = center_ai_version(h);
    const auto at = std::find(numbers.begin(), numbers.end(), v) - numbers.begin();
    const auto count = static_cast<long long>(numbers.size());
    state.ai_text = orvex_host::fill(tq("view_ai"), {{"v", QString::asprintf("%02lld", v)}, {"n", QString::number(count)}});
    state.can_prev = at > 0;
    state.can_next = at < count - 1;
    state.steps = count > 1;
    if (kind != ai) state.can_prev = state.can_next = state.steps;
  }

  if (kind == ai) {
    orvex_center_links::CenterHub* hub = _center_hub();
    const QString path =
        hub ? QString::fromStdString(orvex_aiproject::version_path(hub->folder(), hub->data(), cam_id, v)) : QString();
    const AiTags tags = _center_ai_tags(cam_id, versions, v);
    const QSize size = path.isEmpty() ? QSize() : QImageReader(path).size();
    const QString size_caption =
        size.isValid()
            ? orvex_host::fill(tq("view_ai_caption"), {{"w", QString::number(size.width())}, {"h", QString::number(size.height())}})
            : QString();
    const bool shown = preview.set_ai(path, {tags.tags, tags.caption, size_caption}, tags.warn, tags.icon);
    if (!shown) {
      kind = viewport;  // the preference stays: the next redraw tries the image again
    } else {
      long long& seen = _center_seen_ai[*h];
      seen = std::max(seen, newest);
      if (auto* any_hub = orvex_center_links::hub_of(dlg.ai_hub.data())) any_hub->select_version(v);
    }
  }
  if (kind != ai) preview.clear_ai();
  const bool showing_ai = kind == ai;
  _center_region(showing_ai ? cam_id : std::string(), showing_ai ? v : 0);
  _center_comments(showing_ai ? cam_id : std::string(), showing_ai ? v : 0);

  if (has_ai && h) {
    const long long seen = _center_seen_ai.try_emplace(*h, newest).first->second;
    if (kind != ai && newest > seen) state.dots << ai;
  }
  preview.set_mode(kind == SET_KIND ? viewport : kind);
  _center_board_apply(kind == SET_KIND, cam_id);
  const bool held = _center_edit(h, cam_id, kind, showing_ai ? v : 0);

  state.current = kind;
  state.enabled = enabled;
  state.tips = tips;
  state.set_item = offer.set_item;
  state.set_enabled = offer.set_enabled;
  state.set_tip = offer.set_tip;
  // The bar may have gone with a part the redraw touched.
  if (view_bar.isNull()) return;
  bar.set_state(state);
  bar.setVisible((h || kind == SET_KIND) && !held);
}

}  // namespace orvex_viewer_ui
