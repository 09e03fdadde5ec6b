// The card gallery: the scene's cameras as camera cards, in a list and in a grid, per language.
#include "app/card_gallery.h"

#if __has_include("scene/orvex_camera.h")
#define ORX_APP_HAS_SCENE_CAMERAS 1
#include "core/orx_json.h"
#include "i18n/orvex_i18n.h"
#include "scene/orvex_camera.h"
#include "scene/orvex_thumbnail.h"
#include "standin/standin.h"
#include "ui_base/orvex_data.h"
#include "widgets/orvex_widgets.h"

#include <QBoxLayout>
#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>
#endif

namespace orx_app {

#ifndef ORX_APP_HAS_SCENE_CAMERAS

bool card_gallery_available() { return false; }
QWidget* make_card_gallery(standin::Scene&) { return nullptr; }

#else

namespace {

namespace W = orvex_widgets;
namespace D = orvex_data;
using orx::Json;

constexpr int kListW = 250;  // narrow enough for the badges of a busy card to take a row of their own
constexpr int kGridW = 352;  // three tiles a row

struct Camera {
  Json record;
  QString thumbnail;
};

struct Group {
  std::string name;
  std::vector<const Camera*> cameras;
};

// The cameras by group, in the order each group first appears; cameras without a group last.
std::vector<Group> by_group(const std::vector<Camera>& cameras) {
  std::vector<Group> groups;
  Group ungrouped;
  for (const Camera& c : cameras) {
    const std::string g = orx::text_of(orx::get(c.record, "group", ""));
    if (g.empty()) {
      ungrouped.cameras.push_back(&c);
      continue;
    }
    auto it = std::find_if(groups.begin(), groups.end(), [&](const Group& x) { return x.name == g; });
    if (it == groups.end()) groups.push_back(Group{g, {}}), it = groups.end() - 1;
    it->cameras.push_back(&c);
  }
  if (!ungrouped.cameras.empty()) groups.push_back(std::move(ungrouped));
  return groups;
}

QString qs(const std::string& s) { return QString::fromStdString(s); }

// The colour of a group as the header and the cards show it ("" for none).
QString group_color(const Json& colors, const std::string& group) {
  const std::string key = orx::text_of(orx::get(colors, group, ""));
  const char* hex = D::GROUP_COLORS.get(key);
  return hex ? QString::fromLatin1(hex) : QString();
}

W::GroupHeader* header_for(const Group& g, const Json& colors) {
  const QString label = g.name.empty() ? orvex_i18n::tq("grp_none") : qs(g.name);
  auto* header = new W::GroupHeader(qs(g.name), nullptr, label);
  long long marked = 0;
  for (const Camera* c : g.cameras) marked += orx::truthy(orx::get(c->record, "checked", true)) ? 1 : 0;
  header->set_state(static_cast<long long>(g.cameras.size()), marked, false);
  header->set_texts(orvex_i18n::tq("tt_group_batch"));
  header->set_label(label);
  header->set_color(group_color(colors, g.name));
  return header;
}

W::CameraCard* card_for(const Camera& c, const QString& mode, std::optional<std::int64_t> active,
                        std::int64_t selected, const Json& colors) {
  const Json& r = c.record;
  auto* card = new W::CameraCard(qs(orx::text_of(orx::get(r, "name", ""))), qs(orx::text_of(orx::get(r, "aspect", ""))),
                                 c.thumbnail, r, mode);
  const std::optional<long long> handle = orx::py_int(orx::get(r, "handle"));
  card->set_active(handle && active && *handle == *active);
  card->set_selected(handle && *handle == selected);
  card->set_group_color(group_color(colors, orx::text_of(orx::get(r, "group", ""))));
  return card;
}

QLabel* caption(const QString& text, bool title = false) {
  auto* l = new QLabel(text);
  l->setStyleSheet(D::qss(title ? QStringLiteral("color:#e0e0e0; font-size:10pt; font-weight:bold;")
                                : QStringLiteral("color:#a0a0a0; font-size:8pt;")));
  return l;
}

// A vertical scroll area of a fixed width, tall enough to show all of its content at once when
// the screen allows (a screenshot then shows every card).
QScrollArea* scrolled(QWidget* content, int width, int slack = 0) {
  content->setObjectName(QStringLiteral("OrxGalleryPane"));
  content->setAttribute(Qt::WA_StyledBackground);
  auto* area = new QScrollArea();
  area->setWidget(content);
  area->setWidgetResizable(true);
  area->setFrameShape(QFrame::NoFrame);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setFixedWidth(D::px(width));
  const int content_w = D::px(width) - area->verticalScrollBar()->sizeHint().width();
  const int wanted = content->hasHeightForWidth() ? content->heightForWidth(content_w) : content->sizeHint().height();
  area->setMinimumHeight(std::min(wanted + slack, D::px(1000)));
  return area;
}

// One language's list and grid, built while that language is current.
QWidget* language_panel(const char* lang, const QString& title, const std::vector<Camera>& cameras,
                        const Json& colors, std::optional<std::int64_t> active, std::int64_t selected) {
  orvex_i18n::set_lang(lang);
  const std::vector<Group> groups = by_group(cameras);

  auto* list = new QWidget();
  auto* list_lay = new QVBoxLayout(list);
  list_lay->setContentsMargins(0, 0, D::px(4), 0);
  list_lay->setSpacing(D::px(3));
  W::CameraCard* picked = nullptr;
  int may_split = 0;  // cards with badges, which grow by a row when their badges split off
  for (const Group& g : groups) {
    list_lay->addWidget(header_for(g, colors));
    for (const Camera* c : g.cameras) {
      W::CameraCard* card = card_for(*c, QStringLiteral("list"), active, selected, colors);
      if (card->_selected) picked = card;
      if (card->_active || !card->_data_error_badge->isHidden() || !card->_dots->isHidden()) ++may_split;
      list_lay->addWidget(card);
    }
  }
  list_lay->addStretch(1);

  auto* grid = new QWidget();
  auto* flow = new W::FlowLayout(grid, 0, 6, true);
  for (const Group& g : groups) {
    flow->addWidget(header_for(g, colors));
    for (const Camera* c : g.cameras) flow->addWidget(card_for(*c, QStringLiteral("grid"), active, selected, colors));
  }

  auto* panel = new QWidget();
  auto* lay = new QVBoxLayout(panel);
  lay->setContentsMargins(D::px(8), D::px(8), D::px(8), D::px(8));
  lay->addWidget(caption(title, true));
  auto* columns = new QHBoxLayout();
  auto* list_col = new QVBoxLayout();
  list_col->addWidget(caption(orvex_i18n::tq("tt_view_list")));
  list_col->addWidget(scrolled(list, kListW, may_split * D::px(W::CameraCard::LIST_BADGE_ROW_H)), 1);
  // What a screen reader announces for the picked card, in this language.
  if (picked != nullptr) {
    QLabel* spoken = caption(picked->accessibleName());
    spoken->setWordWrap(true);
    spoken->setFixedWidth(D::px(kListW));
    list_col->addWidget(spoken);
  }
  auto* grid_col = new QVBoxLayout();
  grid_col->addWidget(caption(orvex_i18n::tq("tt_view_grid")));
  grid_col->addWidget(scrolled(grid, kGridW), 1);
  columns->addLayout(list_col);
  columns->addSpacing(D::px(12));
  columns->addLayout(grid_col);
  lay->addLayout(columns, 1);
  return panel;
}

// Each camera's thumbnail as the camera manager captures it: the camera's frame of the active
// viewport with its hide list applied, in the gallery's own folder.
QString capture_thumbnail(std::int64_t handle, const QDir& folder) {
  return QString::fromStdString(orvex_thumbnail::capture_camera_thumbnail(handle, folder.path().toStdString(), 800));
}

// The gallery window keeps its thumbnail folder for as long as it lives.
class Gallery : public QWidget {
 public:
  Gallery() {
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_StyledBackground);
    setObjectName(QStringLiteral("OrxCardGallery"));
  }
  QTemporaryDir folder;
};

}  // namespace

