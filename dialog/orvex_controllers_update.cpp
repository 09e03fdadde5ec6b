// The update controller: starts the updater's check and download jobs, takes their results in
// on the dialog's tick (reading `done` before `result`), describes the update state for the
// settings' update panel and reports failed downloads once no batch locks the dialog.
#include "dialog/orvex_controllers.h"
#include "dialog/orvex_controllers_batch_p.h"
#include "dialog/orvex_host.h"

#include "i18n/orvex_i18n.h"
#include "updater/orvex_updater.h"

namespace orvex_controllers {

using namespace batch_detail;

namespace {

UpdaterServices& overrides() {
  static UpdaterServices s;
  return s;
}

template <class F>
F pick(const F& over, F fallback) {
  return over ? over : std::move(fallback);
}

UpdaterServices updater() {
  const UpdaterServices& o = overrides();
  UpdaterServices s;
  s.configure = pick(o.configure, std::function<void(const Json&, const Json&)>(
                                      [](const Json& a, const Json& h) { orvex_updater::configure(a, h); }));
  s.installed_version = pick(o.installed_version, std::function<std::string()>(orvex_updater::installed_version));
  s.install_root = pick(o.install_root, std::function<std::string()>(orvex_updater::install_root));
  s.staged_version = pick(o.staged_version, std::function<std::string()>(orvex_updater::staged_version));
  s.newer = pick(o.newer, std::function<bool(const std::string&, const std::string&)>(
                              [](const std::string& a, const std::string& b) { return orvex_updater::newer(a, b); }));
  s.stuck_staged = pick(o.stuck_staged, std::function<std::string()>(orvex_updater::stuck_staged));
  s.start_job = pick(o.start_job, std::function<std::shared_ptr<orvex_updater::Job>(const std::string&)>(
                                      [](const std::string& kind) { return orvex_updater::start_job(kind); }));
  s.download_page = pick(o.download_page, std::function<std::string()>(
                                              [] { return std::string(orvex_updater::DOWNLOAD_PAGE); }));
  return s;
}

std::string text_at(const Json& record, const char* key) {
  const Json v = orx::get(record, key);
  if (v.is_null()) return "";
  return v.is_string() ? v.get<std::string>() : orx::text_of(v);
}

}  // namespace

void set_updater_services_for_tests(UpdaterServices services) { overrides() = std::move(services); }

UpdateController::UpdateController(QObject* parent) : QObject(parent) {}

void UpdateController::configure(const Json& app_version, const Json& host_version) {
  updater().configure(app_version, host_version);
}

Json UpdateController::state() const {
  const UpdaterServices up = updater();
  Json info = _info.is_object() ? _info : Json::object();
  info["current"] = up.installed_version();
  info["installed"] = !up.install_root().empty();
  const std::string staged = up.staged_version();
  if (!staged.empty()) {
    if (!info.contains("latest")) info["latest"] = staged;
    if (!up.newer(text_at(info, "latest"), staged)) info["state"] = "staged";
  }
  if (!info.contains("state")) info["state"] = "idle";
  info["busy"] = _job != nullptr;
  return info;
}

std::pair<QString, QString> UpdateController::describe(const Json& info) {
  const QString cur = QString::fromStdString(text_at(info, "current"));
  const QString ver = QString::fromStdString(text_at(info, "latest"));
  const std::string state = text_at(info, "state");
  QString line;
  if (orx::get(info, "installed") == false) {
    line = tx("upd_dev", {{"cur", cur}});
  } else if (orx::truthy(orx::get(info, "busy"))) {
    line = orvex_i18n::tq(orx::get(info, "job") == "download" ? "upd_busy_download" : "upd_busy_check");
  } else if (state == "staged") {
    line = tx("upd_staged", {{"ver", ver}});
  } else if (state == "available" && orx::truthy(orx::get(info, "full_install"))) {
    line = tx("upd_full", {{"ver", ver}});
  } else if (state == "available") {
    line = tx("upd_available", {{"ver", ver}, {"cur", cur}});
  } else if (state == "latest") {
    line = tx("upd_latest", {{"cur", cur}});
  } else if (state == "error") {
    const std::string error = text_at(info, "error");
    line = orvex_i18n::tq(error == "offline"     ? "upd_err_offline"
                          : error == "signature" ? "upd_err_signature"
                                                 : "upd_err_check");
  } else {
    line = tx("upd_current", {{"cur", cur}});
  }
  QString notes;
  if (state == "available")
    notes = QString::fromStdString(text_at(info, orvex_i18n::current_lang() == "en" ? "notes_en" : "notes"));
  return {line, notes};
}

Json UpdateController::refresh(View& host) const {
  Json info = state();
  if (_job) info["job"] = _job->name;
  const auto [line, notes] = describe(info);
  info["lines"] = Json::array({line.toStdString(), notes.toStdString()});
  host.show_update_state(info);
  return info;
}

bool UpdateController::start_check(View& host, bool manual) {
  if (_job) return false;
  if (!manual && !host.is_update_auto_on()) return false;
  if (!manual && text_at(state(), "state") == "staged") return false;
  _job = updater().start_job("check");
  _manual = manual;
  refresh(host);
  return true;
}

bool UpdateController::handle_check(View& host) { return start_check(host, true); }

bool UpdateController::handle_download(View& host) {
  const Json info = state();
  if (_job || text_at(info, "state") != "available") return false;
  if (orx::truthy(orx::get(info, "full_install"))) {
    std::string url = text_at(info, "full_url");
    if (url.empty()) url = updater().download_page();
    host.open_url(QString::fromStdString(url));
    return false;
  }
  if (orx::get(info, "installed") != true) {
    host.show_message("warning", orvex_i18n::tq("sec_update"),
                      tx("upd_dev", {{"cur", QString::fromStdString(text_at(info, "current"))}}));
    return false;
  }
  _job = updater().start_job("download");
  refresh(host);
  return true;
}

bool UpdateController::poll(View& host) {
  show_deferred(host);
  if (!_job || !_job->done.load(std::memory_order_acquire)) return false;
  const std::shared_ptr<orvex_updater::Job> job = std::move(_job);
  _job.reset();
  Json result = job->result.is_object() ? job->result : Json::object();
  if (orx::get(result, "ok") == true) {
    result.erase("ok");
    _info = result;
  } else if (job->name == "check") {
    if (_manual) {
      Json info = Json::object();
      info["state"] = "error";
      info["error"] = orx::get(result, "error");
      _info = info;
    }
  } else {
    std::string code = text_at(result, "error");
    _deferred_error = code.empty() ? "download" : code;
  }
  refresh(host);
  return true;
}

bool UpdateController::show_deferred(View& host) {
  if (!_deferred_error || host._batch_ui_locked) return false;
  const std::string code = *_deferred_error;
  _deferred_error.reset();
  host.show_message("warning", orvex_i18n::tq("sec_update"),
                    tx("upd_err_download", {{"code", QString::fromStdString(code)}}));
  return true;
}

bool UpdateController::warn_stuck_update(View& host) const {
  const UpdaterServices up = updater();
  const std::string ver = up.stuck_staged();
  if (ver.empty()) return false;
  host.show_message("warning", orvex_i18n::tq("sec_update"),
                    tx("upd_stuck", {{"ver", QString::fromStdString(ver)},
                                     {"cur", QString::fromStdString(up.installed_version())}}));
  return true;
}

}  // namespace orvex_controllers
