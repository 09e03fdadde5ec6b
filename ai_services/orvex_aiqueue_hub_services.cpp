// What the prompt start reads and uses around the prompt panel: the AI settings the user chose
// (service, Claude model, consent), the file of a camera's viewport capture, the image sent,
// the question before drawing without a key, and the sky offer after a draft render.
#include "ai_services/orvex_aiqueue_hub.h"

#include "ai_services/orvex_ai.h"
#include "core/orx_text.h"
#include "i18n/orvex_i18n.h"
#include "platform/orx_platform.h"
#include "platform/orx_platform_owned.h"
#include "platform/orx_settings.h"
#include "scene/orvex_batch.h"
#include "scene/orvex_thumbnail.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QSettings>
#include <QVariant>

#include <algorithm>
#include <atomic>

namespace orvex_aiqueue_hub {
namespace {

// The sub-folder of the temporary folder that holds the viewport captures for prompts.
constexpr const char* IMAGE_DIR = "Orvex_AI";

std::atomic<bool> local_yes{false};  // a yes to local prompts holds for the session

// A stored text; `fallback` when missing, empty or unreadable.
std::string read_str(const char* key, std::string_view fallback) {
  try {
    const std::string v = orx::Settings().get_str(key, "");
    return v.empty() ? std::string(fallback) : v;
  } catch (const std::exception&) {
    return std::string(fallback);
  }
}

// A stored switch: a text counts when it is "1", "true" or "yes" (trimmed, any case), any other
// value by its truth; false when missing or unreadable.
bool read_flag(const std::string& key) {
  try {
    orx::Settings settings;
    const QVariant v = settings.qt().value(QString::fromStdString(key));
    if (!v.isValid()) return false;
    if (v.typeId() == QMetaType::QString) {
      const QString t = v.toString().trimmed().toLower();
      return t == "1" || t == "true" || t == "yes";
    }
    return v.toBool();
  } catch (const std::exception&) {
    return false;
  }
}

std::string current_provider() {
  return orvex_ai::normalize_provider(read_str("ai/provider", orvex_ai::DEFAULT_PROVIDER));
}

// The consent switch of a service ("" for the current one); Claude keeps its own.
bool consent_given(const std::string& provider) {
  const std::string p = provider.empty() ? current_provider() : provider;
  return read_flag(p == "claude" ? "ai/consent_claude" : "ai/consent");
}

std::string current_claude_model() {
  return orvex_ai::normalize_claude_model(read_str("ai/claude_model", orvex_ai::DEFAULT_CLAUDE_MODEL));
}

// The capture goes into this user's own temporary folder: a folder of that name in the shared
// one could be planted by another user, or hold a link that the capture would write through.
std::string image_path_for(const std::string& name) {
  std::string stem = "camera";
  try {
    stem = orvex_batch::_sanitize_filename(name.empty() ? "camera" : name);
  } catch (const std::exception&) {
  }
  const std::string folder = orx::platform::temp_dir() + "/" + IMAGE_DIR;
  orx::platform::ensure_owned_folder(folder);
  return folder + "/" + stem + "_viewport.png";
}

std::tuple<std::string, int, int> jpeg_b64(const std::string& path) {
  QImageReader reader(QString::fromStdString(path));
  QImage image = reader.read();
  if (image.isNull()) return {"", 0, 0};
  if (std::max(image.width(), image.height()) > orvex_ai::MAX_EDGE)
    image = image.scaled(orvex_ai::MAX_EDGE, orvex_ai::MAX_EDGE, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  image = image.convertToFormat(QImage::Format_RGB888);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "JPEG", orvex_ai::JPEG_QUALITY) || bytes.isEmpty()) return {"", 0, 0};
  return {bytes.toBase64().toStdString(), image.width(), image.height()};
}

bool ask_local(QueuePanel* panel) {
  if (local_yes.load()) return true;
  QueueDialog* host = panel ? panel->host() : nullptr;
  const bool yes = !host || host->confirm_yes_no(orvex_i18n::t("ai_local_title"), orvex_i18n::t("ai_local_body"));
  if (yes) local_yes.store(true);
  return yes;
}

PromptServices defaults() {
  PromptServices s;
  s.current_provider = current_provider;
  s.consent_given = consent_given;
  s.current_claude_model = current_claude_model;
  s.image_path_for = image_path_for;
  s.image_jpeg_b64 = jpeg_b64;
  s.confirm_local = ask_local;
  s.draft_sky = [](QueueDialog* host, const Json& cam, bool result) { return host && host->draft_sky(cam, result); };
  s.load_key = [](const std::string& provider) { return orvex_ai::load_key(provider); };
  s.capture_viewport = [](long long handle, const std::string& path) {
    return !orvex_thumbnail::capture_camera_viewport(handle, path).empty();
  };
  s.start_job = [](const orvex_ai::DescribeRequest& req) -> std::shared_ptr<orvex_ai::PolledJob> {
    return orvex_ai::start_job(req);
  };
  return s;
}

}  // namespace

PromptServices& prompt_services() {
  static PromptServices services = defaults();
  return services;
}

void reset_prompt_services() {
  prompt_services() = defaults();
  local_yes.store(false);
}

}  // namespace orvex_aiqueue_hub
