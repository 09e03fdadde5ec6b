// What the render watcher uses of the row and of the AI frame check, set when the row loads.
#include "dialog/orvex_testrow.h"

#include "ai_project/orvex_aiframe.h"
#include "dialog/orvex_host.h"
#include "scene/orvex_maxrender.h"

#include <QObject>

namespace orvex_testrow {

void load() {
  orvex_maxrender::TESTROW_SYNC_() = [](orvex_maxrender::WatchHost& watched) {
    if (auto* host = dynamic_cast<Host*>(watched.watch_object())) sync(*host);
  };
  orvex_maxrender::AIFRAME_IS_BLANK_() = &orvex_aiframe::is_blank;
}

}  // namespace orvex_testrow
