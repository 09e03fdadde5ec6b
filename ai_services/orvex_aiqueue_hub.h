// The hub side of the render queue: the driver that answers the queue from the AI hub, the
// prompt start of one camera with the draft render it may make first, the one queue of the
// host session that a reopened dialog takes back, and the queue's notices.
//
// This folder links no widgets: the AI hub and its prompt panel are reached through the
// interfaces below, which the hub implements. Optional members answer "absent" by default.
#pragma once

#include "ai_services/orvex_aiqueue.h"
#include "core/orx_json.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace orvex_ai {
class PolledJob;
struct DescribeRequest;
}

namespace orvex_aiqueue_hub {

using orx::Json;
using orvex_aiqueue::QueueItem;
using orvex_aiqueue::RenderQueue;

inline constexpr const char* BLANK_SOURCE = "blank_source";
inline constexpr const char* DRAFT_PREF = "draft_source";

class QueueHub;

// The main dialog as the prompt start and the draft render read it.
class QueueDialog {
 public:
  virtual ~QueueDialog() = default;
  // The dialog's own object, watched so that a dialog closed during a draft render is not used.
  virtual QObject* dialog_object() = 0;
  // The dialog's test render of one camera (optional): renders it synchronously, keeps the
  // image as the camera's test render and sets the test render reason.
  virtual bool has_run_test_render() { return false; }
  virtual void run_test_render(const Json& cam);
  // While quiet the test render shows no result details.
  virtual void set_test_render_quiet(bool quiet) = 0;
  // Why the last test render gave no usable image ("stopped", "blank", "renderer", "failed"), or "".
  virtual std::string test_render_reason() = 0;
  // A yes/no question on the dialog, with yes as the default answer.
  virtual bool confirm_yes_no(const std::string& title, const std::string& text) = 0;
  // After a draft render (optional): true when a sky would help the camera's render, the user
  // was offered one and it was added; false for a dialog without the offer.
  virtual bool draft_sky(const Json& cam, bool result) { return false; }
};

// The AI prompt panel as the queue reads it.
class QueuePanel {
 public:
  virtual ~QueuePanel() = default;
  virtual QObject* panel_object() = 0;  // watched like the dialog's
  virtual bool job_running() = 0;  // a describe-the-view job runs
  virtual Json job_ctx() = 0;      // that job's context record ("cam_id")
  // The error word of the last failed prompt job; no value before any failure.
  virtual std::optional<std::string> last_error_word() = 0;