bool card_gallery_available() { return true; }

QWidget* make_card_gallery(standin::Scene&) {
  auto* gallery = new Gallery();
  gallery->setWindowTitle(QStringLiteral("Orvex camera cards"));
  const QString bg = QString::fromLatin1(D::COLORS.at("bg_main"));
  gallery->setStyleSheet(D::qss(D::DARK_STYLE() + QStringLiteral("QWidget#OrxCardGallery { background:") + bg +
                                QStringLiteral("; } QWidget#OrxGalleryPane { background:") +
                                QString::fromLatin1(D::COLORS.at("pane_list")) + QStringLiteral("; }")));

  std::vector<Camera> cameras;
  const Json listed = orvex_camera::get_scene_cameras();
  const QDir folder(gallery->folder.path());
  for (const Json& r : listed) {
    const std::optional<long long> handle = orx::py_int(orx::get(r, "handle"));
    cameras.push_back(Camera{r, handle ? capture_thumbnail(*handle, folder) : QString()});
  }
  const Json colors = orvex_camera::group_colors();
  const std::optional<std::int64_t> active = orvex_camera::get_displayed_camera_handle();
  // The first camera that is not the one on screen is picked, so both looks show.
  std::int64_t selected = -1;
  for (const Camera& c : cameras) {
    const std::optional<long long> h = orx::py_int(orx::get(c.record, "handle"));
    if (h && (!active || *h != *active)) {
      selected = *h;
      break;
    }
  }

  const std::string before = orvex_i18n::current_lang();
  auto* lay = new QHBoxLayout(gallery);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->addWidget(language_panel("vi", QStringLiteral("Tiếng Việt"), cameras, colors, active, selected));
  lay->addWidget(language_panel("en", QStringLiteral("English"), cameras, colors, active, selected));
  orvex_i18n::set_lang(before);
  return gallery;
}

#endif

}  // namespace orx_app
