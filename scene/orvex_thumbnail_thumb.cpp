// Camera thumbnails: the clean grab into a temporary BMP, converted to a PNG no wider than the
// cap and moved over the camera's thumbnail file.
#include "core/orx_error.h"
#include "foundation/orvex_log.h"
#include "scene/orvex_thumbnail_p.h"
#include "scene/orvex_viewport.h"

#include <QImage>
#include <QString>
#include <QUuid>

#include <filesystem>

namespace orvex_thumbnail {

using namespace detail;
using orvex_log::_dbg;
using orvex_log::_err;
using orvex_runtime::HAS_MAX;
using orvex_runtime::rt;
namespace fs = std::filesystem;

namespace {

bool exists(const std::string& p) {
  std::error_code ec;
  return fs::exists(p, ec);
}

}  // namespace

std::string _convert_grab(const std::string& grab, const std::string& tmp_png, const std::string& thumb, int max_width,
                          std::pair<int, int>* size) {
  QImage img(QString::fromStdString(grab));
  if (img.isNull()) return "Thumbnail bitmap could not be decoded";
  if (img.width() > max_width) img = img.scaledToWidth(max_width, Qt::SmoothTransformation);
  if (!img.save(QString::fromStdString(tmp_png), "PNG") || !exists(tmp_png)) return "Thumbnail PNG could not be written";
  fs::rename(tmp_png, thumb);
  if (size) *size = {img.width(), img.height()};
  return "";
}

std::string capture_camera_thumbnail(std::int64_t handle, const std::string& temp_dir, std::optional<int> max_width) {
  const int max_w = max_width.value_or(st().capture_max);
  _reset_capture_result();
  if (!HAS_MAX()) {
    st().last_capture.errors = {"3ds Max viewport is unavailable"};
    return "";
  }
  const std::string h = std::to_string(handle);
  const std::string id = QUuid::createUuid().toString(QUuid::Id128).toStdString();
  const std::string thumb = (fs::path(temp_dir) / ("orx_thumb_" + h + ".png")).string();
  const std::string tmp_bmp = (fs::path(temp_dir) / ("_tmp_" + h + "_" + id + ".bmp")).string();
  const std::string tmp_png = (fs::path(temp_dir) / ("_tmp_" + h + "_" + id + ".png")).string();

  std::vector<std::string> errors;
  std::pair<int, int> vsize{0, 0};
  CaptureStart start;
  bool restored = true, captured = false;
  try {
    const HostValue cam = start_capture(handle, start, errors);
    if (!cam.is_none()) {
      vsize = _clean_camera_grab(cam, tmp_bmp);
      captured = exists(tmp_bmp);
      if (!captured) errors.push_back("Viewport bitmap was not written");
    }
  } catch (const std::exception& e) {
    errors.push_back(failure_text(e));
    _err("Failed to capture thumbnail for camera " + h + ": " + failure_text(e));
  }
  if (start.touched) {
    restored = viewport_put_back(start.snap, start.same, errors, "ORX-RST-004 Thumbnail viewport restore failed for camera " + h);
    if (restored) _put_save_flag(start.save_before);
  }

  std::string result;
  if (captured && restored) {
    try {
      std::pair<int, int> size;
      const std::string problem = _convert_grab(tmp_bmp, tmp_png, thumb, max_w, &size);
      if (!problem.empty()) {
        errors.push_back(problem);
      } else {
        result = thumb;
        _dbg("Thumbnail saved: " + std::to_string(size.first) + "x" + std::to_string(size.second) + " (" +
             std::to_string(vsize.first) + "x" + std::to_string(vsize.second) + " -> " + std::to_string(max_w) + "px)");
      }
    } catch (const std::exception& e) {
      errors.push_back(failure_text(e));
      _err("Thumbnail resize failed: " + failure_text(e));
    }
  }
  for (const std::string& tmp : {tmp_bmp, tmp_png}) {
    std::error_code ec;
    if (exists(tmp) && !fs::remove(tmp, ec)) break;
  }
  st().last_capture = CaptureResult{!result.empty(), restored, errors};
  return result;
}

std::string capture_active_viewport_thumbnail(std::int64_t handle, const std::string& temp_dir,
                                              std::optional<int> max_width) {
  return capture_camera_thumbnail(handle, temp_dir, max_width);
}

std::string capture_camera_thumbnail_in_f10(std::int64_t handle, const std::string& temp_dir,
                                            std::optional<int> max_width) {
  st().fit_f10 = true;
  struct Off {
    ~Off() { st().fit_f10 = false; }
  } off;
  return capture_camera_thumbnail(handle, temp_dir, max_width);
}

}  // namespace orvex_thumbnail
