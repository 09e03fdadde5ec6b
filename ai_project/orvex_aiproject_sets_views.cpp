// Set views: the image sets of a project as every window shows them (members, lead, key
// image, display name, borders, join offers and one status word), and the key of a set pair.
#include "ai_project/orvex_aiproject_p.h"

#include "core/orx_text.h"

#include <map>
#include <unordered_map>

namespace orvex_aiproject {
namespace {

using detail::text_at;

struct View {
  std::string key;
  std::vector<std::string> cams;  // building order, then member order
  Json record;
  Json out;
  std::string fold_name;
};

}  // namespace

Json spaces(const Json& data, const Json& names) {
  const Json& cameras = field(data, "cameras");
  const Json& stored = field(data, "spaces");
  const bool named_map = names.is_object() && !names.empty();
  auto label_of = [&](const std::string& id) {
    if (named_map)
      if (const Json& n = field(names, id); n.is_string() && !n.get<std::string>().empty()) return n.get<std::string>();
    return text_at(field(cameras, id), "name");
  };

  // Shown cameras and their groups, in building order.
  std::vector<View> views;
  std::unordered_map<std::string, std::size_t> view_of_key;
  std::vector<std::pair<std::string, std::size_t>> shown;  // camera id, view index
  if (cameras.is_object())
    for (const auto& [id, cam] : cameras.items()) {
      if (!names.is_null() && !(names.is_object() && names.contains(id)) && !sample_key(data, id)) continue;
      const std::string room = text_at(cam, "room");
      const std::string key = !room.empty() && field(stored, room).is_object() ? room : id;
      auto [it, fresh] = view_of_key.emplace(key, views.size());
      if (fresh) views.push_back({key, {}, Json(), Json(), ""});
      views[it->second].cams.push_back(id);
      shown.emplace_back(id, it->second);
    }

  std::unordered_map<std::string, std::string> folded_labels;
  for (const auto& [id, v] : shown) folded_labels[id] = detail::casefold(label_of(id));
  auto anchor_of = [&](const std::string& id) { return _int(field(field(cameras, id), "anchor"), 0, LLONG_MIN); };

  for (View& view : views) {
    std::stable_sort(view.cams.begin(), view.cams.end(),
                     [&](const std::string& a, const std::string& b) { return folded_labels[a] < folded_labels[b]; });
    const Json& rec = field(stored, view.key);
    view.record = rec.is_object() ? rec : Json{{"name", ""}, {"lead", ""}, {"by", "auto"}};
    // Lead.
    std::string lead = text_at(view.record, "lead");
    if (std::find(view.cams.begin(), view.cams.end(), lead) == view.cams.end()) {
      lead.clear();
      for (const std::string& c : view.cams)
        if (anchor_of(c) != 0) {
          lead = c;
          break;
        }
    }
    if (lead.empty()) {
      std::vector<std::pair<std::string, std::size_t>> kinds;  // kind, count, in order first met
      std::vector<std::string> kind_of;
      for (const std::string& c : view.cams) {
        kind_of.push_back(room_kind(Json(label_of(c))));
        if (kind_of.back().empty()) continue;
        auto it = std::find_if(kinds.begin(), kinds.end(), [&](const auto& k) { return k.first == kind_of.back(); });
        if (it == kinds.end())
          kinds.emplace_back(kind_of.back(), 1);
        else
          ++it->second;
      }
      if (!kinds.empty()) {
        const auto best = std::max_element(kinds.begin(), kinds.end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
        lead = view.cams[std::find(kind_of.begin(), kind_of.end(), best->first) - kind_of.begin()];
      } else {
        lead = view.cams.front();
      }
    }
    // Key image: the lead first, then the members.
    Json anchor = nullptr;
    if (anchor_of(lead) != 0) anchor = Json::array({lead, anchor_of(lead)});
    for (std::size_t i = 0; anchor.is_null() && i < view.cams.size(); ++i)
      if (anchor_of(view.cams[i]) != 0) anchor = Json::array({view.cams[i], anchor_of(view.cams[i])});
    const std::string stored_name = text_at(view.record, "name");
    std::string name = stored_name;
    if (name.empty()) {
      std::vector<std::string> labels;
      for (const std::string& c : view.cams) labels.push_back(label_of(c));
      name = kind_name(labels);
      if (name.empty()) name = label_of(lead);
    }
    Json& out = view.out;
    out = Json::object();
    out["key"] = view.key;
    out["name"] = name;
    out["named"] = !stored_name.empty();
    out["cams"] = view.cams;
    out["lead"] = lead;
    out["anchor"] = anchor;
    out["adjacent"] = Json::array();
    out["join"] = Json::array();
    out["auto"] = text_at(view.record, "by") != "user";
    out["status"] = "";
    out["look_changed"] = !anchor.is_null() && anchor_look_changed(data, anchor[0].get<std::string>());
  }

  // Borders, join offers and status.
  std::set<std::string> skip;
  if (const Json& js = field(data, "join_skip"); js.is_array())
    for (const Json& k : js) skip.insert(text_or_empty(k));
  for (std::size_t s = 0; s < views.size(); ++s) {
    View& view = views[s];
    std::set<std::string> border, same;
    for (const std::string& c : view.cams)
      for (const auto& [o, t] : shown) {
        if (t == s) continue;
        const std::string level = relation_level(data, relation(data, c, o));
        if (level.empty()) continue;
        border.insert(views[t].key);
        if (level == "same") same.insert(views[t].key);
      }
    Json& out = view.out;
    out["adjacent"] = Json(std::vector<std::string>(border.begin(), border.end()));
    Json join = Json::array();
    if (out["auto"] == true)
      for (const std::string& t : same)
        if (views[view_of_key[t]].out["auto"] == true && !skip.count(pair_key(view.key, t))) join.push_back(t);
    out["join"] = std::move(join);
    bool stale = false, undrawn = false;
    for (const std::string& c : view.cams) {
      const std::string answer = camera_status(data, c, out);
      stale = stale || answer == "stale" || answer == "no_ref";
      undrawn = undrawn || answer == "none";
    }
    out["status"] = out["anchor"].is_null()   ? "no_anchor"
                    : out["look_changed"] == true ? "look"
                    : stale                   ? "stale"
                    : undrawn                 ? "todo"
                                              : "ok";
  }

  // Numbers for repeated derived names: larger sets keep the plain name.
  std::map<std::string, int> tally;
  for (const View& v : views)
    if (v.out["named"] == true) tally[detail::casefold(v.out["name"].get<std::string>())] = 1;
  std::vector<View*> unnamed;
  for (View& v : views)
    if (v.out["named"] != true) unnamed.push_back(&v);
  std::stable_sort(unnamed.begin(), unnamed.end(), [](const View* a, const View* b) { return a->cams.size() > b->cams.size(); });
  for (View* v : unnamed) {
    const int n = ++tally[detail::casefold(v->out["name"].get<std::string>())];
    if (n > 1) v->out["name"] = v->out["name"].get<std::string>() + " " + std::to_string(n);
  }

  // Display order: stored sets in stored order, then unstored sets by name.
  std::unordered_map<std::string, std::size_t> position;
  std::size_t stored_count = 0;
  if (stored.is_object())
    for (const auto& [sid, rec] : stored.items()) position.emplace(sid, stored_count++);
  for (View& v : views) v.fold_name = detail::casefold(v.out["name"].get<std::string>());
  std::stable_sort(views.begin(), views.end(), [&](const View& a, const View& b) {
    const auto pa = position.count(a.key) ? position[a.key] : stored_count;
    const auto pb = position.count(b.key) ? position[b.key] : stored_count;
    return pa != pb ? pa < pb : a.fold_name < b.fold_name;
  });
  Json list = Json::array();
  for (View& v : views) list.push_back(std::move(v.out));
  return list;
}

}  // namespace orvex_aiproject
