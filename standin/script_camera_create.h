// The plug-in's camera-creation script, run natively: recognised by the script's fixed pieces,
// its four inserted values read back (the two names unescaped), and the camera made, placed,
// aimed, lensed and put on its layer as the script does.
#pragma once

namespace standin {

class Host;

void attach_camera_create_script(Host& host);

}  // namespace standin
