#include "ui_base/orx_url_recorder.h"

#include <QDesktopServices>

namespace orx_url {

namespace {
const char* const kSchemes[] = {"file", "http", "https"};
}

UrlRecorder::UrlRecorder() {
  for (const char* scheme : kSchemes) QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
}

UrlRecorder::~UrlRecorder() {
  for (const char* scheme : kSchemes) QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void UrlRecorder::open(const QUrl& url) { urls.push_back(url); }

}  // namespace orx_url
