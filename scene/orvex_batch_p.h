// The state of one batch render or test render run, shared by its set-up, camera step, scene
// guard and finish. Nothing of it outlives the run.
#pragma once

#include "foundation/orvex_runtime.h"
#include "scene/orvex_batch.h"
#include "scene/orvex_environment.h"
#include "scene/orvex_renderer_base.h"
#include "scene/orvex_visibility.h"

#include <functional>
#include <memory>
#include <optional>

namespace orvex_batch {

using orvex_runtime::HostValue;

struct TestRenderRequest {
  std::int64_t handle = 0;
  std::string path;
  long long long_edge = TEST_LONG_EDGE;
  double cap = TEST_CAP_SECONDS;
};

class Run {
 public:
  Json summary;
  std::optional<TestRenderRequest> test;
  std::string fmt;
  bool scene_gone = false;
  std::optional<bool> old_quiet;
  bool forced_rendhidden_off = false;
  std::vector<std::pair<std::int64_t, std::string>> element_names;
  std::vector<std::pair<std::string, std::string>> vray_outputs;  // property -> value, in order
  std::optional<std::int64_t> rendering_handle;
  std::string rendering_fname;
  HostValue rem;
  HostValue guard_id;
  orvex_visibility::LayerSnapshot snap_lay;
  std::optional<orvex_environment::EnvSnapshot> snap_env;
  bool snap_lay_ready = false, snap_env_ready = false;
  bool undo_ctx = false;  // this run suspended the host's undo recording
  std::pair<long long, long long> default_size{1920, 1080};
  Json cams = Json::array();
  Json unreadable = Json::array();
  std::map<PlanKey, std::string> output_plan;
  bool keep_elements = false;
  std::optional<bool> elements_were;
  // A test render's way to render: the adapter's quick render when it has one.
  orvex_renderer_base::QuickRenderFn quick = nullptr;
  struct Quality {
    HostValue renderer;
    orvex_renderer_base::PropMap before, draft;
  } quality;
  ProgressFn progress_cb;

  // Failure and warning records of this run's summary.
  void _record_failure(const std::string& camera, const std::string& stage, const Json& errors,
                       const std::string& code = "");
  void _record_warning(const std::string& camera, const std::string& stage, const Json& message,
                       const std::string& code = "ORX-REN-001");

  // Scene guard handlers (host callbacks; never raise).
  std::string _save_target();
  void _pristine_for_save() noexcept;
  void _after_save() noexcept;
  void _scene_leaving() noexcept;

  // Draft quality of a test render switched on and back; the names that failed.
  std::vector<std::string> _quality_apply();
  std::vector<std::string> _quality_put_back();
  void prepare_draft();

  // Points the render element files and V-Ray outputs at the camera's files.
  std::vector<std::pair<std::string, std::string>> _element_targets(const std::string& fname);

  void set_up(const Json& out_path, const Json& out_format, bool use_subfolder);
  void camera_step(std::size_t i);
  void after_loop();
  void failure(const std::exception& e);
  void finish();

 private:
  void restore_fatal(const std::string& code, const std::string& text);
};

Json _render_cameras(const Json& out_path, const Json& out_format, bool use_subfolder, ProgressFn progress_cb = {},
                     std::optional<TestRenderRequest> test = std::nullopt);

}  // namespace orvex_batch
