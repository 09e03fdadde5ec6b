// Corona's post and LightMix commands and V-Ray's frame-buffer layer manager, as the plug-in
// sends them in script texts: the channel count, the Corona interface, saving the settings to
// a file and loading them from one, and the layer manager's JSON save and load. Without the
// Corona or V-Ray plug-in each of its texts raises, as the host does for an unknown interface.
// The settings themselves are the scene's record-only renderer state (`Scene::content().corona`
// and `.vray`): a save writes that text to the file as it stands, a load reads the file into it.
#pragma once

#include "standin/values.h"

#include <memory>
#include <optional>

namespace standin {

class Host;

struct PostScriptState {
  // What `load…Settings` answers; a refusal (false, or an integer other than 0) leaves the
  // settings as they were.
  HostValue load_answer = true;
  // Saves write their file; off: the command answers but writes nothing.
  bool save_writes = true;
  // Overrides `numLightMixChannels()` (for answers that are no number); none: the scene's count.
  std::optional<HostValue> channels_answer;
};

void attach_post_scripts(Host& host);
PostScriptState& post_scripts(Host& host);

}  // namespace standin
