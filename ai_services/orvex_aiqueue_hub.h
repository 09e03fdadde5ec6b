// The hub side of the render queue: the driver that answers the queue from the AI hub, the
// one queue of the host session that a reopened dialog takes back, and the queue's notices.
//
// This folder links no widgets: the AI hub and its prompt panel are reached through the
// interfaces below, which the hub implements. Optional members answer "absent" by default.
#pragma once

#include "ai_services/orvex_aiqueue.h"
#include "core/orx_json.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvex_aiqueue_hub {

using orx::Json;
using orvex_aiqueue::QueueItem;
using orvex_aiqueue::RenderQueue;

inline constexpr const char* BLANK_SOURCE = "blank_source";
inline constexpr const char* DRAFT_PREF = "draft_source";

// The AI prompt panel as the queue reads it.
class QueuePanel {
 public:
  virtual ~QueuePanel() = default;
  virtual bool job_running() = 0;  // a describe-the-view job runs
  virtual Json job_ctx() = 0;      // that job's context record ("cam_id")
  // The error word of the last failed prompt job; no value before any failure.
  virtual std::optional<std::string> last_error_word() = 0;
};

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

  // Optional members: no value means the hub has no such member.
  virtual std::optional<bool> prompt_old(const std::string& cam_id);
  virtual std::optional<bool> rewrite_pending(const std::string& cam_id);
  virtual std::optional<std::string> ai_gate();
  virtual std::optional<std::string> send_edit(const std::string& cam_id, const Json& edit);
  virtual std::optional<Json> set_follow_of(const std::string& cam_id);  // also none without a record
  virtual void set_sent(const std::string& cam_id);
  virtual std::optional<std::string> flow_stop_words(const Json& info);
};

// The prompt start of one camera (panel and camera record may be missing): "" when writing
// started, else a reason word. Installed by the layer that owns the prompt panel.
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
