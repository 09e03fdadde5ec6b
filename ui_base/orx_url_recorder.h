// Records the addresses the plug-in hands to the desktop (web pages, folders) instead of
// opening them: while a recorder lives, Qt's desktop services route "file", "http" and "https"
// to it. For tests; one recorder at a time.
#pragma once

#include <QObject>
#include <QUrl>

#include <vector>

namespace orx_url {

class UrlRecorder : public QObject {
  Q_OBJECT
 public:
  UrlRecorder();
  ~UrlRecorder() override;

  std::vector<QUrl> urls;

 public Q_SLOTS:
  void open(const QUrl& url);
};

}  // namespace orx_url