  // What the prompt start of one camera uses. The camera record the panel shows, if any.
  virtual std::optional<Json> shown_camera() = 0;
  // The panel's own generate action for the camera it shows.
  virtual void _on_generate() = 0;
  // The panel's generate action for a draw (optional): false when the panel has none.
  virtual bool generate_for_draw() { return false; }
  virtual std::string _cam_id(const Json& handle) = 0;  // "" when not in the open project
  virtual bool _scene_busy() = 0;
  virtual QueueHub* _hub() = 0;         // null when there is none
  virtual QueueDialog* host() = 0;      // the main dialog
  // Why the camera's known render is unusable (optional): no value when the panel has no check.
  virtual std::optional<std::string> render_gone(const Json&) { return std::nullopt; }
  // Records that the camera's source fell back to the viewport, and why (optional).
  virtual void note_source_fell(const Json&, const std::string&) {}
  virtual std::string render_file_name(const std::string& image) = 0;
  // The project's description line for the camera; `key` "" for the project line.
  virtual std::string _project_context(const Json& handle, const std::string& key) = 0;
  virtual std::string _project_light(const Json& handle, const std::string& source, const std::string& option) = 0;
  virtual void set_job_ctx(Json ctx) = 0;
  virtual void set_job(std::shared_ptr<orvex_ai::PolledJob> job) = 0;
  virtual void start_poll_timer() = 0;
  virtual void set_job_t0(double t) = 0;
};

// A file made by a draft render: its normalised path, its modification time in nanoseconds and
// its size. A file written again, even within the same second, gets another key.
using DraftKey = std::tuple<std::string, std::int64_t, std::int64_t>;

// The AI hub as the queue reads it.
class QueueHub {
 public:
  virtual ~QueueHub() = default;
  // The hub's own object: the queue keeps only a guarded pointer to it, so a closed dialog's
  // hub is never reached.
  virtual QObject* hub_object() = 0;
  virtual std::string flow_key() = 0;  // "" when no project is open
  virtual bool has_project() = 0;
  virtual Json data() = 0;  // the open project record
  virtual std::optional<Json> camera_of(const std::string& cam_id) = 0;
  virtual std::string name_of(const std::string& cam_id) = 0;
  virtual Json prompt_record(const std::string& cam_id) = 0;
  virtual std::vector<std::string> flow_images(const std::string& cam_id) = 0;
  // The new job id, or "" when not sent. With a follow record the job is sent with anchors off.
  virtual std::string send_to_flow(const std::string& cam_id, const std::optional<Json>& follow) = 0;
  // Empty: no job; else the state word and its details.
  virtual std::vector<std::string> flow_state(const std::string& cam_id) = 0;
  virtual std::string flow_job_of(const std::string& cam_id) = 0;
  virtual Json send_refused() = 0;  // camera id -> reason word
  virtual Json flow_reasons() = 0;  // camera id -> reason word
  // The main dialog's AI prompt panel (made on first use); null when there is none.
  virtual QueuePanel* queue_panel() = 0;
  // The camera's newest render: [path, kind, time], or no value.
  virtual std::optional<Json> render_source(const std::string& cam_id) = 0;
  virtual void notify(const std::string& text, bool sticky) = 0;
  virtual void update_views() = 0;

  // The files that draft renders made while the hub lives; kept in memory only.
  std::set<DraftKey> _draft_paths;

