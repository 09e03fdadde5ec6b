// Render element faults the batch run must survive: a render element manager that refuses a
// file name.
#pragma once

#include <string>

namespace standin {

class Host;

// `SetRenderElementFilename` raises from now on when the new name is `refused` (any name when
// empty); other names are set as usual.
void refuse_element_filename(Host& host, std::string refused = {});

}  // namespace standin