  // Optional members: no value means the hub has no such member.
  virtual std::optional<bool> prompt_old(const std::string& cam_id);
  virtual std::optional<bool> rewrite_pending(const std::string& cam_id);
  virtual std::optional<std::string> ai_gate();
  virtual std::optional<std::string> send_edit(const std::string& cam_id, const Json& edit);
  virtual std::optional<Json> set_follow_of(const std::string& cam_id);  // also none without a record
  virtual void set_sent(const std::string& cam_id);
  virtual std::optional<std::string> flow_stop_words(const Json& info);
  virtual QTimer* _queue_timer() { return nullptr; }
  // Cameras that use their viewport once instead of a draft render.
  virtual std::set<std::string>* _viewport_once() { return nullptr; }
};

// ---- Draft renders ----

// The renderer word the draft functions read: orvex_environment::detect_renderer unless a test
// puts another function in.
std::function<std::string()>& DETECT_RENDERER_();
// Whether draft renders are wanted: the project preference DRAFT_PREF (default on) and a
// Corona or V-Ray renderer. Never fails.
bool draft_wanted();
// The path of the camera's newest render, or "". Never fails.
std::string _render_path(QueueHub* hub, const std::string& cam_id);
// Test-renders the camera as a draft with the queue timer stopped and the dialog quiet; the
// path of the render when one was kept, else "" (the dialog's test render reason tells why).
std::string _draft_render(QueuePanel* ai_panel, const Json& cam, QueueHub* hub, const std::string& cam_id);
std::optional<DraftKey> _draft_key(const std::string& path);
void mark_draft(QueueHub* hub, const std::string& path);
bool is_draft(QueueHub* hub, const std::string& path);
// Shows (on) or ends (off) the drafting state on the hub and paints it before the render blocks.
void _drafting(QueueHub* hub, const std::string& cam_id, bool on);
std::string _t(std::string_view key);
// Hides Corona's frame buffer window after a draft; false for other renderers or on failure.
bool close_vfb();

// ---- Prompt start for one camera ----

// What the prompt start uses of the layers above this folder (the prompt panel's module, the AI
// setup card, the test-render row) and of the services it drives. Each entry starts with a
// default; the layer that owns the real one puts it in when it loads, tests put in fakes.
struct PromptServices {
  std::function<std::string()> current_provider;                   // the provider setting
  std::function<bool(const std::string& provider)> consent_given;   // the provider's consent box
  std::function<std::string()> current_claude_model;
  std::function<std::string(const std::string& name)> image_path_for;  // the viewport image file
  // (Base64 JPEG, width, height) of the image scaled to the send size; "" when unreadable.
  std::function<std::tuple<std::string, int, int>(const std::string& path)> image_jpeg_b64;
  // Drawing with the plug-in's own prompt (no usable key): asked once per session after a yes.
  std::function<bool(QueuePanel* panel)> confirm_local;
  // After a draft render: true when a sky was offered for the camera and added.
  std::function<bool(QueueDialog* host, const Json& cam, bool result)> draft_sky;
  std::function<std::string(const std::string& provider)> load_key;
  std::function<bool(long long handle, const std::string& path)> capture_viewport;
  std::function<std::shared_ptr<orvex_ai::PolledJob>(const orvex_ai::DescribeRequest& req)> start_job;
};
PromptServices& prompt_services();
// Puts every entry back to its default and forgets the session's yes to local prompts.
void reset_prompt_services();

// Prepares the camera's source image (its render, a draft render, or a clean viewport
// capture) and starts its prompt job on the panel: "" when started, else a reason word
// ("not_project", "busy", "not_started", "no_key", "capture", BLANK_SOURCE, "bad_image").
std::string start_prompt_for(QueuePanel* ai_panel, const std::optional<Json>& cam);
// Why the image must not serve as a render source ("blank", "black"), or "". Never fails.
std::string _unusable(const std::string& path);

// The prompt start the driver calls: start_prompt_for unless a test installs another.
using PromptStart = std::function<std::string(QueuePanel* panel, const std::optional<Json>& camera)>;
void set_prompt_start(PromptStart start);

// Answers the queue from the hub it is bound to, afresh on every call. Every operation raises
// orx::RuntimeError("AI hub gone") once that hub is destroyed.
class HubDriver : public orvex_aiqueue::Driver {
 public:
  explicit HubDriver(QueueHub* hub);
  void bind(QueueHub* hub);
  QueueHub& hub() const;
  QueueHub* hub_or_null() const;

  bool exists(const std::string& cam) override;
  bool has_prompt(const std::string& cam) override;
  std::string start_prompt(const std::string& cam) override;
  std::string prompt_state(const std::string& cam) override;
  bool send(const std::string& cam) override;
  std::optional<bool> send_edit(const std::string& cam, const Json& edit) override;
  std::optional<std::string> refusal(const std::string& cam) override;
  std::vector<std::string> flow_state(const std::string& cam) override;
  QueuePanel* _ai() const;

 private:
  QPointer<QObject> anchor_;
  QueueHub* hub_ = nullptr;
};

std::shared_ptr<RenderQueue> make_queue(QueueHub* hub);
std::shared_ptr<RenderQueue> session_queue(QueueHub* hub);
// The unfinished session queue of the hub's project, bound to it; null otherwise.
std::shared_ptr<RenderQueue> adopt(QueueHub* hub);
// Forget the session's queue (tests).
void reset_session_for_tests();

std::string why_words(const std::string& why);
std::string refusal_code(QueueHub& hub, const std::string& cam_id);
// The notice text, and whether the failure stopped the whole queue.
std::pair<std::string, bool> error_notice(QueueHub& hub, const RenderQueue& queue, const QueueItem& item);
std::string added_notice(QueueHub& hub, const RenderQueue& queue, const std::vector<std::string>& cam_ids, int n);
std::vector<Json> refs_unread(const Json& data);
std::string refs_note(QueueHub& hub);

// `text` with each "{name}" of `fields` filled in one pass: a filled value is never read again.
std::string fill(std::string_view text, const std::vector<std::pair<std::string, std::string>>& fields);

}  // namespace orvex_aiqueue_hub
